/*
 * The 查询结帐记录 screen. On load it fills the record grid with every checkout record. search replaces
 * those rows with the records whose chosen column contains the typed value, using the shared
 * settled-bill columns without the member card.
 */
#include "CxJzJlUt.h"
#include "ui_CxJzJlUt.h"

#include "queries/BillColumns.h"
#include "queries/BillHistory.h"

using namespace Qt::StringLiterals;

QuerySpec TCxJzJlFm::declaration()
{
    return {
        .maximized = true,
        .grids = {{.name = u"recordGrid"_s, .columns = settledBillColumns(), .footer = true}},
        .prints = {{u"printButton"_s, u"recordGrid"_s, u":/report_templates/record_list.json"_s,
                    BillHistory::Records}},
        .closeButton = u"exitButton"_s,
        .searchTriggers = {u"searchButton"_s, u"valueEdit"_s},
        .searchColumns = {u"备注"_s, u"顾客姓名"_s, u"营业员"_s, u"状态"_s, BillHistory::PaymentReference},
        .searchColumn = 1,
    };
}

TCxJzJlFm::TCxJzJlFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TCxJzJlFm>())
{
}

TCxJzJlFm::~TCxJzJlFm() = default;

void TCxJzJlFm::load()
{
    run(u"recordGrid"_s, &BillHistory::records);
}

// With either box empty nothing happens, as the search always did.
void TCxJzJlFm::search()
{
    const QString column = m_ui->columnBox->currentText();
    const QString value = m_ui->valueEdit->text();
    // The value is not trimmed, so a value of only blanks still searches for records containing
    // those blanks.
    if (column.trimmed().isEmpty() || value.isEmpty())
        return;
    // The statement is built inside the lambda, so a refusal from searchRecords for an unknown or
    // non-text column is raised within run rather than here.
    run(u"recordGrid"_s, [&] { return BillHistory::searchRecords(column, value); });
}

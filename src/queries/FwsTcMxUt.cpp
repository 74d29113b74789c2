/*
 * Lists single commission rows in rowGrid. The 提成金额 column is summed into the footer, and the grid
 * can be printed as a list. The buttons named in declaration() are handed to QueryScreen. load()
 * fills the grid with every row from Commissions::rows. search() replaces those rows with
 * Commissions::search, run on the column picked in columnBox and the text of valueEdit.
 */
#include "FwsTcMxUt.h"
#include "ui_FwsTcMxUt.h"

#include "queries/Commissions.h"

using namespace Qt::StringLiterals;

QuerySpec TFwsTcMxFm::declaration()
{
    // searchColumns names the four columns a search may be made on; id and 提成金额 are not among
    // them.
    return {
        .grids = {{.name = u"rowGrid"_s,
                   .columns = GridColumns(Commissions::Table)
                                  .add(u"id"_s, 60)
                                  .add(u"编号"_s, 70)
                                  .add(u"姓名"_s, 80)
                                  .add(u"结帐时间"_s, 100)
                                  .add(u"单据号"_s, 80)
                                  .add(u"手牌号码"_s, 70)
                                  .summed(u"提成金额"_s, 80),
                   .footer = true}},
        .prints = {{u"printButton"_s, u"rowGrid"_s, u":/report_templates/commission_list.json"_s,
                    Commissions::Table}},
        .closeButton = u"exitButton"_s,
        .searchTriggers = {u"searchButton"_s, u"valueEdit"_s},
        .searchColumns = {u"编号"_s, u"姓名"_s, u"手牌号码"_s, u"单据号"_s},
    };
}

TFwsTcMxFm::TFwsTcMxFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TFwsTcMxFm>())
{
}

TFwsTcMxFm::~TFwsTcMxFm() = default;

void TFwsTcMxFm::load()
{
    run(u"rowGrid"_s, &Commissions::rows);
}

// The match is exact, whatever "包含" suggests: a part of a name finds nothing.
void TFwsTcMxFm::search()
{
    runOrSayNothingFound(u"rowGrid"_s, [&] {
        // Both values are read when the search runs, so a column picked after typing still counts.
        return Commissions::search(m_ui->columnBox->currentText(), m_ui->valueEdit->text());
    });
}

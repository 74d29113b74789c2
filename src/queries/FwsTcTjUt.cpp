/*
 * Shows each waiter number's commission total in totalGrid, with the computed Commissions::Total
 * column summed in the footer. The constructor only labels the period picker. load() sets the
 * picker to today and fills the grid. search() reruns the totals, limited by Commissions::days to
 * the picker's first and last dates.
 */
#include "FwsTcTjUt.h"
#include "ui_FwsTcTjUt.h"

#include "queries/Commissions.h"

#include <QDateEdit>

using namespace Qt::StringLiterals;

QuerySpec TFwsTcTjFm::declaration()
{
    return {
        .grids = {{.name = u"totalGrid"_s,
                   .columns = GridColumns(Commissions::Table)
                                  .add(u"编号"_s, 100)
                                  .computed(Commissions::Total, ColumnKind::Money, 120, {}, true),
                   .footer = true}},
        .closeButton = u"exitButton"_s,
        .searchTriggers = {u"searchButton"_s},
    };
}

TFwsTcTjFm::TFwsTcTjFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TFwsTcTjFm>())
{
    // The labels are set once here; load() and search() touch only the dates.
    m_ui->periodPicker->setLabels(u"起始日期"_s, u"终止日期"_s);
}

TFwsTcTjFm::~TFwsTcTjFm() = default;

// Every waiter's total over all time, though both days show today.
void TFwsTcTjFm::load()
{
    m_ui->periodPicker->setPeriod(Period::day(QDate::currentDate()));
    run(u"totalGrid"_s, [] { return Commissions::totals(); });
}

void TFwsTcTjFm::search()
{
    runOrSayNothingFound(u"totalGrid"_s, [&] {
        // The dates are taken from the boxes as they stand; what they bound is left to
        // Commissions::days.
        return Commissions::totals(
            Commissions::days(m_ui->periodPicker->firstBox()->date(), m_ui->periodPicker->lastBox()->date()));
    });
}

/*
 * Shows, per item name, the quantity and amount sold, once in periodGrid and once for all time in
 * allGrid. Each grid has its own printed list. load() goes through FreshDate. FreshDate first
 * fills the period grid with its count and turnover labels, and fills the all-time grid and the
 * turnover only when that step gives back a period.
 */
#include "ItemCountUt.h"
#include "ui_ItemCountUt.h"

#include "queries/ItemCount.h"

using namespace Qt::StringLiterals;

QuerySpec TItemCountFm::declaration()
{
    // One column list serves both grids, so the period rows and the all-time rows read and print
    // alike.
    const QList<GridColumn> items = GridColumns(ItemCount::Table)
                                        .add(u"消费项目"_s, 200)
                                        .computed(ItemCount::Quantity, ColumnKind::Integer, 100)
                                        .computed(ItemCount::Amount, ColumnKind::Money, 120);
    return {
        .grids = {{.name = u"periodGrid"_s, .columns = items}, {.name = u"allGrid"_s, .columns = items}},
        .prints = {{u"printPeriodButton"_s, u"periodGrid"_s, u":/report_templates/item_period_list.json"_s,
                    ItemCount::Table},
                   {u"printAllButton"_s, u"allGrid"_s, u":/report_templates/item_all_list.json"_s, ItemCount::Table}},
        .closeButton = u"closeButton"_s,
        .searchTriggers = {u"countButton"_s},
    };
}

TItemCountFm::TItemCountFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TItemCountFm>())
{
}

TItemCountFm::~TItemCountFm() = default;

void TItemCountFm::load()
{
    FreshDate();
}

// "人数:" has always counted the item rows of the period, not guests or bills.
void TItemCountFm::FreshDate()
{
    // The period rows come from ItemCount::period. It reads the monthly summary for whole months
    // and the detail rows only for the days at the ends, so the database is given on each call.
    const std::optional<Period> period = showPeriodRows(
        {.grid = u"periodGrid"_s,
         .rows = [this](const Period &p) { return ItemCount::period(m_ctx.db, p); },
         .countLabel = u"itemsValue"_s,
         .turnoverLabel = u"turnoverValue"_s},
        false);
    // Without a period from showPeriodRows, the all-time grid and the turnover label keep what
    // they showed before.
    if (!period)
        return;
    // The all-time rows need no period: ItemCount::allTime reads the kept summary.
    run(u"allGrid"_s, &ItemCount::allTime);
    showTurnover(u"turnoverValue"_s, *period);
}

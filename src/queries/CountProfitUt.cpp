/*
 * The 统计利润 screen. Its declaration gives the record grid, the turnover print template and the
 * count button as the search trigger. FreshDate fills the grid and the count and turnover labels
 * from the period's settled records through showPeriodRows, then uses the returned period to list
 * the takings per payment method on one line beneath them.
 */
#include "CountProfitUt.h"
#include "ui_CountProfitUt.h"

#include "queries/Turnover.h"
#include "widgets/Guard.h"
#include "widgets/ValueLabel.h"

using namespace Qt::StringLiterals;

QuerySpec TCountProfitFm::declaration()
{
    return {
        .maximized = true,
        .grids = {{.name = u"recordGrid"_s,
                   .columns = GridColumns(Turnover::Table)
                                  .rowNumber()
                                  .add(u"结帐单号"_s, 90)
                                  .add(u"顾客姓名"_s, 100)
                                  .add(u"结帐方式"_s, 80)
                                  .add(u"结帐时间"_s, 150)
                                  .add(u"营业员"_s, 90)
                                  .add(u"实收金额"_s, 90)
                                  .add(u"消费金额"_s, 90)}},
        .prints = {{u"printButton"_s, u"recordGrid"_s, u":/report_templates/turnover_list.json"_s,
                    Turnover::Table}},
        .closeButton = u"closeButton"_s,
        .searchTriggers = {u"countButton"_s},
    };
}

TCountProfitFm::TCountProfitFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TCountProfitFm>())
{
}

TCountProfitFm::~TCountProfitFm() = default;

void TCountProfitFm::load()
{
    FreshDate();
}

// In the order the bills were settled, which the period's index gives without sorting.
void TCountProfitFm::FreshDate()
{
    // Cleared first so that when no period comes back, the methods line does not keep the figures
    // of the previous count.
    setValueText(m_ui->methodsValue, {});
    const std::optional<Period> period = showPeriodRows({.grid = u"recordGrid"_s,
                                                         .rows = &Turnover::records,
                                                         .order = u"结帐时间"_s,
                                                         .countLabel = u"countValue"_s,
                                                         .turnoverLabel = u"turnoverValue"_s});
    // Without a period there is nothing to break down by method, and the methods line stays empty.
    if (!period)
        return;
    // What the drawer and each channel should hold: the period's takings per payment method.
    guard(m_ctx.prompt, this, [&] {
        QStringList parts;
        // Each method becomes its name, a space and its amount; the parts are then joined with
        // four spaces into one line.
        for (const Turnover::MethodTakings &m : Turnover(m_ctx.db).takingsByMethod(*period))
            parts << m.method + u" "_s + m.amount.toString();
        setValueText(m_ui->methodsValue, parts.join(u"    "_s));
    });
}

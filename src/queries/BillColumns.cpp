/*
 * Builds the columns of a settled-bill grid over the checkout records table, in display order,
 * with 实收金额 and 消费金额 each summed and shown to two decimals.
 */
#include "BillColumns.h"

#include "queries/BillHistory.h"

using namespace Qt::StringLiterals;

QList<GridColumn> settledBillColumns(bool withMemberCard)
{
    GridColumns columns(BillHistory::Records);
    columns.add(u"id"_s, 60)
        .add(u"结帐单号"_s, 90)
        .add(u"手牌号码"_s, 80)
        .add(u"进店时间"_s, 148)
        .add(u"离店时间"_s, 148)
        .summed(u"实收金额"_s, 90)
        .sumShown(2, u"Sum is "_s)
        .summed(u"消费金额"_s, 90)
        .sumShown(2, u"Sum is "_s)
        .add(u"结帐方式"_s, 80)
        .add(u"状态"_s, 60)
        .add(u"结帐时间"_s, 148);
    // The member card column goes between 结帐时间 and 顾客姓名 only when asked for; otherwise the guest,
    // clerk and remark follow the time directly.
    if (withMemberCard)
        columns.add(u"会员卡号"_s, 100);
    return columns.add(u"顾客姓名"_s, 90).add(u"营业员"_s, 90).add(u"备注"_s, 120);
}

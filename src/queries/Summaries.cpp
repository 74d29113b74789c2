/*
 * Keeps the summary tables up to date, rebuilds them, and cuts a period into the parts a report
 * reads from them. addSold, addCommission and addTakings add one settled bill's figures through
 * the dialect's insertOrAdd, each keyed by name, waiter number and/or month. rebuild clears every
 * table and refills it from the history with the statements of rebuildStatements. On the reading
 * side, split and appendRowsOf chain a period's end days, taken from the detail rows, with its
 * whole months, taken from a monthly table. holdsEverySettledDetail tells when the all-time table
 * can stand in for a period.
 */
#include "Summaries.h"

#include "db/Transaction.h"
#include "queries/BillState.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace Summaries {

namespace {

QDate monthOf(const QDate &day)
{
    // This is the 月份 key of every monthly row: any day of a month maps to the 1st of that month.
    return QDate(day.year(), day.month(), 1);
}

QString settledLiteral(const Dialect &d)
{
    // The rebuild statements are plain text and bind no values, so the settled state is written in
    // as a literal of the dialect.
    return d.literal(SqlValue::text(BillState::Settled));
}

} // namespace

QStringList monthly()
{
    return {MonthlyItems, MonthlyCommissions, MonthlyTurnover};
}

void addSold(const Database &db, const QList<Sold> &lines)
{
    // A bill with the same item on several lines adds it once, and once to each month.
    QMap<QString, Sold> byName;
    // The key is month and name, so one item consumed in two months adds to two monthly rows.
    QMap<std::pair<QDate, QString>, Sold> byMonth;
    QList<Sold> unnamed; // a NULL name matches no row: each line keeps its own
    for (const Sold &l : lines) {
        if (l.item.isNull()) {
            unnamed << l;
            continue;
        }
        Sold &s = byName[l.item];
        s.item = l.item;
        s.quantity += l.quantity;
        s.amount += l.amount;
        // A line with an invalid day still adds to the all-time row but to no month.
        if (l.day.isValid()) {
            Sold &m = byMonth[{monthOf(l.day), l.item}];
            m.item = l.item;
            m.day = monthOf(l.day);
            m.quantity += l.quantity;
            m.amount += l.amount;
        }
    }
    const Dialect d = db.dialect();
    const auto amounts = [](const Sold &s) {
        return QList<std::pair<QString, SqlValue>>{{u"消费数量"_s, SqlValue::integer(s.quantity)},
                                                   {u"消费金额"_s, SqlValue::money(s.amount)}};
    };
    // Named lines go once per name and unnamed ones once per line, each to insertOrAdd keyed on
    // 消费项目 alone.
    for (const Sold &s : byName.values() + unnamed)
        db.execute(d.insertOrAdd(Items, {{u"消费项目"_s, SqlValue::text(s.item)}}, amounts(s)));
    QList<Sold> months = byMonth.values();
    // Unnamed lines were kept out of byMonth, so their months are added here, one line each, again
    // skipping lines without a valid day.
    for (const Sold &s : std::as_const(unnamed)) {
        if (s.day.isValid())
            months.append({s.item, monthOf(s.day), s.quantity, s.amount});
    }
    for (const Sold &s : std::as_const(months)) {
        db.execute(d.insertOrAdd(MonthlyItems,
                                 {{u"月份"_s, SqlValue::date(s.day)}, {u"消费项目"_s, SqlValue::text(s.item)}},
                                 amounts(s)));
    }
}

void addCommission(const Database &db, const QString &waiterNumber, const QDate &day, Money amount)
{
    const Dialect d = db.dialect();
    // The all-time row is keyed by waiter number alone and the monthly one by month and number;
    // both get the same amount.
    db.execute(d.insertOrAdd(Commissions, {{u"编号"_s, SqlValue::text(waiterNumber)}},
                             {{u"提成金额"_s, SqlValue::money(amount)}}));
    db.execute(d.insertOrAdd(MonthlyCommissions,
                             {{u"月份"_s, SqlValue::date(monthOf(day))}, {u"编号"_s, SqlValue::text(waiterNumber)}},
                             {{u"提成金额"_s, SqlValue::money(amount)}}));
}

void addTakings(const Database &db, const QDate &day, Money received)
{
    // Takings are kept by month only; this writes no all-time row.
    db.execute(db.dialect().insertOrAdd(MonthlyTurnover, {{u"月份"_s, SqlValue::date(monthOf(day))}},
                                        {{u"实收金额"_s, SqlValue::money(received)}}));
}

QStringList rebuildStatements(const Dialect &dialect, const QString &table)
{
    const QString settled = settledLiteral(dialect);
    // Each table gives a delete followed by an insert of its grouped source rows, so running the
    // pair again yields the same table.
    if (table == Items)
        return {u"delete from 项目汇总"_s,
                u"insert into 项目汇总 (消费项目, 消费数量, 消费金额) "
                "select 消费项目, sum(消费数量), sum(消费金额) from 结帐明细 where 状态 = "_s +
                    settled + u" group by 消费项目"_s};
    // The commission sums take every 服务生提成 row, with no state filter.
    if (table == Commissions)
        return {u"delete from 提成汇总"_s, u"insert into 提成汇总 (编号, 提成金额) "
                                           "select 编号, sum(提成金额) from 服务生提成 group by 编号"_s};
    // A row without its time counts in no month.
    if (table == MonthlyItems) {
        // The dialect's month expression is used both in the select list and in the group by, so
        // each group is exactly one month.
        const QString month = dialect.monthOf(u"消费时间"_s);
        return {u"delete from 项目月汇总"_s,
                u"insert into 项目月汇总 (月份, 消费项目, 消费数量, 消费金额) select "_s + month +
                    u", 消费项目, sum(消费数量), sum(消费金额) from 结帐明细 where 状态 = "_s + settled +
                    u" and 消费时间 is not null group by "_s + month + u", 消费项目"_s};
    }
    if (table == MonthlyCommissions) {
        const QString month = dialect.monthOf(u"结帐时间"_s);
        return {u"delete from 提成月汇总"_s,
                u"insert into 提成月汇总 (月份, 编号, 提成金额) select "_s + month +
                    u", 编号, sum(提成金额) from 服务生提成 where 结帐时间 is not null group by "_s + month +
                    u", 编号"_s};
    }
    if (table == MonthlyTurnover) {
        const QString month = dialect.monthOf(u"结帐时间"_s);
        return {u"delete from 营业月汇总"_s,
                u"insert into 营业月汇总 (月份, 实收金额) select "_s + month +
                    u", sum(实收金额) from 结帐管理 where 状态 = "_s + settled +
                    u" and 结帐时间 is not null group by "_s + month};
    }
    // A name that is none of the five tables gives no statements, and nothing is run for it.
    return {};
}

void rebuild(const Database &db)
{
    // All five tables are cleared and refilled inside one transaction. The commit is reached only
    // after every statement has run.
    Transaction tx(db);
    for (const QString &table : QStringList{Items, Commissions} + monthly()) {
        for (const QString &sql : rebuildStatements(db.dialect(), table))
            db.execute(Statement(sql));
    }
    tx.commit();
}

Split split(const Period &period)
{
    const QDate first = period.first();
    const QDate afterLast = period.last().addDays(1);
    // A period that starts on the 1st starts its whole months at once; otherwise they start on the
    // next month's 1st.
    const QDate firstMonth = first.day() == 1 ? first : monthOf(first).addMonths(1);
    // afterLast is the day after the period. A period ending on a month's last day therefore gives
    // the next month's 1st, and that last month counts as whole.
    const QDate afterMonths = monthOf(afterLast);
    // No whole month fits. For the 3rd to the 20th of one month, firstMonth is the next month's
    // 1st and afterMonths this month's 1st, so the whole period is days.
    if (firstMonth >= afterMonths)
        return {period, std::nullopt, std::nullopt};
    Split s;
    if (first < firstMonth)
        s.headDays = Period(first, firstMonth.addDays(-1));
    s.months = Period(firstMonth, afterMonths.addDays(-1));
    // Example: from the 15th of month M to the 10th of M+3, headDays is the 15th to the end of M,
    // months runs from M+1 to the end of M+2, and tailDays is the 1st to the 10th of M+3.
    if (afterMonths < afterLast)
        s.tailDays = Period(afterMonths, period.last());
    return s;
}

Statement &appendRowsOf(Statement &st, const Period &period, const PartSelect &days, const PartSelect &months)
{
    const Split s = split(period);
    bool first = true;
    // Only the first part present is written without a leading union all. split always yields at
    // least one part, so the chain is never empty.
    const auto part = [&](const std::optional<Period> &p, const PartSelect &select) {
        if (!p)
            return;
        if (!first)
            st.sql(u" union all "_s);
        first = false;
        select(st, *p);
    };
    // The order is head days, months, tail days; union all keeps every row, and callers regroup or
    // sum the result.
    part(s.headDays, days);
    part(s.months, months);
    part(s.tailDays, days);
    return st;
}

bool holdsEverySettledDetail(const Database &db, const Period &period)
{
    const auto settled = [](const QString &select) {
        return Statement(select + u" from 结帐明细 where 状态 = "_s).text(BillState::Settled);
    };
    // A detail without its time counts in all time and in no period.
    if (db.scalar(settled(u"select count(*)"_s).sql(u" and 消费时间 is null"_s)).toLongLong() > 0)
        return false;
    // One aggregate a statement: each is then read from the end of the index.
    const QVariant first = db.scalar(settled(u"select min(消费时间)"_s));
    // With no settled detail at all, any period holds them all, and the empty all-time figures are
    // the period's too.
    if (!first.isValid() || first.isNull())
        return true;
    const QVariant last = db.scalar(settled(u"select max(消费时间)"_s));
    // Both the earliest and the latest settled time must fall inside the period; details without a
    // time have already returned false above.
    return period.contains(db.dateTimeFrom(first)) && period.contains(db.dateTimeFrom(last));
}

} // namespace Summaries

#include "DayReport.h"

#include "queries/BillState.h"
#include "queries/Commissions.h"
#include "queries/ItemCount.h"
#include "queries/Turnover.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

const QString DayReport::OtherType = u"其他"_s;

namespace {

// The word the operation log writes when a bill is cancelled.
const QString CancelAction = u"撤单"_s;

Statement billsIn(const QString &select, const QString &state, const Period &period)
{
    Statement st(select + u" from 结帐管理 where 状态 = "_s);
    st.text(state).sql(u" and "_s);
    return std::move(period.appendBounds(st, u"结帐时间"_s));
}

// The average to the cent, halves to even as Money rounds.
Money averageOf(Money total, qint64 count)
{
    if (count <= 0)
        return Money();
    const qint64 cent = Money::Scale / 100;
    const qint64 cents = total.raw() / cent; // what lies below a cent is dropped before dividing
    qint64 q = cents / count;
    const qint64 r = cents % count;
    if (2 * std::abs(r) > count || (2 * std::abs(r) == count && (q % 2 != 0)))
        q += (cents < 0 ? -1 : 1);
    return Money::fromRaw(q * cent);
}

// Largest amount first, then by name, so that equal amounts keep one order on every database.
void sortByAmount(QList<DayReport::Line> &lines)
{
    std::sort(lines.begin(), lines.end(), [](const DayReport::Line &a, const DayReport::Line &b) {
        return a.amount != b.amount ? a.amount > b.amount : a.name < b.name;
    });
}

} // namespace

DayReport::DayReport(const Database &db) : m_db(db) {}

Statement DayReport::settledBills(const Period &period)
{
    // Read from ix_t05_6 (状态, 结帐时间, 实收金额) alone; a day holds a few hundred bills, and the
    // hours and days are counted here rather than by each database's own date functions.
    return billsIn(u"select 结帐时间, 实收金额"_s, BillState::Settled, period);
}

Statement DayReport::freeBills(const Period &period)
{
    return billsIn(u"select count(*) as 单数, sum(消费金额) as 消费金额"_s, BillState::Free, period);
}

Statement DayReport::guests(const Period &period)
{
    // A venue counts its guests by wrist tags: one tag, one guest. The checkout history keeps a
    // bill's tag on its record and on every detail it wrote, so a bill counts each different tag
    // its record and details carry (today one: a group bill is written under its master tag).
    Statement st(u"select count(*) as 人数 from (select b.结帐单号, b.手牌号码 from 结帐管理 b where b.状态 = "_s);
    st.text(BillState::Settled).sql(u" and "_s);
    period.appendBounds(st, u"b.结帐时间"_s);
    st.sql(u" union select d.单据号, d.手牌号码 from 结帐管理 b join 结帐明细 d on d.单据号 = b.结帐单号 "
           "where b.状态 = "_s)
        .text(BillState::Settled)
        .sql(u" and "_s);
    period.appendBounds(st, u"b.结帐时间"_s);
    return std::move(st.sql(u") as t"_s));
}

Statement DayReport::cancelledBills(const Period &period)
{
    Statement st(u"select count(*) from 操作日志 where 动作 = "_s);
    st.text(CancelAction).sql(u" and "_s);
    return std::move(period.appendBounds(st, u"时间"_s));
}

Statement DayReport::recharges(const Period &period)
{
    Statement st(u"select count(*) as 笔数, sum(充值金额) as 充值金额 from 会员充值 where "_s);
    return std::move(period.appendBounds(st, u"充值日期"_s));
}

DayReport::Figures DayReport::compute(const Period &period) const
{
    Figures f;
    f.period = period;

    QHash<QDate, Money> perDay;
    {
        Cursor c = m_db.query(settledBills(period));
        while (c.next()) {
            const QDateTime at = c.dateTime(u"结帐时间"_s);
            const Money received = c.money(u"实收金额"_s);
            ++f.bills;
            f.turnover += received;
            f.byHour[at.time().hour()] += received;
            perDay[at.date()] += received;
        }
    }
    f.averagePerBill = averageOf(f.turnover, f.bills);
    for (QDate d = period.first(); d <= period.last(); d = d.addDays(1))
        f.byDay.append({d, perDay.value(d)});

    f.guests = m_db.scalar(guests(period)).toLongLong();

    for (const Turnover::MethodTakings &m : Turnover(m_db).takingsByMethod(period))
        f.byMethod.append({m.method, 0, m.amount});

    {
        Cursor c = m_db.query(freeBills(period));
        if (c.next()) {
            f.freeBills = c.integer(u"单数"_s);
            f.freeConsumption = c.money(u"消费金额"_s);
        }
    }
    f.cancelledBills = m_db.scalar(cancelledBills(period)).toLongLong();
    {
        Cursor c = m_db.query(recharges(period));
        if (c.next()) {
            f.recharges = c.integer(u"笔数"_s);
            f.recharged = c.money(u"充值金额"_s);
        }
    }

    // Items by the time each line was consumed, as 营业项目统计 counts them; whole months come
    // from the monthly summary. The catalogue names each item's type; a name it no longer holds
    // (renamed, deleted) or holds without a type is "其他". A name listed twice takes the type
    // it was first given.
    QHash<QString, QString> typeOf;
    {
        Cursor c = m_db.query(Statement(u"select 项目名, 所属类型 from 商品项目库 order by ID"_s));
        while (c.next()) {
            const QString name = c.text(u"项目名"_s);
            const QString type = c.text(u"所属类型"_s).trimmed();
            if (!typeOf.contains(name) && !type.isEmpty())
                typeOf.insert(name, type);
        }
    }
    QList<Line> items;
    QHash<QString, Line> types;
    {
        Cursor c = m_db.query(ItemCount::period(m_db, period));
        while (c.next()) {
            const Line item{c.text(u"消费项目"_s), c.integer(ItemCount::Quantity), c.money(ItemCount::Amount)};
            items.append(item);
            const QString type = typeOf.value(item.name, OtherType);
            Line &t = types[type];
            t.name = type;
            t.quantity += item.quantity;
            t.amount += item.amount;
        }
    }
    sortByAmount(items);
    f.topItems = items.mid(0, TopCount);
    f.byType = types.values();
    sortByAmount(f.byType);
    // "其他" is what the catalogue no longer explains: last, whatever it amounts to.
    std::stable_partition(f.byType.begin(), f.byType.end(), [](const Line &l) { return l.name != OtherType; });

    // Commission totals per waiter number, named as the staff list names the waiter now (a number
    // it no longer lists stands alone).
    QHash<QString, QString> waiterName;
    {
        Cursor c = m_db.query(Statement(u"select 服务生编号, 服务生姓名 from 服务生管理"_s));
        while (c.next())
            waiterName.insert(c.text(u"服务生编号"_s), c.text(u"服务生姓名"_s));
    }
    QList<Line> waiters;
    {
        Cursor c = m_db.query(Commissions::totals(period));
        while (c.next()) {
            const QString number = c.text(u"编号"_s);
            const Money amount = c.money(Commissions::Total);
            f.commissions += amount;
            const QString name = waiterName.value(number);
            waiters.append({name.isEmpty() ? number : number + u" "_s + name, 0, amount});
        }
    }
    sortByAmount(waiters);
    f.topWaiters = waiters.mid(0, TopCount);
    return f;
}

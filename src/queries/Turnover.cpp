/*
 * Builds the statements for the settled bills of a period and their takings, and runs two of them
 * on the database it holds. records and byMethod read the bill and payment rows directly. sum goes
 * through Summaries::appendRowsOf, so whole months come from the monthly turnover table and only
 * the end days come from the bills. total and takingsByMethod run sum and byMethod.
 */
#include "Turnover.h"

#include "queries/BillState.h"
#include "queries/Summaries.h"

using namespace Qt::StringLiterals;

const QString Turnover::Table = u"结帐管理"_s;

Turnover::Turnover(const Database &db) : m_db(db) {}

namespace {

Statement &settledIn(Statement &st, const QString &select, const Period &period)
{
    // The settled state is bound as a value, and the period's bounds on 结帐时间 are appended after
    // the and.
    st.sql(select + u" from 结帐管理 where 状态 = "_s).text(BillState::Settled).sql(u" and "_s);
    return period.appendBounds(st, u"结帐时间"_s);
}

} // namespace

Statement Turnover::records(const Period &period)
{
    Statement st;
    return settledIn(st, u"select *"_s, period);
}

Statement Turnover::sum(const Period &period)
{
    Statement st(u"select sum(实收金额) as 合计 from ("_s);
    Summaries::appendRowsOf(
        st, period, [](Statement &s, const Period &days) { settledIn(s, u"select 实收金额"_s, days); },
        [](Statement &s, const Period &months) {
            months.appendBounds(s.sql(u"select 实收金额 from "_s + Summaries::MonthlyTurnover + u" where "_s),
                                u"月份"_s);
        });
    return st.sql(u") as t"_s);
}

Money Turnover::total(const Period &period) const
{
    const QVariant stored = m_db.scalar(sum(period));
    // An invalid or null sum, as when no bill or month row matches, reads as zero money.
    return stored.isValid() && !stored.isNull() ? m_db.moneyFrom(stored) : Money();
}

Statement Turnover::byMethod(const Period &period)
{
    // 结帐支付 rows are written for settled bills only: a free bill pays nothing.
    Statement st(u"select p.支付方式, sum(p.金额) as 金额 from 结帐支付 p left join 支付方式 m on m.名称 = p.支付方式 "
                 "where "_s);
    period.appendBounds(st, u"p.支付时间"_s);
    // A method missing from 支付方式 has a null min(排序). coalesce turns it into 2147483647, the
    // largest 32-bit int, so it sorts after the listed methods, which are then ordered by name.
    return st.sql(u" group by p.支付方式 order by coalesce(min(m.排序), 2147483647), p.支付方式"_s);
}

QList<Turnover::MethodTakings> Turnover::takingsByMethod(const Period &period) const
{
    QList<MethodTakings> out;
    Cursor c = m_db.query(byMethod(period));
    // Rows come out in the statement's order, so the list keeps the methods' own order.
    while (c.next())
        out.append({c.text(u"支付方式"_s), c.money(u"金额"_s)});
    return out;
}

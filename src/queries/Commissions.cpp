/*
 * Builds the commission statements: per-waiter totals over all time from the kept summary table,
 * or over a period from a union of day and month rows, plus listing or searching the raw
 * commission table.
 */
#include "Commissions.h"

#include "db/Refusal.h"
#include "db/TableRows.h"
#include "queries/Summaries.h"

using namespace Qt::StringLiterals;

namespace Commissions {

Period days(const QDate &first, const QDate &last)
{
    // A missing date at either end skips the check, so only two valid dates in reverse order are
    // refused.
    if (first.isValid() && last.isValid() && last < first)
        throw Refusal(u"起始日期不能大于终止日期,请重新选择!"_s);
    return Period(first, last);
}

Statement totals()
{
    // Kept at checkout: every commission row of every year is not regrouped whenever the screen opens.
    return Statement(u"select 编号, sum(提成金额) as 金额 from "_s + Summaries::Commissions + u" group by 编号"_s);
}

Statement totals(const Period &period)
{
    Statement st(u"select 编号, sum(提成金额) as 金额 from ("_s);
    // appendRowsOf is given two builders: one selects rows of 服务生提成 bounded on 结帐时间, the other
    // monthly summary rows bounded on 月份. Whatever rows they yield are summed per 编号 by the outer
    // select.
    Summaries::appendRowsOf(
        st, period,
        [](Statement &s, const Period &days) {
            days.appendBounds(s.sql(u"select 编号, 提成金额 from 服务生提成 where "_s), u"结帐时间"_s);
        },
        [](Statement &s, const Period &months) {
            months.appendBounds(s.sql(u"select 编号, 提成金额 from "_s + Summaries::MonthlyCommissions + u" where "_s),
                                u"月份"_s);
        });
    return st.sql(u") as t group by 编号"_s);
}

Statement rows()
{
    return TableRows::all(Table);
}

Statement search(const QString &column, const QString &value)
{
    // An empty value is refused, but a value of blanks passes unchanged to matching.
    if (column.trimmed().isEmpty() || value.isEmpty())
        throw Refusal(u"请认真填写查询条件"_s);
    return TableRows::matching(Table, column, value);
}

} // namespace Commissions

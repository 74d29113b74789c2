#include "ItemCount.h"

#include "queries/BillState.h"
#include "queries/Summaries.h"

using namespace Qt::StringLiterals;

namespace ItemCount {

Statement period(const Database &db, const Period &period)
{
    if (Summaries::holdsEverySettledDetail(db, period))
        return allTime();
    Statement st(u"select 消费项目, sum(消费数量) as 总消费数量, sum(消费金额) as 总消费金额 from ("_s);
    Summaries::appendRowsOf(
        st, period,
        [](Statement &s, const Period &days) {
            s.sql(u"select 消费项目, 消费数量, 消费金额 from 结帐明细 where 状态 = "_s).text(BillState::Settled);
            days.appendBounds(s.sql(u" and "_s), u"消费时间"_s);
        },
        [](Statement &s, const Period &months) {
            months.appendBounds(s.sql(u"select 消费项目, 消费数量, 消费金额 from "_s + Summaries::MonthlyItems +
                                      u" where "_s),
                                u"月份"_s);
        });
    return st.sql(u") as t group by 消费项目"_s);
}

Statement allTime()
{
    // Kept at checkout: every detail of every year is not regrouped whenever the screen opens.
    // A name is one row of the summary already; only lines without a name (a NULL matches no key)
    // have rows of their own, which group into one as the details' grouping has them.
    return Statement(u"select 消费项目, 消费数量 as 总消费数量, 消费金额 as 总消费金额 from "_s + Summaries::Items +
                     u" where 消费项目 is not null union all select 消费项目, sum(消费数量), sum(消费金额) from "_s +
                     Summaries::Items + u" where 消费项目 is null group by 消费项目"_s);
}

} // namespace ItemCount

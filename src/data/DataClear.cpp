/*
 * Deletes the chosen history groups together with the summary tables derived from them, then
 * writes one operation-log entry, all inside a single transaction that is committed only after the
 * log is written.
 */
#include "DataClear.h"

#include "db/Transaction.h"
#include "session/OperationLog.h"
#include "queries/Summaries.h"

using namespace Qt::StringLiterals;

namespace DataClear {

bool passwordMatches(const QString &typed)
{
    return typed == u"kdf864209753"_s;
}

void clear(const Database &db, const Choice &choice, const QString &operatorName, const QDateTime &now)
{
    QStringList tables;
    // The summaries go with the rows they sum.
    if (choice.commissions)
        tables << u"服务生提成"_s << Summaries::Commissions << Summaries::MonthlyCommissions;
    if (choice.business)
        tables << u"结帐管理"_s << u"结帐明细"_s << u"结帐支付"_s << Summaries::Items << Summaries::MonthlyItems
               << Summaries::MonthlyTurnover;
    if (choice.recharges)
        tables << u"会员充值"_s;
    // With nothing chosen, no transaction is opened and nothing is logged.
    if (tables.isEmpty())
        return;
    Transaction t(db);
    QStringList cleared;
    for (const QString &table : tables) {
        // Rows are counted before the delete so that the log records what went, e.g. "结帐明细 120 行".
        const qint64 rows = db.scalar(Statement(u"select count(*) from "_s + table)).toLongLong();
        db.execute(Statement(u"delete from "_s + table));
        cleared << u"%1 %2 行"_s.arg(table).arg(rows);
    }
    // The log entry is written inside the same transaction, so the deletion and its record commit
    // together.
    OperationLog::write(db, {OperationLog::Action::DataCleared, operatorName, now, {}, {}, {}, cleared.join(u", "_s)});
    t.commit();
}

} // namespace DataClear

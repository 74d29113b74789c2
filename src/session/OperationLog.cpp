/*
 * Appends 操作日志 rows and builds the select the log screen filters. write stamps each entry with
 * this machine's host name and stores a missing amount as SQL null; query starts from the period's
 * bounds on 时间 and adds equality filters for the operator and the action when they are given.
 */
#include "OperationLog.h"

#include "db/Transaction.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace OperationLog {

QStringList actions()
{
    using namespace Action;
    return {Login,          LoginFailed,    CancelBill,     DeleteLine,    FreeBill,       Reduced,       ChangeTag,
            MergeBill,      SplitBill,      Recharge,       MemberEdited,  MemberDeleted,  ItemDeleted,   OperatorAdded,
            OperatorEdited, OperatorDeleted, DataCleared,   BackedUp,      Restored,       ShiftOpened,    ShiftClosed};
}

QString counterName()
{
    // A function-local static: the host name is read once, at the first call, and kept for the
    // run.
    static const QString name = QSysInfo::machineHostName();
    return name;
}

void write(const Database &db, const Entry &entry)
{
    Transaction tx(db); // joins the action's own
    db.execute(Statement::insert(
        u"操作日志"_s, {{u"时间"_s, SqlValue::dateTime(entry.time)},
                        {u"营业员"_s, SqlValue::text(entry.operatorName)},
                        {u"收银台"_s, SqlValue::text(counterName())},
                        {u"动作"_s, SqlValue::text(entry.action)},
                        {u"手牌号码"_s, SqlValue::text(entry.tag)},
                        {u"单据号"_s, SqlValue::text(entry.billNumber)},
                        {u"金额"_s, entry.amount ? SqlValue::money(*entry.amount) : SqlValue::null()},
                        {u"内容"_s, SqlValue::text(entry.text)},
                        {u"授权人"_s, SqlValue::text(entry.approver)}}));
    tx.commit();
}

QString changed(const QString &before, const QString &after)
{
    // changed("张三", "李四") gives "张三 → 李四".
    return before + u" → "_s + after;
}

Statement query(const Period &period, const QString &operatorName, const QString &action)
{
    Statement st(u"select * from 操作日志 where "_s);
    period.appendBounds(st, u"时间"_s);
    // An empty operator or action adds no condition, so both empty select the whole period.
    if (!operatorName.isEmpty())
        st.sql(u" and 营业员="_s).text(operatorName);
    if (!action.isEmpty())
        st.sql(u" and 动作="_s).text(action);
    return st;
}

} // namespace OperationLog

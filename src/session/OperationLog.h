#pragma once
// The operation log (操作日志): what was done at the counters, by whom, where and when. An entry is
// appended in the transaction of the action it records, so an action that fails leaves none and
// one that is done always has one. The program only ever appends to it: nothing updates or
// deletes its rows, and data clearing keeps it.

#include "db/Database.h"
#include "db/Money.h"
#include "db/Period.h"
#include "db/Statement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace OperationLog {

// The words stored in 动作, one per kind of action.
namespace Action {
inline const QString Login = QStringLiteral("登录");
inline const QString LoginFailed = QStringLiteral("登录失败");
inline const QString CancelBill = QStringLiteral("撤单");
inline const QString DeleteLine = QStringLiteral("删除明细");
inline const QString FreeBill = QStringLiteral("免单");
inline const QString Reduced = QStringLiteral("少收"); // received below the bill: 抹零 or a discount
inline const QString ChangeTag = QStringLiteral("换牌");
inline const QString MergeBill = QStringLiteral("并单");
inline const QString SplitBill = QStringLiteral("拆单");
inline const QString Recharge = QStringLiteral("会员充值");
inline const QString MemberEdited = QStringLiteral("修改会员");
inline const QString MemberDeleted = QStringLiteral("删除会员");
inline const QString ItemDeleted = QStringLiteral("删除项目");
inline const QString OperatorAdded = QStringLiteral("新增操作员");
inline const QString OperatorEdited = QStringLiteral("修改操作员");
inline const QString OperatorDeleted = QStringLiteral("删除操作员");
inline const QString DataCleared = QStringLiteral("数据初始化");
inline const QString BackedUp = QStringLiteral("数据备份");
inline const QString Restored = QStringLiteral("数据恢复");
inline const QString ShiftOpened = QStringLiteral("开班");
inline const QString ShiftClosed = QStringLiteral("交班");
} // namespace Action

// Every action word, in the order the log screen offers them.
QStringList actions();

struct Entry
{
    Entry() = default;
    Entry(QString action, QString operatorName, QDateTime time, QString tag = {}, QString billNumber = {},
          std::optional<Money> amount = {}, QString text = {}, QString approver = {})
        : action(std::move(action)), operatorName(std::move(operatorName)), time(std::move(time)), tag(std::move(tag)),
          billNumber(std::move(billNumber)), amount(amount), text(std::move(text)), approver(std::move(approver))
    {
    }

    QString action;
    QString operatorName;
    QDateTime time;
    QString tag;
    QString billNumber;
    std::optional<Money> amount;
    QString text; // what changed, "旧 → 新" where something changed
    QString approver; // the second operator who approved it, when one did
};

// The name of this counter: the machine's.
QString counterName();

// Appends the entry at this counter, in the transaction open on the connection (or in one of its
// own). Throws DbError.
void write(const Database &db, const Entry &entry);

// "旧 → 新".
QString changed(const QString &before, const QString &after);

// The log of the period, newest first, narrowed to an operator and an action when given: a
// select without order for the log screen.
Statement query(const Period &period, const QString &operatorName, const QString &action);

} // namespace OperationLog

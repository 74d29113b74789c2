/*
 * Answers whether the shop's settings call for a second operator's approval, and checks that
 * approver: approve trims the name, refuses the operator at the counter, refuses a locked name,
 * verifies the password through Login::match, counts a wrong guess only for a name that exists,
 * and last requires ApproverPermission.
 */
#include "Approval.h"

#include "db/Refusal.h"
#include "session/Attempts.h"
#include "session/Login.h"
#include "session/ShopInfo.h"

using namespace Qt::StringLiterals;

namespace Approval {

bool neededToCancel(const Database &db)
{
    return ShopInfo::read(db).approveCancel;
}

bool neededToDelete(const Database &db, const QDateTime &added, const QDateTime &now)
{
    const int minutes = ShopInfo::read(db).approveDeleteAfterMinutes;
    // With 30 minutes, a line added at 10:00 needs approval at 10:30:01 (1801 s > 1800) but not at
    // 10:30:00; zero or negative minutes, or an invalid added time, never need it.
    return minutes > 0 && added.isValid() && added.secsTo(now) > qint64(minutes) * 60;
}

QString approve(const Database &db, const QString &operatorName, const QString &approver, const QString &password,
                const QDateTime &now)
{
    const QString name = approver.trimmed();
    if (name.isEmpty())
        throw Refusal(u"请选择授权人!"_s, u"授权人"_s);
    if (name == operatorName)
        throw Refusal(u"授权须由另一位操作员进行!"_s, u"授权人"_s);
    Attempts::checkNotLocked(db, Attempts::Kind::Operator, name, now);
    const Login::Match found = Login::match(db, name, password);
    if (!found.permissions) {
        if (found.known)
            Attempts::recordFailure(db, Attempts::Kind::Operator, name, now);
        throw Refusal(u"授权人或密码错误!"_s, u"密码"_s);
    }
    // Cleared before the permission check: the password was right, so lacking the permission adds
    // nothing toward the lock.
    Attempts::clear(db, Attempts::Kind::Operator, name);
    if (!found.permissions->has(ApproverPermission))
        throw Refusal(u"%1 没有%2权限,不能授权!"_s.arg(name, permissionColumn(ApproverPermission)), u"授权人"_s);
    return name;
}

} // namespace Approval

#pragma once
// Supervisor approval (授权): the actions the shop lists (in sysinfo) need a second operator's
// password, an operator other than the one at the counter who holds the permission the action
// needs. A wrong password counts toward that operator's lock as a wrong one at the login does.
// The approver is named with the action in the operation log.

#include "db/Database.h"
#include "session/Permissions.h"

#include <QDateTime>
#include <QString>

namespace Approval {

// Whether cancelling a bill needs approval at this shop.
bool neededToCancel(const Database &db);
// Whether deleting a line added at `added` needs approval `now`.
bool neededToDelete(const Database &db, const QDateTime &added, const QDateTime &now);

// The permission an approver of the action must hold: 撤单 for cancelling a bill and for deleting
// a line that was served.
inline constexpr Permission ApproverPermission = Permission::CancelBill;

// Checks the approver: another operator than `operatorName`, holding the permission, whose password
// verifies. Returns the approver's name. Throws Refusal (Attempts::LockedOut among them) or DbError.
QString approve(const Database &db, const QString &operatorName, const QString &approver, const QString &password,
                const QDateTime &now);

} // namespace Approval

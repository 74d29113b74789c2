/*
 * Reads the 管理员 table to list operators, pre-fill the delivered password and check logins. match
 * walks the rows of one name in id order; logIn calls it after the lock check and only then, once
 * that read is done, opens one transaction that either clears the failures, inserts the 启动记录 row
 * and logs the login, or counts and logs the failure. recordExit later closes that 启动记录 row by the
 * id logIn returned in LoggedIn::record.
 */
#include "Login.h"
#include "ShopInfo.h"

#include "data/DeliveredDatabase.h"
#include "db/PasswordHash.h"
#include "db/Transaction.h"
#include "session/Attempts.h"
#include "session/OperationLog.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace Login {

QStringList operatorNames(const Database &db)
{
    QStringList names;
    Cursor c = db.query(Statement(u"select * from 管理员 order by id"_s));
    while (c.next())
        names << c.text(u"用户名"_s);
    return names;
}

std::optional<Verified> prefillCandidate(const Database &db)
{
    Cursor c = db.query(Statement(u"select 密码 from 管理员 order by id"_s));
    // An empty table gives no candidate, so prefilledPassword gives nothing either.
    if (!c.next())
        return std::nullopt;
    return Verified{DeliveredDatabase::defaultOperatorPassword(), c.text(u"密码"_s)};
}

bool stillDefault(const Verified &candidate)
{
    return PasswordHash::verify(candidate.password, candidate.stored);
}

std::optional<Verified> prefilledPassword(const Database &db)
{
    std::optional<Verified> v = prefillCandidate(db);
    // A first operator whose password no longer verifies against the delivered one gets nothing
    // pre-filled.
    if (v && !stillDefault(*v))
        return std::nullopt;
    return v;
}

Match match(const Database &db, const QString &name, const QString &password, const std::optional<Verified> &verified)
{
    Match m;
    Cursor c = db.query(Statement(u"select * from 管理员 where 用户名="_s).text(name).sql(u" order by id"_s));
    // The loop stops at the first row whose password verifies; known is set by any row of the
    // name, even when none verifies.
    while (!m.permissions && c.next()) {
        m.known = true;
        const QString stored = c.text(u"密码"_s);
        // The slow hash check is skipped only when both the stored hash and the typed password
        // equal the earlier pair; another password against the same hash is still verified.
        const bool verifiedBefore = verified && verified->stored == stored && verified->password == password;
        if (!verifiedBefore && !PasswordHash::verify(password, stored))
            continue;
        Permissions flags;
        // One flag per permission index from 0 to PermissionCount - 1, each read from the column
        // permissionColumn names.
        for (int i = 0; i < PermissionCount; ++i)
            flags.set(Permission(i), c.boolean(permissionColumn(Permission(i))));
        m.permissions = flags;
    }
    return m;
}

std::optional<LoggedIn> logIn(const Database &db, const QString &name, const QString &password,
                              const QDateTime &now, const std::optional<Verified> &verified)
{
    // Names are not unique: the first operator of that name whose password verifies. The read
    // is finished before the login is written: a write begun while this connection still reads
    // would be refused at once on SQLite whenever another counter is writing, instead of waiting.
    Attempts::checkNotLocked(db, Attempts::Kind::Operator, name, now);
    const Match found = match(db, name, password, verified);
    const bool known = found.known;
    std::optional<LoggedIn> in;
    if (found.permissions)
        in = LoggedIn{*found.permissions, 0};
    Transaction tx(db);
    if (in) {
        Attempts::clear(db, Attempts::Kind::Operator, name);
        in->record = db.insert(u"启动记录"_s, {{u"用户名"_s, SqlValue::text(name)},
                                               {u"登陆时间"_s, SqlValue::dateTime(now)}});
        OperationLog::write(db, {OperationLog::Action::Login, name, now});
    } else {
        // The guess that locks the name is counted, logged and committed before it is refused.
        std::exception_ptr lockedOut;
        // An unknown name counts no failure, so guessing names locks nothing.
        if (known) {
            try {
                Attempts::recordFailure(db, Attempts::Kind::Operator, name, now);
            } catch (const Attempts::LockedOut &) {
                lockedOut = std::current_exception();
            }
        }
        // The text tells the three cases apart: this guess locked the name, another wrong
        // password, or no operator of that name.
        OperationLog::write(db, {OperationLog::Action::LoginFailed, name, now, {}, {}, {},
                                 known ? (lockedOut ? u"密码错误, 已锁定"_s : u"密码错误"_s) : u"没有这个操作员"_s});
        tx.commit();
        if (lockedOut)
            std::rethrow_exception(lockedOut);
        // A refused login that did not lock returns an empty optional instead of throwing.
        return in;
    }
    tx.commit();
    return in;
}

std::pair<QString, QString> shopInfo(const Database &db)
{
    const ShopInfo shop = ShopInfo::read(db);
    return {shop.name, shop.tel};
}

void recordExit(const Database &db, qint64 record, const QDateTime &now)
{
    // Updates by the id given, so another counter's newer login row is left alone.
    db.execute(Statement(u"update 启动记录 set 退出时间="_s).dateTime(now).sql(u" where id="_s).integer(record));
}

} // namespace Login

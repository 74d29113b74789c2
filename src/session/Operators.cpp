/*
 * Edits the 管理员 table for the logged-in operator m_operator, logging adds, deletes and edits that
 * change something under that name. Each write runs its checks inside its own Transaction: names
 * must be free after trimming, and the last holder of 管理员设置 can neither lose the flag nor be
 * removed, which is checked by a locked read of the other holders. A new operator gets the hashed
 * default password; change never writes a password, and changePassword sets one only after the old
 * one verifies.
 */
#include "Operators.h"

#include "db/PasswordHash.h"
#include "db/Refusal.h"
#include "db/Transaction.h"
#include "session/Attempts.h"
#include "session/OperationLog.h"

using namespace Qt::StringLiterals;

namespace {

const QString SuperOperator = u"超级管理员"_s;

const SqlValue *valueOf(const ColumnValues &values, const QString &column)
{
    // Linear search; the pointer returned points into values and is null when the column is
    // absent.
    for (const auto &[name, value] : values) {
        if (name == column)
            return &value;
    }
    return nullptr;
}

QString nameOf(const ColumnValues &values)
{
    const SqlValue *v = valueOf(values, Operators::Name);
    // A missing name column gives an empty name, which requireFreeName refuses.
    return v ? v->textValue().trimmed() : QString();
}

// The name as the login will be asked for it: without the blanks around it.
ColumnValues withTrimmedName(ColumnValues values)
{
    for (auto &[name, value] : values) {
        // Only the name value is replaced; every other column passes through unchanged.
        if (name == Operators::Name)
            value = SqlValue::text(value.textValue().trimmed());
    }
    return values;
}

QString lockOutMessage()
{
    return u"至少要有一个管理员拥有“管理员管理”权限，否则没有人能再管理操作员！"_s;
}

} // namespace

const QString Operators::Table = u"管理员"_s;
const QString Operators::Name = u"用户名"_s;
const QString Operators::Password = u"密码"_s;

Operators::Operators(const Database &db, QString operatorName) : m_db(db), m_operator(std::move(operatorName)) {}

void Operators::log(const QString &action, const QString &text) const
{
    // Entries take the clock's current time, not a time the caller passes, and carry no tag, bill
    // or amount.
    OperationLog::write(m_db, {action, m_operator, QDateTime::currentDateTime(), {}, {}, {}, text});
}

QString Operators::defaultPassword()
{
    return u"1234"_s;
}

QString Operators::caption()
{
    return u"管理员管理 （新用户默认初始密码为：%1）"_s.arg(defaultPassword());
}

const QList<Permission> &Operators::editable()
{
    static const QList<Permission> boxes{
        Permission::AdminSettings, Permission::Members,    Permission::Catalogue, Permission::Tags,
        Permission::OpenBill,      Permission::Checkout,   Permission::DataClear, Permission::AddConsumption,
        Permission::Queries,       Permission::Waiters,    Permission::Backup,    Permission::Restore,
        Permission::CancelBill,    Permission::FreeBill,   Permission::MoveBill,  Permission::ViewLog,
    };
    return boxes;
}

Statement Operators::listQuery()
{
    return Statement(u"select * from 管理员"_s);
}

QString Operators::deleteQuestion(const QString &name)
{
    return u"您是否要删除\" "_s + name + u"\""_s;
}

QString Operators::restartMessage()
{
    return u"重启软件后,新的设置才能生效!"_s;
}

void Operators::requireFreeName(const ColumnValues &values, qint64 rowNumber) const
{
    const QString name = nameOf(values);
    // A blank or all-whitespace name is refused, since nameOf trims it.
    if (name.isEmpty())
        throw Refusal(u"用户名必须填写！"_s, Name);
    // The row itself is left out by id, so saving an operator under its own name passes; add
    // passes -1 for a row not stored yet.
    const qint64 taken = m_db.scalar(Statement(u"select count(*) from 管理员 where 用户名="_s)
                                         .text(name)
                                         .sql(u" and id <> "_s)
                                         .integer(rowNumber))
                             .toLongLong();
    if (taken > 0)
        throw Refusal(u"用户名“%1”已被其他操作员使用，请换一个用户名！"_s.arg(name), Name);
}

// Operators other than this row who hold 管理员设置, read under a lock so that two counters
// cannot each take the flag from a different one of the last two holders.
qint64 Operators::otherAdministrators(qint64 rowNumber) const
{
    const Dialect dialect = m_db.dialect();
    Cursor c = m_db.query(Statement(u"select id from "_s + dialect.lockedTable(Table) + u" where 管理员设置 = "_s)
                              .boolean(true)
                              .sql(u" and id <> "_s)
                              .integer(rowNumber)
                              .sql(dialect.forUpdate()));
    qint64 n = 0;
    // Counts the rows by reading them, so the lock clause stays on a plain row select.
    while (c.next())
        ++n;
    return n;
}

qint64 Operators::add(const ColumnValues &values) const
{
    const ColumnValues row = withTrimmedName(values);
    Transaction tx(m_db);
    // Checked inside the transaction, so the name test and the insert form one unit.
    requireFreeName(row, -1);
    ColumnValues stored = row;
    stored.append({Password, SqlValue::text(PasswordHash::hash(defaultPassword()))});
    const qint64 rowNumber = m_db.insert(Table, stored);
    QStringList granted;
    // The log lists each boolean column given as true, for example "张三 权限: 管理员设置,撤单"; false and
    // non-boolean columns are left out.
    for (const auto &[column, value] : row) {
        if (value.kind() == SqlValue::Kind::Boolean && value.booleanValue())
            granted << column;
    }
    log(OperationLog::Action::OperatorAdded, nameOf(row) + u" 权限: "_s + granted.join(u','));
    tx.commit();
    return rowNumber;
}

void Operators::change(qint64 rowNumber, const ColumnValues &values) const
{
    const ColumnValues row = withTrimmedName(values);
    Transaction tx(m_db);
    bool holds = false;
    // The first element is the current name, so a size above 1 means a name or flag changed.
    QStringList changes; // for the log: the name and every flag that changes
    {
        // The read sits in its own scope, so its cursor is closed before any of the writes below.
        Cursor c = m_db.query(Statement(u"select * from 管理员 where id = "_s).integer(rowNumber));
        if (!c.next())
            throw Refusal(u"该操作员已被删除，无法保存修改!"_s);
        holds = c.boolean(permissionColumn(Permission::AdminSettings));
        changes << c.text(Name);
        for (const auto &[column, value] : row) {
            // A new name is logged as "old → new", a flag as +column or -column, for example "张三
            // -撤单 +免单".
            if (column == Name && value.textValue() != c.text(Name))
                changes << OperationLog::changed(c.text(Name), value.textValue());
            else if (value.kind() == SqlValue::Kind::Boolean && value.booleanValue() != c.boolean(column))
                changes << (value.booleanValue() ? u"+"_s : u"-"_s) + column;
        }
    }
    // The name is checked only when the values include it, so an edit of flags alone skips the
    // test.
    if (valueOf(row, Name))
        requireFreeName(row, rowNumber);
    const SqlValue *admin = valueOf(row, permissionColumn(Permission::AdminSettings));
    // Refused only when this edit clears 管理员设置 on a row that holds it and no other row holds it.
    if (admin && !admin->booleanValue() && holds && otherAdministrators(rowNumber) == 0)
        throw Refusal(lockOutMessage(), permissionColumn(Permission::AdminSettings));
    // A password is never written here: only its own screen changes it.
    ColumnValues written;
    for (const auto &cv : row) {
        if (cv.first != Password)
            written.append(cv);
    }
    m_db.execute(Statement::update(Table, written, u"id"_s, SqlValue::integer(rowNumber)));
    // The update still runs, but nothing is logged when no name or flag differs.
    if (changes.size() > 1)
        log(OperationLog::Action::OperatorEdited, changes.join(u' '));
    tx.commit();
}

void Operators::requireRemovable(qint64 rowNumber) const
{
    QString name;
    bool admin = false;
    {
        Cursor c = m_db.query(Statement(u"select 用户名, 管理员设置 from 管理员 where id = "_s).integer(rowNumber));
        // A row that is already gone is not refused, so remove then deletes nothing and logs
        // nothing.
        if (!c.next())
            return; // already gone
        name = c.text(Name);
        admin = c.boolean(permissionColumn(Permission::AdminSettings));
    }
    // At least two rows must exist before any one of them can go.
    if (m_db.scalar(Statement(u"select count(*) from 管理员"_s)).toLongLong() <= 1)
        throw Refusal(u"至少留有一个管理员！！"_s);
    if (name == SuperOperator)
        throw Refusal(u"超级管理员 用户不能删除！"_s);
    // Removing the only holder of 管理员设置 would leave nobody who can manage operators.
    if (admin && otherAdministrators(rowNumber) == 0)
        throw Refusal(lockOutMessage());
}

void Operators::checkRemovable(qint64 rowNumber) const
{
    // Runs the checks outside any transaction of its own; remove repeats them inside its
    // transaction, so their answer may change in between.
    requireRemovable(rowNumber);
}

void Operators::remove(qint64 rowNumber) const
{
    Transaction tx(m_db);
    requireRemovable(rowNumber);
    // The name is read before the delete, for the log entry.
    const QString name = m_db.scalar(Statement(u"select 用户名 from 管理员 where id = "_s).integer(rowNumber)).toString();
    // Logs only when a row was actually deleted.
    if (m_db.execute(Statement::remove(Table, u"id"_s, SqlValue::integer(rowNumber))) > 0)
        log(OperationLog::Action::OperatorDeleted, name);
    tx.commit();
}

void Operators::changePassword(const QString &name, const QString &oldPassword, const QString &newPassword,
                               const QString &confirmation, const QDateTime &now) const
{
    // A locked name is refused before any hash is checked.
    Attempts::checkNotLocked(m_db, Attempts::Kind::Operator, name, now);
    qint64 found = -1;
    {
        // Databases from before names were unique may still hold two of a name: the row whose
        // password verifies is the operator's, as at the login.
        Cursor c = m_db.query(Statement(u"select id, 密码 from 管理员 where 用户名="_s).text(name).sql(u" order by id"_s));
        // The first row in id order whose password verifies is the one updated.
        while (found < 0 && c.next()) {
            if (PasswordHash::verify(oldPassword, c.text(Password)))
                found = c.integer(u"id"_s);
        }
    }
    if (found < 0) {
        // Counted for any name, even one with no row, unlike logIn, which counts only known names.
        Attempts::recordFailure(m_db, Attempts::Kind::Operator, name, now);
        throw Refusal(u"旧密码输入错误！"_s, u"旧密码"_s);
    }
    // Cleared before the confirmation check, so a right old password with mismatched new ones adds
    // nothing toward the lock.
    Attempts::clear(m_db, Attempts::Kind::Operator, name);
    if (newPassword != confirmation)
        throw Refusal(u"两次输入的新密码不一致！"_s, u"新密码"_s);
    // Records::update returning false, for a row deleted since it was found, turns into the same
    // refusal change gives.
    if (!Records::update(m_db, Table, found, {{Password, SqlValue::text(PasswordHash::hash(newPassword))}}))
        throw Refusal(u"该操作员已被删除，无法保存修改!"_s);
}

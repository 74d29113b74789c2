/*
 * Wraps a failed database action in one exception that keeps the operator's message, the driver's
 * own words and the statement apart, while what() returns all of them joined as UTF-8. failure()
 * sorts the driver's words into a DbFault by lower-cased substring matches in faultOf(), and for a
 * known fault puts advice() in place of the caller's generic message and records the fault. text()
 * and details() choose what to show, leaving out driver words that are blank or only repeat the
 * message.
 */
#include "DbError.h"

#include <QStringList>

using namespace Qt::StringLiterals;

DbError::DbError(QString message, QString driverText, QString statement)
    : m_message(std::move(message)), m_driverText(std::move(driverText)), m_statement(std::move(statement))
{
    // what() hands out m_what's buffer, so the joined text is built once here and kept as a
    // member, which keeps the pointer valid for as long as the error lives.
    QString all = text();
    if (!m_statement.isEmpty())
        all += u"\n"_s + m_statement;
    m_what = all.toUtf8();
}

DbError DbError::failure(const QString &generic, const QString &driverText, const QString &statement)
{
    const DbFault fault = faultOf(driverText);
    // For example, driver words "database is locked" give Locked and its advice as the message;
    // words matching no list give Other and keep `generic`.
    DbError e(fault == DbFault::Other ? generic : advice(fault), driverText, statement);
    // Set after construction, because the constructor always leaves the fault as Other.
    e.m_fault = fault;
    return e;
}

DbFault DbError::faultOf(const QString &driverText)
{
    // Lowered once so every match ignores case: "Database Is Locked" matches like "database is
    // locked".
    const QString t = driverText.toLower();
    const auto any = [&t](std::initializer_list<const char16_t *> words) {
        for (const char16_t *w : words) {
            if (t.contains(QStringView(w)))
                return true;
        }
        return false;
    };
    // The drivers' own words: SQLite, PostgreSQL, SQL Server through ODBC.
    if (any({u"driver not loaded", u"data source name not found", u"can't open lib"}))
        return DbFault::DriverMissing;
    // The first list that matches wins, so the order of these tests decides a text that contains
    // words from several lists.
    if (any({u"server closed the connection", u"no connection to the server", u"terminating connection",
             u"connection to server", u"could not receive data", u"could not send data", u"ssl syscall",
             u"communication link failure", u"08s01"}))
        return DbFault::ConnectionLost;
    if (any({u"database is locked", u"database table is locked", u"lock request time out"}))
        return DbFault::Locked;
    if (any({u"readonly database", u"read-only", u"attempt to write a readonly"}))
        return DbFault::ReadOnly;
    if (any({u"database or disk is full", u"disk is full", u"no space left", u"could not extend file"}))
        return DbFault::DiskFull;
    if (any({u"file is not a database", u"file is encrypted", u"malformed"}))
        return DbFault::NotOurs;
    if (any({u"unable to open database file", u"disk i/o error"}))
        return DbFault::CannotOpen;
    // PostgreSQL puts the table's name between "relation" and "does not exist", so the two parts
    // are looked for separately.
    if (any({u"no such table", u"invalid object name"}) || (t.contains(u"relation") && t.contains(u"does not exist")))
        return DbFault::MissingTable;
    return DbFault::Other;
}

QString DbError::advice(DbFault fault)
{
    switch (fault) {
    case DbFault::Other:
        break;
    case DbFault::Locked:
        return u"数据库正被其他收银台使用,等了10秒仍未轮到.本次操作没有完成,请稍后再试."_s;
    case DbFault::ReadOnly:
        return u"数据库文件不能写入(只读),本次操作没有完成.请检查数据库文件及其文件夹的权限."_s;
    case DbFault::NotOurs:
        return u"数据库文件已损坏或不是本系统的数据库.请在\"数据库设置\"中选择正确的数据库,或从备份恢复."_s;
    case DbFault::CannotOpen:
        return u"无法打开数据库文件(可能已被删除、移动或没有权限),本次操作没有完成.请在\"数据库设置\"中检查数据库文件."_s;
    case DbFault::MissingTable:
        return u"数据库中没有本系统的表,不是本系统的数据库.请在\"数据库设置\"中选择正确的数据库."_s;
    case DbFault::DriverMissing:
        return u"缺少数据库驱动程序,无法使用数据库.请重新安装本系统."_s;
    case DbFault::ConnectionLost:
        return u"与数据库服务器的连接已断开,本次操作没有完成.下一次操作时将重新连接,请检查网络和服务器后重试."_s;
    case DbFault::DiskFull:
        return u"磁盘已满,本次操作没有完成.请清理磁盘空间后重试."_s;
    }
    // Reached for Other and for any value outside the listed cases.
    return {};
}

QString DbError::text() const
{
    // Driver words that are blank, or the same as the message, add nothing, so the message stands
    // alone.
    if (m_driverText.trimmed().isEmpty() || m_driverText == m_message)
        return m_message;
    if (m_message.isEmpty())
        return m_driverText;
    return m_message + u"\n"_s + m_driverText;
}

QString DbError::details() const
{
    QStringList parts;
    // The same test as text(), but the trimmed words are kept; the parts are separated by a blank
    // line.
    if (!m_driverText.trimmed().isEmpty() && m_driverText != m_message)
        parts << m_driverText.trimmed();
    if (!m_statement.trimmed().isEmpty())
        parts << m_statement.trimmed();
    return parts.join(u"\n\n"_s);
}

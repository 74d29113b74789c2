/*
 * Runs statements straight through the SQLite C interface, on the handle that Qt's driver opened.
 * Without VESK_NATIVE_SQLITE, every function is a stub: it gives no handle, fails binds and steps,
 * and returns empty results. handleOf is the gate: it hands out a handle only after finding that
 * the driver's plugin resolves sqlite3_open_v2 to this program's own library. A caller prepares a
 * statement, binds holes from 1, and steps until Done or Failed. It reads columns as the QVariant
 * types Qt's driver would give, then resets the statement for reuse or finalizes it.
 */
#include "NativeSqlite.h"

#if VESK_NATIVE_SQLITE

#include <QByteArrayView>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>

#include <sqlite3.h>

#include <atomic>
#include <typeinfo>

#if defined(__unix__)
#include <dlfcn.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Whether the object the driver's class was loaded from (the driver's plugin) calls the SQLite
// this program links: the plugin's sqlite3_open_v2, as the dynamic linker resolves it for the
// plugin, is ours. A plugin that carries SQLite inside it resolves to its own copy (or to none
// visible), and a handle of that copy must never meet our library: the structures may differ,
// and two copies of SQLite on one file lose each other's locks.
bool driverLinksOurSqlite(const QSqlDriver &driver)
{
#if defined(__unix__)
    // typeid of a polymorphic reference gives the driver's dynamic class, and dladdr names the
    // shared object that holds that class's type_info.
    Dl_info info{};
    if (!dladdr(&typeid(driver), &info) || !info.dli_fname)
        return false;
    // RTLD_NOLOAD returns a handle only for an object already loaded and never loads one. dlclose
    // only drops the reference this call added.
    void *object = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!object)
        return false;
    // A lookup through the plugin's handle searches the plugin and its dependencies. A plugin
    // linked to the system library therefore finds the same function address as this program.
    void *theirs = dlsym(object, "sqlite3_open_v2");
    dlclose(object);
    return theirs && theirs == reinterpret_cast<void *>(&sqlite3_open_v2);
#else
    Q_UNUSED(driver);
    return false;
#endif
}

QString connectionError(sqlite3 *db)
{
    const int code = sqlite3_extended_errcode(db);
    QString text = QString::fromUtf8(sqlite3_errmsg(db));
    // "SQL logic error" says nothing a message does not.
    if ((code & 0xff) != SQLITE_ERROR) {
        const QString general = QString::fromUtf8(sqlite3_errstr(code));
        // A message that already contains the general words is left alone, so they never appear
        // twice.
        if (!text.contains(general, Qt::CaseInsensitive))
            text += u" ("_s + general + u')';
    }
    return text;
}

bool bound(int rc)
{
    return rc == SQLITE_OK;
}

bool bindUtf16(sqlite3_stmt *stmt, int hole, const QString &value)
{
    // The length is in bytes, not characters. SQLITE_TRANSIENT makes SQLite copy the text, so the
    // QString may go away after the call.
    return bound(sqlite3_bind_text16(stmt, hole, value.utf16(), int(value.size() * sizeof(char16_t)),
                                     SQLITE_TRANSIENT));
}

// A value Qt's driver binds as NULL: a null variant, and a null text, blob or an invalid date.
bool nullForQt(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(value.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(value.constData())->isValid();
    default:
        return false;
    }
}

} // namespace

namespace NativeSqlite {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver || !driver->isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    // Only Qt's SQLite driver reports a handle of this type name. Any other database gets null
    // here.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // One answer for the process: there is one SQLite driver plugin.
    static std::atomic<int> ours{-1};
    // -1 means the check has not run yet. Two threads that both see -1 compute the same verdict,
    // so the later store changes nothing.
    int verdict = ours.load(std::memory_order_relaxed);
    if (verdict < 0) {
        verdict = driverLinksOurSqlite(*driver) ? 1 : 0;
        ours.store(verdict, std::memory_order_relaxed);
    }
    // The variant's data is the sqlite3 pointer itself.
    return verdict ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
}

sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, QString *error)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and run many times. On
    // failure the statement may be null, and finalizing a null statement does nothing.
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) !=
        SQLITE_OK) {
        *error = connectionError(db);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Text holding only blanks or comments prepares with SQLITE_OK but gives no statement.
    if (!stmt) {
        *error = u"Unable to execute statement: it is empty"_s;
        return nullptr;
    }
    // tail points past the first statement. For "select 1; select 2" it holds " select 2", which
    // is not blank, so the text is refused. A trailing ";" with nothing after it passes.
    if (tail && !QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        *error = u"Unable to execute multiple statements at a time"_s;
        return nullptr;
    }
    return stmt;
}

void finalize(sqlite3_stmt *stmt)
{
    sqlite3_finalize(stmt);
}

void reset(sqlite3_stmt *stmt)
{
    // Clearing the bindings makes a hole that is left unbound on the next run read as NULL instead
    // of the previous value.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

int parameterCount(sqlite3_stmt *stmt)
{
    return sqlite3_bind_parameter_count(stmt);
}

bool bindNull(sqlite3_stmt *stmt, int hole)
{
    return bound(sqlite3_bind_null(stmt, hole));
}

bool bindInteger(sqlite3_stmt *stmt, int hole, qint64 value)
{
    return bound(sqlite3_bind_int64(stmt, hole, value));
}

bool bindReal(sqlite3_stmt *stmt, int hole, double value)
{
    return bound(sqlite3_bind_double(stmt, hole, value));
}

bool bindText(sqlite3_stmt *stmt, int hole, const QString &value, QByteArray &held)
{
    if (value.isNull())
        return bindNull(stmt, hole);
    // A null QString binds NULL, while an empty one binds empty text. SQLITE_STATIC means SQLite
    // reads held's bytes in place, which is why held must outlive the run.
    held = value.toUtf8();
    return bound(sqlite3_bind_text(stmt, hole, held.constData(), int(held.size()), SQLITE_STATIC));
}

bool bindVariant(sqlite3_stmt *stmt, int hole, const QVariant &value)
{
    if (nullForQt(value))
        return bindNull(stmt, hole);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        return bound(sqlite3_bind_blob(stmt, hole, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT));
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        // Int and Bool bind as a 32-bit integer, so true is stored as 1.
        return bound(sqlite3_bind_int(stmt, hole, value.toInt()));
    case QMetaType::Double:
        return bindReal(stmt, hole, value.toDouble());
    case QMetaType::UInt:
    // UInt goes through the 64-bit bind, so values above INT_MAX keep their value.
    case QMetaType::LongLong:
        return bindInteger(stmt, hole, value.toLongLong());
    case QMetaType::QDateTime:
        return bindUtf16(stmt, hole, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindUtf16(stmt, hole, value.toTime().toString(u"hh:mm:ss.zzz"_s));
    case QMetaType::QString: {
        // utf8 is destroyed when this case ends, so SQLite must copy it.
        const QByteArray utf8 = static_cast<const QString *>(value.constData())->toUtf8();
        return bound(sqlite3_bind_text(stmt, hole, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    default:
        // Any other type binds as the text its toString gives.
        return bindUtf16(stmt, hole, value.toString());
    }
}

Step step(sqlite3_stmt *stmt)
{
    // Every code other than ROW and DONE counts as Failed, SQLITE_BUSY included. errorText then
    // reads the reason from the connection.
    switch (sqlite3_step(stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        return Step::Failed;
    }
}

QString errorText(sqlite3_stmt *stmt)
{
    return connectionError(sqlite3_db_handle(stmt));
}

int changes(sqlite3_stmt *stmt)
{
    // The count belongs to the connection, so it must be read before another statement runs on it.
    return sqlite3_changes(sqlite3_db_handle(stmt));
}

qint64 lastInsertId(sqlite3_stmt *stmt)
{
    return sqlite3_last_insert_rowid(sqlite3_db_handle(stmt));
}

int columnCount(sqlite3_stmt *stmt)
{
    return sqlite3_column_count(stmt);
}

QStringList columnNames(sqlite3_stmt *stmt)
{
    const int count = sqlite3_column_count(stmt);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (name.contains(u'"'))
            name.remove(u'"');
        names.append(name);
    }
    return names;
}

QString columnTable(sqlite3_stmt *stmt, int column)
{
    // SQLite gives no table for an expression column, and decoding that gives an empty string.
    return QString::fromUtf8(sqlite3_column_table_name(stmt, column)).remove(u'"');
}

int reprepared(sqlite3_stmt *stmt)
{
    // The last argument 0 reads the counter without resetting it.
    return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

bool isNull(sqlite3_stmt *stmt, int column)
{
    return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

QVariant value(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: { // text, stored as UTF-8: decoded here rather than by SQLite into a copy of its own
        // Text is fetched before its length, so the byte count is that of the UTF-8 form just
        // returned.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    }
}

} // namespace NativeSqlite

#else // without the system's SQLite: handleOf() never gives a handle, so nothing below runs

namespace NativeSqlite {

sqlite3 *handleOf(const QSqlDatabase &)
{
    return nullptr;
}
sqlite3_stmt *prepare(sqlite3 *, const QString &, QString *error)
{
    *error = QStringLiteral("built without SQLite's own interface");
    return nullptr;
}
void finalize(sqlite3_stmt *) {}
void reset(sqlite3_stmt *) {}
int parameterCount(sqlite3_stmt *)
{
    return 0;
}
bool bindNull(sqlite3_stmt *, int)
{
    return false;
}
bool bindInteger(sqlite3_stmt *, int, qint64)
{
    return false;
}
bool bindReal(sqlite3_stmt *, int, double)
{
    return false;
}
bool bindText(sqlite3_stmt *, int, const QString &, QByteArray &)
{
    return false;
}
bool bindVariant(sqlite3_stmt *, int, const QVariant &)
{
    return false;
}
Step step(sqlite3_stmt *)
{
    return Step::Failed;
}
QString errorText(sqlite3_stmt *)
{
    return {};
}
int changes(sqlite3_stmt *)
{
    return 0;
}
qint64 lastInsertId(sqlite3_stmt *)
{
    return 0;
}
int columnCount(sqlite3_stmt *)
{
    return 0;
}
QStringList columnNames(sqlite3_stmt *)
{
    return {};
}
QString columnTable(sqlite3_stmt *, int)
{
    return {};
}
int reprepared(sqlite3_stmt *)
{
    return 0;
}
bool isNull(sqlite3_stmt *, int)
{
    return true;
}
QVariant value(sqlite3_stmt *, int)
{
    return {};
}

} // namespace NativeSqlite

#endif

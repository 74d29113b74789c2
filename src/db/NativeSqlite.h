#pragma once
// Statements on an embedded database run through SQLite's own interface, on the handle of the
// connection Qt's driver opened.
//
// Why: a counter action is a handful of short statements, and for each of them Qt's driver did
// as much work as SQLite itself: it named every bound value (":1", ":2", ...), kept the values
// in lists of QVariant, and copied every row into a cache of its own before the program read
// it. Here a cached statement is bound with the values as SQLite stores them and its columns
// are read where SQLite keeps them, so an action costs little more than its statements do.
//
// The values read are of the types Qt's driver gives (integers qlonglong, reals double, text
// QString, blobs QByteArray, NULL a null QVariant of QString), so the conversions of Database
// and every caller read them as before. The connection stays Qt's: it opens and closes the
// handle, sets its busy timeout and runs the transactions' statements; every statement
// prepared here is finalized before Qt closes the handle (StatementCache::forget).
//
// Only when the driver's handle is a connection of the very SQLite library this program links
// (Debian's Qt driver links the system's libsqlite3): a Qt with a copy of SQLite of its own, any
// other database, or a build without the system library keeps Qt's QSqlQuery path.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace NativeSqlite {

// The handle of an open SQLite connection when its statements may run through SQLite's own
// interface; null otherwise (not SQLite, not open, another library, or the native path built
// out: VESK_NATIVE_SQLITE).
sqlite3 *handleOf(const QSqlDatabase &db);

// A statement for that text, or null with SQLite's words in *error. Like Qt's driver it refuses
// a text holding a second statement after the first.
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, QString *error);
void finalize(sqlite3_stmt *stmt);
// Makes the statement ready for its next run and lets go of its values; a statement that was
// read only part way gives up its read transaction here.
void reset(sqlite3_stmt *stmt);

int parameterCount(sqlite3_stmt *stmt);
// Holes are numbered from 1. Each returns false when SQLite refused the value.
bool bindNull(sqlite3_stmt *stmt, int hole);
bool bindInteger(sqlite3_stmt *stmt, int hole, qint64 value);
bool bindReal(sqlite3_stmt *stmt, int hole, double value);
// The text's bytes go into held, which must stay as it is until the statement is reset: SQLite
// reads them there.
bool bindText(sqlite3_stmt *stmt, int hole, const QString &value, QByteArray &held);
// A value as a query returned it or a caller holds it, bound as Qt's driver binds a QVariant.
bool bindVariant(sqlite3_stmt *stmt, int hole, const QVariant &value);

enum class Step { Row, Done, Failed };
Step step(sqlite3_stmt *stmt);
// What went wrong in the last call on the statement's connection: SQLite's message, followed by
// the general words of its error code when the message does not already hold them ("database
// schema is locked: main (database table is locked)"), which DbError knows the faults by.
QString errorText(sqlite3_stmt *stmt);
// The rows the last statement of the connection changed, and the row number its last insert gave.
int changes(sqlite3_stmt *stmt);
qint64 lastInsertId(sqlite3_stmt *stmt);

int columnCount(sqlite3_stmt *stmt);
// The columns' names as Qt's driver gives them (double quotes dropped), and their tables' names
// (empty for an expression).
QStringList columnNames(sqlite3_stmt *stmt);
QString columnTable(sqlite3_stmt *stmt, int column);
// How many times SQLite prepared the statement again after a change of the schema: its columns
// may have changed with it.
int reprepared(sqlite3_stmt *stmt);
bool isNull(sqlite3_stmt *stmt, int column);
QVariant value(sqlite3_stmt *stmt, int column);

} // namespace NativeSqlite

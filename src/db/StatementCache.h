#pragma once
// Prepared statements kept per connection, so that a statement the counter runs again and again
// (the lines of a bill, the tags of the board, the inserts of a settlement) is parsed and planned
// once. A statement is taken out while a cursor or an execution uses it and given back
// afterwards, so two cursors over the same text never share one.
//
// On SQLite the statements are SQLite's own (NativeSqlite); on the servers, and where SQLite's
// own interface may not be used, they are Qt's queries.

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace StatementCache {

// A statement prepared on an SQLite connection's own handle. It is finalized when its last holder
// lets go of it, or earlier, when its connection is forgotten: stmt is null from then on, and
// whoever still holds it reads no further row.
struct Native
{
    Native(sqlite3_stmt *s, size_t h) : stmt(s), hash(h) {}
    ~Native();
    Native(const Native &) = delete;
    Native &operator=(const Native &) = delete;

    sqlite3_stmt *stmt;
    size_t hash; // of its text, the cache's key
    // The texts bound, in SQLite's form, kept until the statement is reset: SQLite reads them
    // where they are instead of copying them.
    std::vector<QByteArray> held;
    // The result's column names, read once per preparation (NativeSqlite::reprepared()), and
    // whether two of them differ only in the case of letters.
    QStringList names;
    int namesOf = -1;
    bool namesAlike = false;
};

struct Taken
{
    std::shared_ptr<Native> native; // set on SQLite's own interface
    std::optional<QSqlQuery> query; // otherwise
    bool prepared = false;          // false when preparing failed: error says why
    QString error;
    quint64 generation = 0; // handed back to give()
};

// A prepared statement for that text on that connection: a cached one, or a new one prepared now.
Taken take(const QSqlDatabase &db, const QString &sql);
// Gives a statement back once its rows are read or abandoned; it is reset first, so it holds no
// read lock while it waits. A Qt query that failed, or a statement taken before the connection
// was forgotten, is dropped instead.
void give(const QSqlDatabase &db, const QString &sql, QSqlQuery query, quint64 generation);
void give(const QSqlDatabase &db, const QString &sql, std::shared_ptr<Native> native, quint64 generation);
// Forgets every statement of that connection, SQLite's own ones finalized at once, also those a
// cursor still holds: before the connection closes (Qt cannot close a handle that has statements
// left, and the file would stay open), when the tables changed, and when the server went away (a
// server forgets its prepared statements with the session).
void forget(const QString &connectionName);
// How many statements of that connection are waiting for reuse (for tests).
int cachedCount(const QString &connectionName);

} // namespace StatementCache

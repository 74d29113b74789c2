#include "StatementCache.h"

#include "NativeSqlite.h"

#include <QMutex>
#include <QMutexLocker>
#include <QHashFunctions>
#include <QSqlError>
#include <list>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Enough for every statement of a screen and of a settlement; the least recently used goes.
constexpr int Capacity = 64;

struct Entry
{
    size_t hash; // compared first: the texts of one connection often share a long beginning
    QString sql;
    std::shared_ptr<StatementCache::Native> native;
    std::optional<QSqlQuery> query;
};

struct Connection
{
    quint64 generation = 0;   // counts forget(): a statement taken before it is not given back
    sqlite3 *handle = nullptr; // the SQLite handle the entries were prepared on
    std::list<Entry> entries; // most recently given first
    // SQLite's own statements taken out and not given back yet, for forget() to finalize.
    std::vector<std::weak_ptr<StatementCache::Native>> out;

    void takenOut(const std::shared_ptr<StatementCache::Native> &native)
    {
        if (out.size() >= 32)
            std::erase_if(out, [](const auto &w) { return w.expired(); });
        out.push_back(native);
    }
    void givenBack(const std::shared_ptr<StatementCache::Native> &native)
    {
        std::erase_if(out, [&native](const auto &w) { return !w.owner_before(native) && !native.owner_before(w); });
    }
};

// Keyed by the Qt connection name: every copy of a Database over one connection shares it.
// Connections live on different threads in tests; each is only used by its own.
QMutex mutex;
std::map<QString, Connection> connections;

} // namespace

namespace StatementCache {

Native::~Native()
{
    NativeSqlite::finalize(stmt);
}

Taken take(const QSqlDatabase &db, const QString &sql)
{
    Taken t;
    sqlite3 *const handle = NativeSqlite::handleOf(db);
    size_t hash = 0;
    std::list<Entry> stale; // let go of outside the lock
    {
        QMutexLocker lock(&mutex);
        Connection &c = connections[db.connectionName()];
        if (c.handle != handle) {
            // The connection was opened again since its statements were prepared.
            stale.swap(c.entries);
            c.out.clear();
            ++c.generation;
            c.handle = handle;
        }
        t.generation = c.generation;
        const auto takeOut = [&](std::list<Entry>::iterator it) {
            t.native = std::move(it->native);
            t.query = std::move(it->query);
            t.prepared = true;
            c.entries.erase(it);
            if (t.native)
                c.takenOut(t.native);
        };
        // A text built once (Statement::shaped) is the very text the entry kept: found without
        // reading it.
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->sql.constData() == sql.constData() && it->sql.size() == sql.size()) {
                takeOut(it);
                return t;
            }
        }
        hash = qHash(sql);
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->hash == hash && it->sql == sql) {
                takeOut(it);
                return t;
            }
        }
    }
    if (handle) {
        if (sqlite3_stmt *stmt = NativeSqlite::prepare(handle, sql, &t.error)) {
            t.native = std::make_shared<Native>(stmt, hash);
            t.prepared = true;
            QMutexLocker lock(&mutex);
            Connection &c = connections[db.connectionName()];
            if (c.generation == t.generation)
                c.takenOut(t.native);
        }
        return t;
    }
    t.query.emplace(db);
    t.query->setForwardOnly(true);
    t.prepared = t.query->prepare(sql);
    if (!t.prepared)
        t.error = t.query->lastError().text();
    return t;
}

void give(const QSqlDatabase &db, const QString &sql, QSqlQuery query, quint64 generation)
{
    if (!db.isOpen() || query.lastError().isValid())
        return;
    query.finish();
    QMutexLocker lock(&mutex);
    auto found = connections.find(db.connectionName());
    if (found == connections.end() || found->second.generation != generation)
        return;
    Connection &c = found->second;
    c.entries.push_front(Entry{qHash(sql), sql, nullptr, std::move(query)});
    while (c.entries.size() > Capacity)
        c.entries.pop_back();
}

void give(const QSqlDatabase &db, const QString &sql, std::shared_ptr<Native> native, quint64 generation)
{
    if (!native || !native->stmt)
        return; // finalized when its connection was forgotten
    NativeSqlite::reset(native->stmt);
    native->held.clear();
    std::list<Entry> evicted; // finalized after the lock is released
    QMutexLocker lock(&mutex);
    auto found = connections.find(db.connectionName());
    if (found == connections.end() || found->second.generation != generation)
        return;
    Connection &c = found->second;
    c.givenBack(native);
    const size_t hash = native->hash;
    c.entries.push_front(Entry{hash, sql, std::move(native), std::nullopt});
    if (c.entries.size() > Capacity)
        evicted.splice(evicted.end(), c.entries, std::next(c.entries.begin(), Capacity), c.entries.end());
}

void forget(const QString &connectionName)
{
    Connection dropped;
    {
        QMutexLocker lock(&mutex);
        auto found = connections.find(connectionName);
        if (found == connections.end())
            return;
        dropped.entries.swap(found->second.entries);
        dropped.out.swap(found->second.out);
        ++found->second.generation;
        found->second.handle = nullptr;
    }
    // Outside the lock: a server statement is deallocated on the way. SQLite's own statements a
    // cursor still holds are finalized now, not when the cursor goes: the handle is about to close.
    for (const std::weak_ptr<Native> &taken : dropped.out) {
        if (const std::shared_ptr<Native> native = taken.lock()) {
            NativeSqlite::finalize(native->stmt);
            native->stmt = nullptr;
        }
    }
}

int cachedCount(const QString &connectionName)
{
    QMutexLocker lock(&mutex);
    const auto found = connections.find(connectionName);
    return found == connections.end() ? 0 : int(found->second.entries.size());
}

} // namespace StatementCache

/*
 * Runs one select on a pool thread, over a cloned connection, and hands back its first row through
 * a State shared by the caller's object and the worker. The constructor gives the clone a name of
 * its own, starts the worker and returns at once. The worker fills row or failure, drops its
 * connection, then sets done and wakes waiters under the mutex. waitFor waits for that end with a
 * bound, and row() blocks until it and rethrows the worker's failure. The worker holds its own
 * reference to State, so the object may be destroyed while the read still runs.
 */
#include "AsideRead.h"

#include "db/DbError.h"
#include "db/StatementCache.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

using namespace Qt::StringLiterals;

struct AsideRead::State
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    QVariantList row;
    std::exception_ptr failure;
};

AsideRead::AsideRead(const Database &db, const Statement &statement) : m_state(std::make_shared<State>())
{
    // The counter is process-wide and atomic, so the first read opens "aside-read-0", the next
    // "aside-read-1", and no two reads share a name.
    static QAtomicInteger<quint64> reads;
    const QString name = u"aside-read-%1"_s.arg(reads.fetchAndAddRelaxed(1));
    // The worker holds no handle of the shared connection, only its name.
    QThreadPool::globalInstance()->start([state = m_state, existing = db.connectionName(), kind = db.kind(),
                                          statement, name] {
        QVariantList row;
        std::exception_ptr failure;
        try {
            // No handle of this connection outlives the try block, so the connection is no longer
            // in use when removeDatabase drops it below.
            const Database own = Database::openLike(existing, kind, name);
            Cursor cursor = own.query(statement);
            if (cursor.next()) {
                const int columns = cursor.record().count();
                for (int i = 0; i < columns; ++i)
                    row.append(cursor.raw(i));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Closed without the checkpoint the shared connection asks for: a reader has nothing to
        // move into the file, and should not hold up a counter's writing with it.
        StatementCache::forget(name);
        QSqlDatabase::removeDatabase(name);
        // Row, failure and done change together under the mutex, so a waiter that sees done also
        // sees the result.
        const std::lock_guard lock(state->mutex);
        state->row = std::move(row);
        state->failure = failure;
        state->done = true;
        state->ended.notify_all();
    });
}

bool AsideRead::waitFor(int milliseconds) const
{
    std::unique_lock lock(m_state->mutex);
    // The predicate covers a worker that ended before the wait began; with zero milliseconds this
    // only reports done.
    return m_state->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_state->done; });
}

QVariantList AsideRead::row() const
{
    std::unique_lock lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->done; });
    if (m_state->failure)
        std::rethrow_exception(m_state->failure);
    return m_state->row;
}

#include "Transaction.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The transactions open per connection (by its Qt name): how deep, and whether a joined one was
// left without commit. A connection serves one thread; the map is shared by all.
struct Open
{
    int depth = 0;
    bool doomed = false;
};
QMutex openMutex;
std::map<QString, Open> openTransactions;

// Counts this transaction in; true when one was already open on the connection.
bool enter(const QString &connection)
{
    const QMutexLocker lock(&openMutex);
    Open &o = openTransactions[connection];
    return o.depth++ > 0;
}

// Counts it out; returns whether a joined transaction doomed the outer one.
bool leave(const QString &connection, bool doom)
{
    const QMutexLocker lock(&openMutex);
    Open &o = openTransactions[connection];
    o.doomed = o.doomed || doom;
    const bool doomed = o.doomed;
    if (--o.depth <= 0)
        openTransactions.erase(connection);
    return doomed;
}

// SQLite takes the write lock at the start, so a second counter waits for it
// (busy time-out) instead of failing half way when it tries to write. The three statements are
// prepared once, kept with the connection's other statements.
void runSqlite(const Database &db, const QString &sql)
{
    try {
        db.execute(Statement(sql));
    } catch (const DbError &e) {
        throw DbError::failure(u"数据库事务失败"_s, e.driverText(), sql);
    }
}

} // namespace

Transaction::Transaction(const Database &db) : m_db(db)
{
    if (enter(m_db.connectionName())) {
        m_joined = true;
        m_active = true;
        return;
    }
    try {
        m_db.reopenIfLost();
        begin();
    } catch (...) {
        leave(m_db.connectionName(), false);
        throw;
    }
    m_active = true;
}

void Transaction::begin()
{
    if (m_db.kind() == DbKind::Sqlite) {
        runSqlite(m_db, u"begin immediate"_s);
    } else {
        QSqlDatabase h = m_db.handle();
        if (!h.transaction())
            m_db.fail(u"数据库事务失败"_s, h.lastError().text(), u"begin"_s);
    }
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

void Transaction::commit()
{
    m_active = false;
    if (m_joined) {
        leave(m_db.connectionName(), false);
        return;
    }
    if (leave(m_db.connectionName(), false)) {
        rollbackOuter();
        throw DbError(u"数据库事务失败"_s, u"事务中的一步没有完成,全部改动已撤销"_s);
    }
    if (m_db.kind() == DbKind::Sqlite) {
        try {
            runSqlite(m_db, u"commit"_s);
        } catch (...) {
            rollbackOuter();
            throw;
        }
        return;
    }
    QSqlDatabase h = m_db.handle();
    if (!h.commit()) {
        const QString err = h.lastError().text();
        h.rollback();
        m_db.fail(u"数据库事务失败"_s, err, u"commit"_s);
    }
}

void Transaction::rollback() noexcept
{
    m_active = false;
    const bool joined = m_joined;
    leave(m_db.connectionName(), joined); // a joined one dooms the outer transaction
    if (!joined)
        rollbackOuter();
}

void Transaction::rollbackOuter() noexcept
{
    if (!m_db.isOpen()) // a connection closed or lost meanwhile took its transaction with it
        return;
    if (m_db.kind() == DbKind::Sqlite) {
        try {
            m_db.execute(Statement(u"rollback"_s));
        } catch (...) { // nothing to undo: the failure that ended the transaction rolled it back
        }
    } else {
        m_db.handle().rollback();
    }
}

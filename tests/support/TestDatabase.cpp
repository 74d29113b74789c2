#include "TestDatabase.h"

#include "data/DeliveredDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QString serverSpec()
{
    return qEnvironmentVariable("VESK_TEST_PG");
}

int counter = 0;

QString withCatalog(const QString &connectionString, const QString &catalog)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    return ConnectionString::compose({{u"Provider"_s, u"PostgreSQL"_s},
                                      {u"Data Source"_s, cs.value(u"Data Source"_s)},
                                      {u"User ID"_s, cs.value(u"User ID"_s)},
                                      {u"Password"_s, cs.value(u"Password"_s)},
                                      {u"Initial Catalog"_s, catalog}});
}

void runOnMaintenance(const QString &sql)
{
    const QString name = u"vesk-test-maintenance"_s;
    {
        const Database m = Database::open(serverSpec(), QString(), name);
        QSqlQuery q(m.handle());
        if (!q.exec(sql))
            qWarning("maintenance statement failed: %s", qPrintable(sql));
    }
    Database::remove(name);
}

// The delivered database is made once in a test process, the first time a test asks for one of
// its kind, and every test gets a copy of it: a file copy on SQLite, a database made with the
// template on PostgreSQL. Making it (tables, indexes, rows, the operator's password hash) costs
// far more than copying it.
struct Templates
{
    QTemporaryDir dir;
    QString sqliteFile;     // made when first asked for
    QString serverDatabase; // made when first asked for, dropped when the process ends

    QString sqlite()
    {
        if (sqliteFile.isEmpty()) {
            // Closed at once: the file is whole, with no write-ahead log beside it.
            DeliveredDatabase::createAt(u"delivered.mdb"_s, dir.path());
            sqliteFile = dir.filePath(u"delivered.mdb"_s);
        }
        return sqliteFile;
    }

    QString server()
    {
        if (serverDatabase.isEmpty()) {
            const QString name = u"vesk_test_template_%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
            runOnMaintenance(u"create database "_s + name);
            // createAt closes its connection: a template is copied only while nobody is connected to it.
            DeliveredDatabase::createAt(withCatalog(serverSpec(), name), QString());
            serverDatabase = name;
            qAddPostRoutine([] { templates().dropServer(); });
        }
        return serverDatabase;
    }

    void dropServer()
    {
        if (!serverDatabase.isEmpty())
            runOnMaintenance(u"drop database if exists "_s + serverDatabase + u" with (force)"_s);
        serverDatabase.clear();
    }

    static Templates &templates()
    {
        static Templates t;
        return t;
    }
};

} // namespace

QStringList TestDatabase::availableKinds()
{
    QStringList kinds{u"sqlite"_s};
    if (!serverSpec().isEmpty())
        kinds.append(u"postgresql"_s);
    return kinds;
}

void TestDatabase::addKindRows()
{
    QTest::addColumn<QString>("kind");
    for (const QString &k : availableKinds())
        QTest::newRow(k.toUtf8().constData()) << k;
}

TestDatabase::TestDatabase(const QString &kind, Content content) : m_kind(kind)
{
    m_connectionName = u"vesk-test-%1-%2"_s.arg(kind).arg(++counter);
    const bool delivered = content == Content::Delivered;
    if (kind == u"sqlite"_s) {
        const QString path = m_dir.filePath(u"data.mdb"_s);
        if (delivered) {
            if (!QFile::copy(Templates::templates().sqlite(), path))
                qFatal("cannot copy the delivered database to %s", qPrintable(path));
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.close();
        }
        m_connectionString = u"Provider=SQLite;Data Source=data.mdb"_s;
    } else {
        m_serverDatabase = u"vesk_test_%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        runOnMaintenance(u"create database "_s + m_serverDatabase
                         + (delivered ? u" template "_s + Templates::templates().server() : QString()));
        m_connectionString = withCatalog(serverSpec(), m_serverDatabase);
    }
    m_db = Database::open(m_connectionString, m_dir.path(), m_connectionName);
}

TestDatabase::~TestDatabase()
{
    m_db = Database();
    Database::remove(m_connectionName);
    for (const QString &other : std::as_const(m_others))
        Database::remove(other);
    if (!m_serverDatabase.isEmpty())
        runOnMaintenance(u"drop database if exists "_s + m_serverDatabase + u" with (force)"_s);
}

void TestDatabase::goAway() const
{
    m_db.close();
    QSqlDatabase handle = m_db.handle();
    const QString nowhere = u"/nonexistent-vesk-outage"_s;
    if (m_db.kind() == DbKind::Sqlite) {
        m_awayFrom = handle.databaseName();
        handle.setDatabaseName(nowhere + u"/data.mdb"_s);
    } else {
        m_awayFrom = handle.hostName();
        handle.setHostName(nowhere);
    }
}

void TestDatabase::comeBack() const
{
    QSqlDatabase handle = m_db.handle();
    if (m_db.kind() == DbKind::Sqlite)
        handle.setDatabaseName(m_awayFrom);
    else
        handle.setHostName(m_awayFrom);
}

Database TestDatabase::openAnother(const QString &connectionName) const
{
    m_others.append(connectionName);
    return Database::open(m_connectionString, m_dir.path(), connectionName);
}

OtherConnectionsHeld::OtherConnectionsHeld(const Database &db, const QString &table) : m_db(db)
{
    QSqlQuery q(db.handle());
    if (db.kind() == DbKind::Sqlite) {
        // Taken by the next write transaction and kept until the mode is normal again and the
        // file read: the whole file, whatever the table.
        Q_UNUSED(table);
        QVERIFY(q.exec(u"pragma locking_mode=exclusive"_s));
        QVERIFY(q.exec(u"begin immediate"_s));
        QVERIFY(q.exec(u"commit"_s));
    } else {
        QVERIFY(q.exec(u"begin"_s));
        QVERIFY(q.exec(u"lock table "_s + table + u" in access exclusive mode"_s));
    }
    m_held = true;
}

void OtherConnectionsHeld::release()
{
    if (!m_held)
        return;
    m_held = false;
    QSqlQuery q(m_db.handle());
    if (m_db.kind() == DbKind::Sqlite) {
        QVERIFY(q.exec(u"pragma locking_mode=normal"_s));
        QVERIFY(q.exec(u"select count(*) from sqlite_master"_s));
    } else {
        QVERIFY(q.exec(u"commit"_s));
    }
}

// Start-up: which settings are read from system.ini, which connection string is chosen,
// and the failed-open message.
#include "app/SharedConnection.h"
#include "session/Startup.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The path is returned even if the write fails, so readSettings then sees a missing file.
QString writeIni(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = Startup::systemIniPath(dir.path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void settingsChooseTheConnectionString_data();
    void settingsChooseTheConnectionString();
    void missingFileReadsZeroEverywhere();
    void failedOpenTellsTheOperator();
    void missingDatabaseFileIsNotCreated();
    void opensTheDeliveredFileRelativeToTheProgram();
    void foreignDatabaseGoesBackToTheSettings();
    void firstStartGetsTheDeliveredSettings();
};

void TestStartup::settingsChooseTheConnectionString_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("connection");
    // abc=a takes csaccess and abc=s takes cs. The other key is ignored in each case.
    QTest::newRow("local file") << QByteArray("[part1]\nabc=a\ncsaccess=Provider=SQLite;Data Source=data.mdb\ncs=X\n")
                                << u"a"_s << u"Provider=SQLite;Data Source=data.mdb"_s;
    QTest::newRow("server") << QByteArray("[part1]\nabc=s\ncsaccess=L\ncs=Provider=SQLOLEDB.1;Data Source=srv\n")
                            << u"s"_s << u"Provider=SQLOLEDB.1;Data Source=srv"_s;
    // A missing cs reads as "0", the same default that every absent key gets.
    QTest::newRow("server without cs") << QByteArray("[part1]\nabc=s\ncsaccess=L\n") << u"s"_s << u"0"_s;
    // Only a lower-case "a" or "s" names a place. With "S" there is no place and the connection
    // string comes from csaccess.
    QTest::newRow("upper-case S is not a server") << QByteArray("[part1]\nabc=S\ncsaccess=L\ncs=R\n") << u"S"_s
                                                  << u"L"_s;
    // Section and key names are matched regardless of case.
    QTest::newRow("upper-case keys") << QByteArray("[PART1]\nABC=s\nCS=R\n") << u"s"_s << u"R"_s;
}

void TestStartup::settingsChooseTheConnectionString()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, kind);
    QFETCH(QString, connection);
    QTemporaryDir dir;
    const StartupSettings s = Startup::readSettings(IniFile(writeIni(dir, ini)));
    QCOMPARE(s.place, Startup::placeOf(kind));
    // Exactly the kinds "a" and "s" yield a place.
    QCOMPARE(s.place.has_value(), kind == u"a"_s || kind == u"s"_s);
    QCOMPARE(s.connectionString, connection);
}

void TestStartup::missingFileReadsZeroEverywhere()
{
    QTemporaryDir dir;
    const StartupSettings s = Startup::readSettings(IniFile(Startup::systemIniPath(dir.path())));
    for (const QString &v : {s.softname, s.memo, s.tel, s.web, s.company, s.connectionString})
        QCOMPARE(v, u"0"_s);
    QVERIFY(!s.place.has_value()); // "0" names no place
}

void TestStartup::failedOpenTellsTheOperator()
{
    QTemporaryDir dir;
    const StartupSettings s = Startup::readSettings(IniFile(writeIni(dir, "[part1]\nabc=s\n")));
    ScriptedPrompt prompt;
    // With abc=s and no cs, the connection string is "0", the open fails, and the operator sees
    // one message.
    QVERIFY(!openSharedConnection(s, dir.path(), prompt).has_value());
    QCOMPARE(prompt.shown, QStringList{u"数据库连接失败,请选择数据库."_s});
}

void TestStartup::missingDatabaseFileIsNotCreated()
{
    QTemporaryDir dir;
    const StartupSettings s = Startup::readSettings(
        IniFile(writeIni(dir, "[part1]\nabc=a\ncsaccess=Provider=SQLite;Data Source=data.mdb\n")));
    ScriptedPrompt prompt;
    QVERIFY(!openSharedConnection(s, dir.path(), prompt).has_value());
    QCOMPARE(prompt.shown.size(), 1);
    // Opening must not create the file that the connection string names.
    QVERIFY(!QFile::exists(dir.filePath(u"data.mdb"_s)));
}

void TestStartup::opensTheDeliveredFileRelativeToTheProgram()
{
    // the test database lives in its own folder as data.mdb, like the delivered one;
    // an old-style connection string naming the file opens it too
    TestDatabase t(u"sqlite"_s);
    StartupSettings settings;
    settings.place = DatabasePlace::LocalFile;
    // Only the Data Source is used. It resolves against the base directory, where the test
    // database is stored as data.mdb.
    settings.connectionString = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;"
                                u"Persist Security Info=False;Jet OLEDB:Database Password=x"_s;
    ScriptedPrompt prompt;
    const std::optional<Database> db = openSharedConnection(settings, t.baseDir(), prompt);
    QVERIFY(db.has_value());
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(db->scalar(Statement(u"select count(*) from 管理员"_s)).toLongLong(), 1);
    // Drops the named connection that the open registered, so it does not outlive this test.
    Database::remove(db->connectionName());
}

// A file that opens but is not this program's database is refused at start, naming what it
// lacks, so the operator is taken to the database settings instead of a login that cannot work.
void TestStartup::foreignDatabaseGoesBackToTheSettings()
{
    TestDatabase empty(u"sqlite"_s, TestDatabase::Content::Empty);
    // The database has 会员管理 but without its columns, so the refusal message must name it among
    // missing columns, not missing tables.
    empty.db().execute(Statement(u"create table 会员管理 (id integer)"_s));
    StartupSettings settings;
    settings.place = DatabasePlace::LocalFile;
    settings.connectionString = empty.connectionString();
    ScriptedPrompt prompt;
    QVERIFY(!openSharedConnection(settings, empty.baseDir(), prompt).has_value());
    QCOMPARE(prompt.shown.size(), 1);
    const QStringList lines = prompt.last().split(u'\n');
    QVERIFY(lines.first().contains(u"不是本系统的数据库"_s));
    QVERIFY(lines.at(1).startsWith(u"缺少数据表: 手牌管理"_s));
    QVERIFY(!lines.at(1).contains(u"会员管理"_s)); // what it has is not named missing
    QVERIFY(lines.at(2).startsWith(u"缺少列: 会员管理(会员卡号"_s)); // but what that lacks is
    // A refused open leaves no shared connection registered.
    QVERIFY(!QSqlDatabase::contains(QString::fromLatin1(Startup::SharedConnection)));

    // Every table, but one without a column the counter writes: refused before the first action.
    TestDatabase hollow(u"sqlite"_s);
    hollow.db().execute(Statement(u"drop index ix_t12_4"_s));
    hollow.db().execute(Statement(u"alter table 会员管理 drop column 卡内金额"_s));
    settings.connectionString = hollow.connectionString();
    prompt.shown.clear();
    QVERIFY(!openSharedConnection(settings, hollow.baseDir(), prompt).has_value());
    // The message is the exact refusal text followed by the one missing column.
    QCOMPARE(prompt.shown, QStringList{u"所选的数据库不是本系统的数据库,请选择数据库.\n缺少列: 会员管理(卡内金额)"_s});
}

void TestStartup::firstStartGetsTheDeliveredSettings()
{
    QTemporaryDir dir;
    // Returns true only when it wrote the file, here because the folder is empty.
    QVERIFY(Startup::deliverSystemIniIfMissing(dir.path()));
    const StartupSettings s = Startup::readSettings(IniFile(Startup::systemIniPath(dir.path())));
    QCOMPARE(s.place, DatabasePlace::LocalFile);
    QVERIFY(s.connectionString.contains(u"data.mdb"_s));
    QVERIFY(s.softname != u"0"_s); // the login window has its caption
    // a venue's own file is never replaced
    IniFile(Startup::systemIniPath(dir.path())).write(u"KT270"_s, u"softname"_s, u"清水湾"_s);
    // The file now exists, so nothing is written and the venue's softname survives.
    QVERIFY(!Startup::deliverSystemIniIfMissing(dir.path()));
    QCOMPARE(Startup::readSettings(IniFile(Startup::systemIniPath(dir.path()))).softname, u"清水湾"_s);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

// The database settings: how the tested connection string is made and shown, what is stored in
// system.ini and in which order, and when the settings screen lets the operator save.
#include "data/DataSettings.h"
#include "data/SetDataUt.h"
#include "db/ConnectionString.h"
#include "session/Startup.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Registering both enums as metatypes is what lets QTest::addColumn and QFETCH carry ServerKind
// and DatabasePlace values in data rows.
Q_DECLARE_METATYPE(ServerKind)
Q_DECLARE_METATYPE(DatabasePlace)

namespace {

// The screen shows this notice after a successful save and also whenever it is left without
// saving, so several tests compare the last ScriptedPrompt entry against it.
const QString Restart = u"软件重启后生效!"_s;
// A [part1] section with the startup code abc=a and a local-file csaccess string;
// successfulTestStoresTheChangedBoxes checks that csaccess is still this value after a server
// save.
const QByteArray DefaultIni = "[part1]\nabc=a\ncsaccess=Provider=SQLite;Data Source=data.mdb\n";

// A PostgreSQL socket folder that does not exist: the test fails at once.
const ServerLogin Unreachable{u"/nonexistent/vesk-socket"_s, u"vesk"_s, u"postgres"_s, u"s3cret-pw"_s};

// The server VESK_TEST_PG names, as the four boxes would hold it.
std::optional<ServerLogin> reachable()
{
    // When VESK_TEST_PG is unset or its provider is not recognised, kind() is empty and the tests
    // that need a live server skip.
    const ConnectionString cs = ConnectionString::parse(qEnvironmentVariable("VESK_TEST_PG"));
    if (!cs.kind())
        return std::nullopt;
    // The fields are filled in server, database, user, password order, the same order compose and
    // the four boxes use.
    return ServerLogin{cs.value(u"Data Source"_s), cs.value(u"Initial Catalog"_s), cs.value(u"User ID"_s),
                       cs.value(u"Password"_s)};
}

// A system.ini in a temporary folder and a settings screen over it.
struct Fixture
{
    // kind is the startup code that Startup::placeOf turns into a DatabasePlace; with the default
    // "0", neither radio button is chosen when the screen is shown. The file is written before the
    // screen is built, so the screen never sees a missing system.ini unless a test removes it.
    explicit Fixture(const QString &kind = u"0"_s, const QByteArray &content = DefaultIni)
        : path(dir.filePath(u"system.ini"_s)), ini(path)
    {
        QFile f(path);
        // If the file cannot be opened, nothing is written and the test runs against an absent or
        // empty system.ini.
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        screen = std::make_unique<TSetDataFm>(ini, Startup::placeOf(kind), prompt);
    }

    // Every accessor below finds its widget by object name under the screen, so renaming a widget
    // in the form breaks these lookups.
    template<typename T> T *child(const QString &name) const { return Fixtures::childNamed<T>(screen.get(), name); }
    QRadioButton *local() const { return child<QRadioButton>(u"localRadio"_s); }
    QRadioButton *server() const { return child<QRadioButton>(u"serverRadio"_s); }
    bool groupEnabled() const { return child<QGroupBox>(u"serverGroup"_s)->isEnabled(); }
    // The save button's enabled state is also what decides whether click(u"saveButton"_s) does
    // anything, because a disabled button ignores the simulated mouse click.
    bool saveEnabled() const { return child<QPushButton>(u"saveButton"_s)->isEnabled(); }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(name); }
    // The server kind is chosen by its display text, so the combo must list an entry spelled
    // exactly "SQL Server".
    void chooseSqlServer() const { child<QComboBox>(u"serverKindCombo"_s)->setCurrentText(u"SQL Server"_s); }

    // Returned in server, database, user, password order so it compares directly with loginKeys()
    // and ServerLogin values.
    QStringList boxes() const
    {
        return {edit(u"serverEdit"_s)->text(), edit(u"databaseEdit"_s)->text(), edit(u"userEdit"_s)->text(),
                edit(u"passwordEdit"_s)->text()};
    }
    // Overwrites all four boxes in the same order that boxes() reads them.
    void type(const ServerLogin &login) const
    {
        edit(u"serverEdit"_s)->setText(login.server);
        edit(u"databaseEdit"_s)->setText(login.database);
        edit(u"userEdit"_s)->setText(login.user);
        edit(u"passwordEdit"_s)->setText(login.password);
    }
    // Goes through a real mouse click rather than calling the slot, so enablement rules are
    // exercised too.
    void click(const QString &button) const { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // The "<missing>" default keeps an absent key distinct from a key stored as "0" or as an empty
    // value.
    QString key(const QString &name) const { return ini.read(u"part1"_s, name, u"<missing>"_s); }
    QStringList loginKeys() const
    {
        return {key(u"ServerName"_s), key(u"DataBaseName"_s), key(u"UserName"_s), key(u"PassWord"_s)};
    }

    // dir is declared before path because path's initializer reads it; screen is declared last so
    // it is destroyed before the prompt, ini and folder it was built from.
    QTemporaryDir dir;
    QString path;
    IniFile ini;
    ScriptedPrompt prompt;
    std::unique_ptr<TSetDataFm> screen;
};

} // namespace

// The first group tests DataSettings directly: composing, masking, kind keys, save order and the
// test connection. The second drives the TSetDataFm screen through its widgets.
class TestSetData : public QObject
{
    Q_OBJECT
private slots:
    // the rules
    void composeKeepsTheTypedValues_data();
    void composeKeepsTheTypedValues();
    void composedValuesReadBack();
    void shownStringHidesThePassword_data();
    void shownStringHidesThePassword();
    void serverKindKeys_data();
    void serverKindKeys();
    void saveWritesTheKeysInOrder_data();
    void saveWritesTheKeysInOrder();
    void testConnectionFollowsTheLastTest();
    // the screen
    void showSelectsTheStartupKind_data();
    void showSelectsTheStartupKind();
    void radioButtonsSetWhatCanBePressed();
    void boxesAreReadOnEveryShow();
    void serverCannotBeSavedBeforeASuccessfulTest();
    void successfulTestStoresTheChangedBoxes();
    void failedTestAfterASuccessKeepsSave();
    void localFileWithoutTestStoresTheInitialString();
    void blanksReachTheTestButNotTheKeys();
    void leavingWritesNothing_data();
    void leavingWritesNothing();
    void unwritableFileKeepsTheScreenOpen();
};

// Each expected string shows the key order compose uses: Provider, Password, Persist Security Info
// (SQL Server only), User ID, Initial Catalog, Data Source, each followed by ';'. The "blanks
// kept" row shows that compose does not trim the boxes.
void TestSetData::composeKeepsTheTypedValues_data()
{
    QTest::addColumn<ServerKind>("kind");
    QTest::addColumn<QStringList>("boxes"); // server, database, user, password
    QTest::addColumn<QString>("expected");
    QTest::newRow("sql server") << ServerKind::SqlServer << QStringList{u"srv"_s, u"book"_s, u"sa"_s, u"pw"_s}
                                << u"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
                                   u"Initial Catalog=book;Data Source=srv;"_s;
    QTest::newRow("postgresql")
        << ServerKind::PostgreSql << QStringList{u"db:5433"_s, u"vesk"_s, u"u"_s, u"p"_s}
        << u"Provider=PostgreSQL;Password=p;User ID=u;Initial Catalog=vesk;Data Source=db:5433;"_s;
    QTest::newRow("blanks kept")
        << ServerKind::SqlServer << QStringList{u" srv "_s, u"bk "_s, u" sa"_s, u" p "_s}
        << u"Provider=SQLOLEDB.1;Password= p ;Persist Security Info=True;User ID= sa;Initial Catalog=bk ;"
           u"Data Source= srv ;"_s;
}

void TestSetData::composeKeepsTheTypedValues()
{
    QFETCH(ServerKind, kind);
    QFETCH(QStringList, boxes);
    QFETCH(QString, expected);
    // The four box values are turned into a ServerLogin in server, database, user, password order.
    QCOMPARE(DataSettings::compose(kind, {boxes[0], boxes[1], boxes[2], boxes[3]}), expected);
}

// Each value contains a ';' or quotes, so compose must escape them in a way that
// ConnectionString::parse undoes, for both server kinds.
void TestSetData::composedValuesReadBack()
{
    // Values that would break the "Key=Value;" form must still reach the server whole.
    const ServerLogin odd{u"a;b"_s, u"\"db\""_s, u"'u;1'"_s, u"it's;\"x"_s};
    for (ServerKind kind : {ServerKind::SqlServer, ServerKind::PostgreSql}) {
        const ConnectionString cs = ConnectionString::parse(DataSettings::compose(kind, odd));
        // The provider written by compose must parse back to the matching DbKind.
        QCOMPARE(cs.kind(), kind == ServerKind::SqlServer ? DbKind::SqlServer : DbKind::PostgreSql);
        QCOMPARE(cs.value(u"Data Source"_s), odd.server);
        QCOMPARE(cs.value(u"Initial Catalog"_s), odd.database);
        QCOMPARE(cs.value(u"User ID"_s), odd.user);
        QCOMPARE(cs.value(u"Password"_s), odd.password);
    }
}

// The rows include a password with ';' and one with inner and outer blanks, so masking cannot
// depend on the raw value staying whole.
void TestSetData::shownStringHidesThePassword_data()
{
    QTest::addColumn<ServerKind>("kind");
    QTest::addColumn<QString>("password");
    QTest::newRow("sql server") << ServerKind::SqlServer << u"s3cret"_s;
    QTest::newRow("postgresql") << ServerKind::PostgreSql << u"s3cret"_s;
    QTest::newRow("with semicolon") << ServerKind::SqlServer << u"se;cret"_s;
    QTest::newRow("with blanks") << ServerKind::PostgreSql << u" s3 cret "_s;
}

void TestSetData::shownStringHidesThePassword()
{
    QFETCH(ServerKind, kind);
    QFETCH(QString, password);
    const QString shown = DataSettings::shownConnectionString(kind, {u"srv"_s, u"book"_s, u"sa"_s, password});
    // The check uses the trimmed password: for " s3 cret " it looks for "s3 cret" in the shown
    // string.
    QVERIFY2(!shown.contains(password.trimmed()), qPrintable(shown));
    // Everything but the password is what is tested.
    QCOMPARE(shown, DataSettings::compose(kind, {u"srv"_s, u"book"_s, u"sa"_s, u"***"_s}));
}

// The last two rows show that reading is tolerant: a leading blank and lower case still give
// SqlServer, and an unrecognised value such as "0" falls back to PostgreSql.
void TestSetData::serverKindKeys_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<ServerKind>("kind");
    QTest::newRow("PostgreSQL") << u"PostgreSQL"_s << ServerKind::PostgreSql;
    QTest::newRow("SqlServer") << u"SqlServer"_s << ServerKind::SqlServer;
    QTest::newRow("edited by hand") << u" sqlserver"_s << ServerKind::SqlServer;
    QTest::newRow("missing") << u"0"_s << ServerKind::PostgreSql;
}

void TestSetData::serverKindKeys()
{
    QFETCH(QString, stored);
    QFETCH(ServerKind, kind);
    QCOMPARE(DataSettings::serverKindFromKey(stored), kind);
    // Writing a kind and reading it back must give the same kind.
    QCOMPARE(DataSettings::serverKindFromKey(DataSettings::serverKindKey(kind)), kind);
}

// abc is the startup code save writes for each place: "a" for the local file and "s" for the
// server.
void TestSetData::saveWritesTheKeysInOrder_data()
{
    QTest::addColumn<DatabasePlace>("place");
    QTest::addColumn<ServerKind>("kind");
    QTest::addColumn<QString>("abc");
    QTest::newRow("local file") << DatabasePlace::LocalFile << ServerKind::SqlServer << u"a"_s;
    QTest::newRow("server") << DatabasePlace::Server << ServerKind::PostgreSql << u"s"_s;
}

// save trims every login value, including the tab before "book", keeps the existing csaccess where
// it was and appends its keys in a fixed order. With no test run first, cs is the initial
// connection string, whatever was typed.
void TestSetData::saveWritesTheKeysInOrder()
{
    QFETCH(DatabasePlace, place);
    QFETCH(ServerKind, kind);
    QFETCH(QString, abc);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"system.ini"_s));
    ini.write(u"part1"_s, u"csaccess"_s, u"L"_s);
    DataSettings settings(ini);
    QVERIFY(settings.save(place, {u" srv "_s, u"\tbook"_s, u"sa "_s, u" p w "_s}, kind));
    // New keys go to the end of the section, so the file shows the order they were written in.
    const QStringList expected{u"[part1]"_s, u"csaccess=L"_s, u"abc="_s + abc, u"ServerName=srv"_s,
                               u"DataBaseName=book"_s, u"UserName=sa"_s, u"PassWord=p w"_s,
                               u"ServerKind="_s + DataSettings::serverKindKey(kind),
                               u"cs="_s + DataSettings::initialConnectionString()};
    // SkipEmptyParts drops the empty piece left after the file's final newline.
    QCOMPARE(QString::fromUtf8(Fixtures::bytesOf(ini.path())).split(u'\n', Qt::SkipEmptyParts), expected);
}

void TestSetData::testConnectionFollowsTheLastTest()
{
    // Name under which DataSettings registers its QSqlDatabase test connection.
    const QString name = QString::fromLatin1(DataSettings::TestConnectionName);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"system.ini"_s));
    {
        DataSettings settings(ini);
        // Before any string is set, the test string is a SQL Server one for user sa and catalog
        // book; only the prefix is checked because the Data Source part is not fixed.
        QVERIFY(settings.testConnectionString().startsWith(
            u"Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Initial Catalog=book;"
            u"Data Source="_s));
        const QString failing = DataSettings::compose(ServerKind::PostgreSql, Unreachable);
        settings.setTestConnectionString(failing);
        // A failed open keeps the string it was given, so the screen can still save what was
        // tested.
        QVERIFY(!settings.openTestConnection());
        QCOMPARE(settings.testConnectionString(), failing);

        const std::optional<ServerLogin> server = reachable();
        // QSKIP leaves the test here, so the open, reset and clean-up checks below run only when a
        // live server is named.
        if (!server)
            QSKIP("VESK_TEST_PG names no PostgreSQL server");
        settings.setTestConnectionString(DataSettings::compose(ServerKind::PostgreSql, *server));
        QVERIFY(settings.openTestConnection());
        QVERIFY(QSqlDatabase::database(name, false).isOpen());
        settings.setTestConnectionString(failing);
        // Setting a new string closes the connection opened with the previous one.
        QVERIFY(!settings.isTestConnectionOpen()); // a new string drops the old connection
        QVERIFY(!settings.openTestConnection());
    }
    // Once DataSettings is destroyed, its named connection is removed from QSqlDatabase as well.
    QVERIFY(!QSqlDatabase::contains(name)); // gone with its owner
}

// Startup codes are case-sensitive: only "a" picks the local file and only lower-case "s" picks
// the server; "S" and "0" leave both radio buttons clear.
void TestSetData::showSelectsTheStartupKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("server");
    QTest::newRow("a") << u"a"_s << true << false;
    QTest::newRow("s") << u"s"_s << false << true;
    QTest::newRow("S is not a server") << u"S"_s << false << false;
    QTest::newRow("missing") << u"0"_s << false << false;
}

void TestSetData::showSelectsTheStartupKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, local);
    QFETCH(bool, server);
    Fixture f(kind);
    // Nothing is chosen until the screen is shown.
    QVERIFY(!f.local()->isChecked() && !f.server()->isChecked() && !f.groupEnabled() && !f.saveEnabled());
    f.screen->show();
    QCOMPARE(f.local()->isChecked(), local);
    QCOMPARE(f.server()->isChecked(), server);
    QCOMPARE(f.groupEnabled(), server);
    // Save starts enabled only for the local file; a server needs a successful test first.
    QCOMPARE(f.saveEnabled(), local); // a server needs a test first

    // The rest runs for "s", "S" and "0". After the local file is saved, abc becomes "a", yet
    // showing again still selects from the code passed to the fixture, not from the file.
    if (local)
        return; // the server cannot be saved untested
    // Saving the local file does not change what the next showing opens with.
    f.local()->setChecked(true);
    f.click(u"saveButton"_s);
    QCOMPARE(f.key(u"abc"_s), u"a"_s);
    f.screen->show();
    QCOMPARE(f.local()->isChecked(), local);
    QCOMPARE(f.server()->isChecked(), server);
}

// The local button disables the server group and enables save, and the server button does the
// opposite. The password box masks its text, so three typed characters display as three asterisks.
void TestSetData::radioButtonsSetWhatCanBePressed()
{
    Fixture f;
    f.screen->show();
    f.local()->setChecked(true);
    QVERIFY(!f.groupEnabled() && f.saveEnabled());
    QTest::mouseClick(f.server(), Qt::LeftButton);
    QVERIFY(f.server()->isChecked());
    QVERIFY(f.groupEnabled() && !f.saveEnabled());
    f.local()->setChecked(true);
    QVERIFY(!f.groupEnabled() && f.saveEnabled());
    f.edit(u"passwordEdit"_s)->setText(u"abc"_s);
    QCOMPARE(f.edit(u"passwordEdit"_s)->displayText(), u"***"_s);
}

// With no login or kind keys in the file, each box shows "0", the connection-string box is hidden
// and the kind defaults to PostgreSQL. After the file is rewritten, showing again reloads the
// boxes from it and discards the typed "x" values.
void TestSetData::boxesAreReadOnEveryShow()
{
    Fixture f(u"s"_s, "[part1]\nabc=s\n");
    f.screen->show();
    QCOMPARE(f.boxes(), QStringList(4, u"0"_s));
    QCOMPARE(f.child<QPlainTextEdit>(u"csEdit"_s)->toPlainText(), u"0"_s);
    QVERIFY(f.child<QPlainTextEdit>(u"csEdit"_s)->isHidden());
    QCOMPARE(f.child<QComboBox>(u"serverKindCombo"_s)->currentText(), u"PostgreSQL"_s);
    // Closing the dialog lets it be shown again with fresh values.
    f.screen->reject();

    QFile file(f.path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[part1]\nServerName=srv\nDataBaseName=book\nUserName=sa\nPassWord=pw\n"
               "ServerKind=SqlServer\n");
    file.close();
    f.type({u"x"_s, u"x"_s, u"x"_s, u"x"_s});
    f.screen->show();
    QCOMPARE(f.boxes(), (QStringList{u"srv"_s, u"book"_s, u"sa"_s, u"pw"_s}));
    QCOMPARE(f.child<QComboBox>(u"serverKindCombo"_s)->currentText(), u"SQL Server"_s);
}

// Save is disabled before any test, so clicking it shows nothing. A failed test prompts the masked
// string and then the failure message, and save stays disabled; the file bytes never change.
void TestSetData::serverCannotBeSavedBeforeASuccessfulTest()
{
    Fixture f(u"s"_s);
    const QByteArray before = Fixtures::bytesOf(f.path);
    f.screen->show();
    f.click(u"saveButton"_s);
    QVERIFY(f.prompt.shown.isEmpty());
    f.type(Unreachable);
    f.click(u"testButton"_s);
    const QString shown = DataSettings::shownConnectionString(ServerKind::PostgreSql, Unreachable);
    QCOMPARE(f.prompt.shown, (QStringList{shown, u"连接失败"_s}));
    QVERIFY(!f.prompt.shown.first().contains(Unreachable.password));
    QVERIFY(!f.saveEnabled());
    f.click(u"saveButton"_s);
    QVERIFY(f.screen->isVisible());
    QCOMPARE(Fixtures::bytesOf(f.path), before);
}

// Save stores the trimmed boxes as they are when it is pressed, but cs keeps the string that
// passed the test, not one made from the later boxes. Accepting also removes the test connection.
void TestSetData::successfulTestStoresTheChangedBoxes()
{
    const std::optional<ServerLogin> server = reachable();
    if (!server)
        QSKIP("VESK_TEST_PG names no PostgreSQL server");
    Fixture f(u"s"_s);
    f.screen->show();
    f.type(*server);
    f.click(u"testButton"_s);
    QCOMPARE(f.prompt.last(), u"连接成功!"_s);
    QVERIFY(f.saveEnabled());

    f.type({u" other-host "_s, u" otherdb"_s, u"someone "_s, u" pw2 "_s});
    f.click(u"saveButton"_s);
    QCOMPARE(f.prompt.last(), Restart);
    QCOMPARE(f.screen->result(), int(QDialog::Accepted));
    QVERIFY(!QSqlDatabase::contains(QString::fromLatin1(DataSettings::TestConnectionName)));
    QCOMPARE(f.key(u"abc"_s), u"s"_s);
    QCOMPARE(f.loginKeys(), (QStringList{u"other-host"_s, u"otherdb"_s, u"someone"_s, u"pw2"_s}));
    QCOMPARE(f.key(u"ServerKind"_s), u"PostgreSQL"_s);
    QCOMPARE(f.key(u"cs"_s), DataSettings::compose(ServerKind::PostgreSql, *server));
    QCOMPARE(f.key(u"csaccess"_s), u"Provider=SQLite;Data Source=data.mdb"_s);
}

// Once a test has succeeded, a later failed test leaves save enabled, and cs records the string of
// the last test, even though that test failed.
void TestSetData::failedTestAfterASuccessKeepsSave()
{
    const std::optional<ServerLogin> server = reachable();
    if (!server)
        QSKIP("VESK_TEST_PG names no PostgreSQL server");
    Fixture f(u"s"_s);
    f.screen->show();
    f.type(*server);
    f.click(u"testButton"_s);
    f.type(Unreachable);
    f.click(u"testButton"_s);
    QCOMPARE(f.prompt.last(), u"连接失败"_s);
    QVERIFY(f.saveEnabled());
    f.click(u"saveButton"_s);
    QCOMPARE(f.key(u"cs"_s), DataSettings::compose(ServerKind::PostgreSql, Unreachable));
}

// Saving the local file without a test writes the "0" values the boxes were loaded with, the kind
// chosen in the combo and the initial connection string.
void TestSetData::localFileWithoutTestStoresTheInitialString()
{
    Fixture f;
    f.screen->show();
    f.local()->setChecked(true);
    f.chooseSqlServer();
    f.click(u"saveButton"_s);
    QCOMPARE(f.prompt.shown, QStringList{Restart});
    QCOMPARE(f.key(u"abc"_s), u"a"_s);
    QCOMPARE(f.loginKeys(), QStringList(4, u"0"_s));
    QCOMPARE(f.key(u"ServerKind"_s), u"SqlServer"_s);
    QCOMPARE(f.key(u"cs"_s), DataSettings::initialConnectionString());
}

// The tested string keeps the typed blanks, while the login keys are trimmed. After a test, saving
// even the local file stores that last tested string as cs instead of the initial one.
void TestSetData::blanksReachTheTestButNotTheKeys()
{
    Fixture f(u"s"_s);
    f.screen->show();
    const ServerLogin blanks{u" /nonexistent/dir "_s, u" vesk "_s, u" sa "_s, u" pw "_s};
    f.type(blanks);
    f.chooseSqlServer();
    f.click(u"testButton"_s);
    QCOMPARE(f.prompt.shown.first(), DataSettings::shownConnectionString(ServerKind::SqlServer, blanks));
    f.local()->setChecked(true);
    f.click(u"saveButton"_s);
    QCOMPARE(f.loginKeys(), (QStringList{u"/nonexistent/dir"_s, u"vesk"_s, u"sa"_s, u"pw"_s}));
    QCOMPARE(f.key(u"cs"_s), u"Provider=SQLOLEDB.1;Password= pw ;Persist Security Info=True;User ID= sa ;"
                             u"Initial Catalog= vesk ;Data Source= /nonexistent/dir ;"_s);
}

// how selects the way out: 0 the exit button, 1 closing the window, 2 the Escape key.
void TestSetData::leavingWritesNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("退出") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Escape") << 2;
}

void TestSetData::leavingWritesNothing()
{
    QFETCH(int, how);
    Fixture f(u"a"_s);
    const QByteArray before = Fixtures::bytesOf(f.path);
    f.screen->show();
    f.type({u"srv"_s, u"db"_s, u"u"_s, u"p"_s});
    f.server()->setChecked(true);
    if (how == 0)
        f.click(u"exitButton"_s);
    else if (how == 1)
        f.screen->close();
    else
        QTest::keyClick(f.screen.get(), Qt::Key_Escape);
    // Every way out shows the restart notice once and rejects the dialog, and the file bytes stay
    // unchanged although boxes and the radio button were changed.
    QCOMPARE(f.prompt.shown, QStringList{Restart});
    QVERIFY(!f.screen->isVisible());
    QCOMPARE(f.screen->result(), int(QDialog::Rejected));
    QCOMPARE(Fixtures::bytesOf(f.path), before);
}

void TestSetData::unwritableFileKeepsTheScreenOpen()
{
    Fixture f(u"a"_s);
    // The file is removed first so that a folder can take its name, which makes the save fail.
    QVERIFY(QFile::remove(f.path));
    QVERIFY(QDir(f.dir.path()).mkdir(u"system.ini"_s)); // a folder where the file should be
    f.screen->show();
    f.click(u"saveButton"_s);
    // The failed save shows exactly one prompt, which is not the restart notice, and the screen
    // stays open.
    QCOMPARE(f.prompt.shown.size(), 1);
    QVERIFY(f.prompt.last() != Restart);
    QVERIFY(f.screen->isVisible());
}

// QTEST_MAIN supplies main() and the application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSetData)
#include "tst_setdata.moc"

// Keeping the data safe: restoring a backup, clearing the history, the shop's information and the
// about box.
#include "admin/AboutUt.h"
#include "admin/SysInfoUt.h"
#include "app/MainUt.h"
#include "data/Backup.h"
#include "data/DataClear.h"
#include "data/DataClearUt.h"
#include "data/Restore.h"
#include "db/Schema.h"
#include "session/Login.h"
#include "session/ShopInfo.h"
#include "session/Startup.h"
#include "support/Fixtures.h"
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/RunAside.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// Runs the statements on the SQLite file at the path, making it when it is missing.
void alterFile(const QString &path, const QStringList &statements)
{
    {
        // The connection lives in an inner scope so the QSqlDatabase object is destroyed before
        // removeDatabase runs; Qt warns when a connection is removed while a handle to it still
        // exists. A missing file is created by the SQLite driver on open, which is how the hollow
        // file is made.
        QSqlDatabase f = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"altered"_s);
        f.setDatabaseName(path);
        QVERIFY(f.open());
        for (const QString &statement : statements) {
            QSqlQuery q(f);
            QVERIFY2(q.exec(statement), qPrintable(statement));
        }
        f.close();
    }
    QSqlDatabase::removeDatabase(u"altered"_s);
}

// Returns the Restore::Refused text as a one-element list, or an empty list when restore returned
// normally. Any other exception passes through to the calling test, and a restore that is not
// refused really replaces the database.
QStringList restoreRefusal(const Database &db, const QString &chosen)
{
    try {
        Restore::restore(db, chosen, QDateTime::currentDateTime());
    } catch (const Restore::Refused &e) {
        return {e.text()};
    }
    return {};
}

// A bill of one line, settled: its record, detail and commission row, and a recharge record.
void addHistory(const Database &db, const QString &bill)
{
    // Writes three rows, one each in 结帐管理, 结帐明细 and 服务生提成, all carrying the given bill number, tag
    // A1 and an amount of 10 (commission 2 for waiter '007'). No recharge row is written here;
    // tests that need one insert it themselves.
    db.execute(Statement(u"insert into 结帐管理 (结帐单号, 手牌号码, 消费金额, 实收金额, 状态) values ("_s)
                   .text(bill)
                   .sql(u", 'A1', 10, 10, '已结帐')"_s));
    db.execute(Statement(u"insert into 结帐明细 (单据号, 手牌号码, 消费项目, 消费金额, 状态) values ("_s)
                   .text(bill)
                   .sql(u", 'A1', '搓澡', 10, '已结帐')"_s));
    db.execute(Statement(u"insert into 服务生提成 (单据号, 编号, 提成金额) values ("_s)
                   .text(bill)
                   .sql(u", '007', 2)"_s));
}

} // namespace

// Slots with a _data companion run once per database kind from TestDatabase::addKindRows. The
// others use an SQLite test database only, because they work on files (backup, restore) or need
// only one kind for their screens.
class TestMaintenance : public QObject
{
    Q_OBJECT
private slots:
    void aRestoreRefusesWhatIsNoBackupOfThisProgram();
    void aRestoreReplacesTheDatabaseAndKeepsTheOldOne();
    void aRestoreWaitsForOtherProgramsAndServers();
    void aBackupRestoredOnTheBoardEndsTheRun();
    void longWorkRunsAsideAndItsRefusalComesBack();
    void theClearingPasswordIsExact();
    void clearingDeletesTheChosenHistoryOnly_data() { TestDatabase::addKindRows(); }
    void clearingDeletesTheChosenHistoryOnly();
    void aFailedClearingDeletesNothing_data() { TestDatabase::addKindRows(); }
    void aFailedClearingDeletesNothing();
    void theClearingScreenAsksBeforeItDeletes();
    void theShopInformationIsComplete_data() { TestDatabase::addKindRows(); }
    void theShopInformationIsComplete();
    void theAboutBoxShowsTheStartTexts();
};

// Long work (the backup) runs on a thread of its own while the window waits for it, and a
// refusal from it reaches the screen's guard as if it had run there.
void TestMaintenance::longWorkRunsAsideAndItsRefusalComesBack()
{
    // The window must be shown because runAside waits while it stays visible to the user.
    QWidget window;
    window.show();
    QThread *workedOn = nullptr;
    // The work records the thread it ran on. Finding it set after runAside returns shows that
    // runAside blocks until the work is done; finding it different from the test's thread shows
    // the work ran elsewhere.
    runAside(&window, u"正在备份数据,请稍候..."_s, [&] {
        QThread::msleep(50);
        workedOn = QThread::currentThread();
    });
    QVERIFY(workedOn);
    QVERIFY(workedOn != QThread::currentThread());

    QTemporaryDir dir;
    QString refusal;
    // The Backup::Failed thrown on the worker thread is caught here in the caller, so runAside
    // passes the exception back across threads with its text intact.
    try {
        runAside(&window, u"正在备份数据,请稍候..."_s,
                 [&] { Backup::backUpFile(dir.filePath(u"data.mdb"_s), dir.filePath(u"没有/备份"_s)); });
    } catch (const Backup::Failed &e) {
        refusal = e.text();
    }
    QVERIFY2(refusal.startsWith(u"数据备份失败: 文件夹不存在"_s), qPrintable(refusal));

    // The copy only reads: a path that names no database is refused, not made one.
    const QString missing = dir.filePath(u"无此文件.mdb"_s);
    // The source path names no file. A plain SQLite open would create an empty database there, so
    // the refusal must leave neither the source nor the target on disk.
    refusal.clear();
    try {
        Backup::backUpFile(missing, dir.filePath(u"备份"_s));
    } catch (const Backup::Failed &e) {
        refusal = e.text();
    }
    QVERIFY2(refusal.startsWith(u"数据备份失败: "_s), qPrintable(refusal));
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!QFile::exists(dir.filePath(u"备份"_s)));
}

// Each refused file leaves data.mdb as it was, to the byte, and the program working on it.
void TestMaintenance::aRestoreRefusesWhatIsNoBackupOfThisProgram()
{
    // One room type is added so the backup taken below holds a table with content.
    TestDatabase t(u"sqlite"_s);
    addRoomType(t.db(), u"大厅"_s);
    QTemporaryDir files;

    // Each file below is refused for a different reason: plain text, an empty file, a database of
    // another program, a backup cut in half, every table without its columns, a backup with
    // columns renamed and a table dropped, a path with no file, and data.mdb itself.
    const QString text = files.filePath(u"说明.txt"_s);
    writeFile(text, "这不是数据库\n");
    const QString empty = files.filePath(u"空文件"_s);
    writeFile(empty, {});
    const QString other = files.filePath(u"other.db"_s);
    {
        QSqlDatabase o = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
        o.setDatabaseName(other);
        QVERIFY(o.open());
        QSqlQuery(u"create table 账本 (日期 text, 金额 integer)"_s, o);
        QSqlQuery(u"insert into 账本 values ('2026-01-01', 5)"_s, o);
        o.close();
    }
    QSqlDatabase::removeDatabase(u"other"_s);
    const QString backup = files.filePath(Backup::proposedName(QDate::currentDate()));
    Backup::backUp(t.db(), backup);
    // Keeping only the first half of a real backup gives a file that begins like a valid database
    // but cannot be read whole.
    QByteArray half = bytesOf(backup);
    half.truncate(half.size() / 2);
    const QString truncated = files.filePath(u"截断的备份"_s);
    writeFile(truncated, half);
    // Every table of the program by name, none with the columns the program reads.
    const QString hollow = files.filePath(u"空壳"_s);
    QStringList hollowTables;
    for (const TableDef &table : Schema::tables())
        hollowTables << u"create table \"%1\" (x)"_s.arg(table.name);
    alterFile(hollow, hollowTables);
    // A backup of this program with two member columns renamed and a table gone.
    const QString partial = files.filePath(u"缺列的备份"_s);
    QVERIFY(QFile::copy(backup, partial));
    alterFile(partial, {u"alter table 会员管理 rename column 会员卡号 to 卡号"_s,
                        u"alter table 会员管理 rename column 卡内金额 to 余额"_s, u"drop table 密码错误"_s});

    const QString dataMdb = t.baseDir() + u"/data.mdb"_s;
    // The connection is closed before the byte snapshot, so the snapshot is of a file no open
    // connection is writing to. The pattern data.mdb.* matches kept copies such as the
    // before-restore names, not the -wal file.
    t.db().close();
    const QByteArray before = bytesOf(dataMdb);
    for (const QString &chosen :
         {text, empty, other, truncated, hollow, partial, files.filePath(u"没有这个文件"_s), dataMdb}) {
        const QStringList refusal = restoreRefusal(t.db(), chosen);
        QVERIFY2(!refusal.isEmpty(), qPrintable(chosen + u" was restored"_s));
        QVERIFY2(refusal.first().startsWith(u"没有恢复"_s), qPrintable(refusal.first()));
        QVERIFY2(bytesOf(dataMdb) == before, qPrintable(chosen));
        QCOMPARE(QDir(t.baseDir()).entryList({u"data.mdb.*"_s}, QDir::Files), QStringList());
    }
    // A database of another program is refused because it lacks the program's tables.
    QVERIFY(restoreRefusal(t.db(), other).first().contains(u"缺少数据表"_s));
    // The refusal names what is missing, table by table, and stays a few lines however much is.
    QCOMPARE(Backup::checkDatabaseFile(partial), u"缺少数据表: 密码错误\n缺少列: 会员管理(会员卡号, 卡内金额)"_s);
    // The report shows at most five tables and at most four columns each, then the totals. For
    // 手牌管理, four of its six missing columns are named, followed by 等 6 列, and the list closes with
    // 等 33 个数据表.
    QCOMPARE(Backup::checkDatabaseFile(hollow),
             u"缺少列: 手牌管理(id, 手牌号码, 所属包厢, 手牌状态 等 6 列), 包厢类型(id, 包厢类型, 包厢性质, 容纳人数 等 7 列), "
             "计费设置(计费方式, 类别, 起步时长, 起步价格 等 10 列), 计费时段(id, 计费方式, 名称, 星期 等 7 列), "
             "手牌开单(id, 手牌号码, 包厢类型, 包厢性质 等 11 列) 等 33 个数据表"_s);
    // The refusal shown to the user ends with exactly the text checkDatabaseFile gives for the
    // same file.
    QVERIFY(restoreRefusal(t.db(), partial).first().endsWith(Backup::checkDatabaseFile(partial)));
    // A backup taken by the program itself passes the check with an empty string.
    QCOMPARE(Backup::checkDatabaseFile(backup), QString());
    // The connection opens again by itself on the unchanged database.
    addRoomType(t.db(), u"包间"_s);
    QCOMPARE(count(t.db(), u"包厢类型"_s), 2);
}

void TestMaintenance::aRestoreReplacesTheDatabaseAndKeepsTheOldOne()
{
    TestDatabase t(u"sqlite"_s);
    addRoomType(t.db(), u"大厅"_s);
    QTemporaryDir files;
    const QString backup = files.filePath(u"备份"_s);
    // The backup holds one room type; the second room type is added afterwards, so the restored
    // file and the kept file can be told apart by their counts (1 and 2).
    Backup::backUp(t.db(), backup);
    addRoomType(t.db(), u"包间"_s);

    const QString dataMdb = t.baseDir() + u"/data.mdb"_s;
    // A fixed time makes the kept name predictable. The file written at the name keptName gives
    // for this time occupies that name, so restore keeps the old database under the same name
    // ending in -2 and returns that path.
    const QDateTime now(QDate(2026, 12, 9), QTime(15, 4, 5));
    // A file of the name the old database would be kept under is not overwritten.
    writeFile(Restore::keptName(dataMdb, now), "earlier");
    const QString kept = Restore::restore(t.db(), backup, now);
    QCOMPARE(kept, dataMdb + u".before-restore-20261209-150405-2"_s);
    QCOMPARE(bytesOf(Restore::keptName(dataMdb, now)), QByteArray("earlier"));
    // No write-ahead log is left next to the restored data.mdb.
    QVERIFY(!QFileInfo::exists(dataMdb + u"-wal"_s));

    const QStringList left = QDir(t.baseDir()).entryList({u"data.mdb*"_s}, QDir::Files);
    QCOMPARE(left.size(), 3); // data.mdb and the two kept files; no part-copy left behind
    {
        const Database restored =
            Database::open(u"Provider=SQLite;Data Source="_s + dataMdb, QString(), u"restored"_s);
        QCOMPARE(count(restored, u"包厢类型"_s), 1);
        // The restored database's log says where it came from.
        QCOMPARE(restored.scalar(Statement(u"select count(*) from 操作日志 where 动作='数据恢复' and 内容 like '%备份%'"_s))
                     .toInt(),
                 1);
        // The kept file is the database as it was just before the restore, with both room types.
        const Database old = Database::open(u"Provider=SQLite;Data Source="_s + kept, QString(), u"old"_s);
        QCOMPARE(count(old, u"包厢类型"_s), 2);
    }
    Database::remove(u"restored"_s);
    Database::remove(u"old"_s);
    // The message shown after a restore begins with the restart notice, because the running
    // program must not go on with the replaced file.
    QVERIFY(Restore::doneMessage(kept).startsWith(u"数据恢复成功，需要重新启动软件！"_s));
}

void TestMaintenance::aRestoreWaitsForOtherProgramsAndServers()
{
    TestDatabase t(u"sqlite"_s);
    QTemporaryDir files;
    const QString backup = files.filePath(u"备份"_s);
    Backup::backUp(t.db(), backup);
    // A second open connection stands for another counter. The backup was taken before its room
    // type was added, so a restore that went through would leave 0 room types; the count of 1 on
    // both connections shows nothing was replaced.
    const Database counter2 = t.openAnother(u"counter2"_s);
    addRoomType(counter2, u"大厅"_s);
    const QStringList refusal = restoreRefusal(t.db(), backup);
    QVERIFY(!refusal.isEmpty());
    QVERIFY2(refusal.first().contains(u"正被其他收银台或程序使用"_s), qPrintable(refusal.first()));
    QCOMPARE(count(counter2, u"包厢类型"_s), 1);
    QCOMPARE(count(t.db(), u"包厢类型"_s), 1);

    if (!TestDatabase::availableKinds().contains(u"postgresql"_s))
        QSKIP("the server case needs the PostgreSQL server of the test command");
    // A server database is refused with a text mentioning 服务器, and its operator row stays.
    TestDatabase server(u"postgresql"_s);
    const QStringList serverRefusal = restoreRefusal(server.db(), backup);
    QVERIFY(!serverRefusal.isEmpty());
    QVERIFY2(serverRefusal.first().contains(u"服务器"_s), qPrintable(serverRefusal.first()));
    QCOMPARE(count(server.db(), u"管理员"_s), 1);
}

namespace {

// Answers the modal dialogs that come up while the board runs. Only the dialog titled 顾客结帐 gets an
// action here: cash payment is chosen and the settle button is clicked, so a checkout completes
// without user input.
void settleOnTheBoard(QDialog *d)
{
    if (d->windowTitle() == u"顾客结帐"_s) {
        childNamed<QRadioButton>(d, u"RadioCash"_s)->setChecked(true);
        QTest::mouseClick(childNamed<QPushButton>(d, u"ButtonSettle"_s), Qt::LeftButton);
    }
}

} // namespace

// 数据备份, a bill settled, 数据恢复 of that backup: the run ends, and the next start finds the
// database as it was at the backup.
void TestMaintenance::aBackupRestoredOnTheBoardEndsTheRun()
{
    // Two occupied tags, each with a bill opened an hour ago holding one 25 line, so each checkout
    // writes one 结帐管理 row.
    TestDatabase t(u"sqlite"_s);
    const Database &db = t.db();
    addRoomType(db, u"大厅"_s);
    for (const QString &tag : {u"A1"_s, u"A2"_s})
        addTag(db, tag, u"大厅"_s, u"占用"_s);
    for (const QString &tag : {u"A1"_s, u"A2"_s}) {
        openBill(db, tag, tag, QDateTime::currentDateTime().addSecs(-3600));
        addLine(db, tag, tag, u"搓澡"_s, u"25"_s);
    }
    ScriptedPrompt prompt;
    ModalCloser windows(settleOnTheBoard);
    RunState run = runState(db, t.baseDir());
    const std::unique_ptr<ReaderDevice> device = makeReaderDevice(run.ini, t.baseDir());
    CardReader reader(*device, prompt);
    TMainFm board(run, prompt, reader);
    board.show();
    // Triggers a named action of the board after checking that it exists and is enabled, the same
    // way a click on its menu entry would.
    const auto use = [&board](const QString &name) {
        auto *a = board.findChild<QAction *>(name);
        QVERIFY2(a && a->isEnabled(), qPrintable(name));
        a->trigger();
    };

    // A1 is settled before the backup and A2 after it, so the backup holds one checkout record
    // while the live database holds two.
    QVERIFY(board.selectTag(u"A1"_s));
    use(u"toolCheckout"_s);
    QCOMPARE(count(db, u"结帐管理"_s), 1);
    QTemporaryDir files;
    const QString backup = files.filePath(u"备份"_s);
    // The file dialog's answer is scripted: the backup is written to this path.
    prompt.fileAnswers = {backup};
    use(u"actBackup"_s);
    QVERIFY2(QFileInfo::exists(backup), qPrintable(prompt.last()));
    QVERIFY(board.selectTag(u"A2"_s));
    use(u"toolCheckout"_s);
    QCOMPARE(count(db, u"结帐管理"_s), 2);

    // Cancelling the file dialog changes nothing and the board goes on.
    prompt.fileAnswers.clear();
    use(u"actRestore"_s);
    QVERIFY(board.isVisible());
    QCOMPARE(count(db, u"结帐管理"_s), 2);

    // Restoring the backup shows the restart notice and hides the board, ending the run.
    prompt.fileAnswers = {backup};
    use(u"actRestore"_s);
    QVERIFY2(prompt.last().startsWith(u"数据恢复成功，需要重新启动软件！"_s), qPrintable(prompt.last()));
    QVERIFY(!board.isVisible());

    // A fresh connection, as the next start would open, finds only A1's checkout. A2's open bill
    // is back, as it was at the backup.
    const Database next = Database::open(u"Provider=SQLite;Data Source="_s + t.baseDir() + u"/data.mdb"_s,
                                         QString(), u"next"_s);
    QCOMPARE(count(next, u"结帐管理"_s), 1);
    QCOMPARE(next.scalar(Statement(u"select 手牌号码 from 结帐管理"_s)).toString(), u"A1"_s);
    QCOMPARE(count(next, u"手牌开单"_s), 1); // A2's bill is open again, as at the backup
    Database::remove(u"next"_s);
}

void TestMaintenance::theClearingPasswordIsExact()
{
    // Only the exact password matches: different letter case, a leading or trailing space, one
    // character short, and the empty string are all refused.
    QVERIFY(DataClear::passwordMatches(u"kdf864209753"_s));
    for (const QString &wrong :
         {QString(), u"KDF864209753"_s, u" kdf864209753"_s, u"kdf864209753 "_s, u"kdf86420975"_s})
        QVERIFY2(!DataClear::passwordMatches(wrong), qPrintable(wrong));
}

// Members keep their balances and points, open bills their lines, the bill counter its number.
void TestMaintenance::clearingDeletesTheChosenHistoryOnly()
{
    // Setup: a member with balance 350.5 and 120 points, an open bill on A2 with one line, bill
    // counter 41, settled bills 40 and 41 in all three history tables, and one recharge of 100.
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMemberType(db, u"金卡"_s, 0.8);
    addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"350.5"_s, 120);
    addRoomType(db, u"大厅"_s);
    addTag(db, u"A2"_s, u"大厅"_s, u"占用"_s);
    openBill(db, u"A2"_s, u"A2"_s, QDateTime::currentDateTime());
    addLine(db, u"A2"_s, u"A2"_s, u"可乐"_s, u"8"_s);
    setBillCounter(db, 41);
    addHistory(db, u"40"_s);
    addHistory(db, u"41"_s);
    db.execute(Statement(u"insert into 会员充值 (会员卡号, 充值金额) values ('8001', 100)"_s));

    // With nothing chosen, clearing deletes nothing: each history table keeps its two rows and the
    // recharge stays.
    DataClear::clear(db, {});
    for (const QString &table : {u"结帐管理"_s, u"结帐明细"_s, u"服务生提成"_s})
        QCOMPARE(count(db, table), 2);
    QCOMPARE(count(db, u"会员充值"_s), 1);

    // Business alone removes checkout records and their details, leaving the commission rows and
    // the recharge.
    DataClear::clear(db, {.commissions = false, .business = true, .recharges = false});
    QCOMPARE(count(db, u"结帐管理"_s), 0);
    QCOMPARE(count(db, u"结帐明细"_s), 0);
    QCOMPARE(count(db, u"服务生提成"_s), 2);
    QCOMPARE(count(db, u"会员充值"_s), 1);

    // The remaining two choices remove commissions and recharges.
    DataClear::clear(db, {.commissions = true, .business = false, .recharges = true});
    QCOMPARE(count(db, u"服务生提成"_s), 0);
    QCOMPARE(count(db, u"会员充值"_s), 0);

    // The member's balance and points, the open bill with its line, and the counter value 41 all
    // survive the three clearings.
    Cursor member = db.query(Statement(u"select 卡内金额, 当前积分 from 会员管理"_s));
    QVERIFY(member.next());
    QCOMPARE(member.money(u"卡内金额"_s).toString(), u"350.5"_s);
    QCOMPARE(member.integer(u"当前积分"_s), 120);
    QCOMPARE(count(db, u"手牌消费"_s), 1);
    QCOMPARE(count(db, u"手牌开单"_s), 1);
    QCOMPARE(db.scalar(Statement(u"select 单据号 from 单据号"_s)).toLongLong(), 41);
}

// The details refuse to be deleted: the checkout records deleted just before come back, and so
// do the commission rows deleted before them.
void TestMaintenance::aFailedClearingDeletesNothing()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addHistory(db, u"1"_s);
    addHistory(db, u"2"_s);
    // Each kind gets a trigger that aborts any delete on 结帐明细: SQLite through raise(abort),
    // PostgreSQL through a plpgsql function that raises an exception. Both carry the text 'details
    // are kept'.
    if (kind == u"sqlite"_s) {
        db.executeScript(u"create trigger keep_details before delete on 结帐明细 "
                         "begin select raise(abort, 'details are kept'); end"_s);
    } else {
        db.executeScript(u"create function keep_details() returns trigger language plpgsql as $$ "
                         "begin raise exception 'details are kept'; end $$;\n"
                         "create trigger keep_details before delete on 结帐明细 "
                         "for each row execute function keep_details()"_s);
    }
    // With every choice ticked, the trigger's message must come back in driverText. Afterwards
    // each table still has its two rows, so the deletes that ran before the failing one were
    // undone.
    try {
        DataClear::clear(db, {.commissions = true, .business = true, .recharges = true});
        QFAIL("a clearing whose delete failed was reported done");
    } catch (const DbError &e) {
        QVERIFY2(e.driverText().contains(u"details are kept"_s), qPrintable(e.driverText()));
    }
    for (const QString &table : {u"结帐管理"_s, u"结帐明细"_s, u"服务生提成"_s})
        QCOMPARE(count(db, table), 2);
}

// The screen opens titled 数据初始化 with three boxes, none ticked, so nothing is chosen by default.
void TestMaintenance::theClearingScreenAsksBeforeItDeletes()
{
    TestDatabase t(u"sqlite"_s);
    addHistory(t.db(), u"1"_s);
    ScriptedPrompt prompt;
    RunState run = runState(t.db(), t.baseDir());
    ScreenRig rig(run, prompt);
    {
        const TDataClearFm screen(rig.context);
        QCOMPARE(screen.windowTitle(), u"数据初始化"_s);
        const QList<QCheckBox *> boxes = screen.findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 3);
        for (const QCheckBox *box : boxes)
            QVERIFY2(!box->isChecked(), qPrintable(box->text()));
    }
    // Each attempt builds a fresh screen, sets only the business box, scripts the password input
    // (std::nullopt stands for a cancelled input) and the confirmation, clears the shown messages,
    // clicks clear, and returns the dialog result.
    const auto clearWith = [&](std::optional<QString> password, bool confirmed, bool tickBusiness) {
        TDataClearFm screen(rig.context);
        childNamed<QCheckBox>(&screen, u"businessBox"_s)->setChecked(tickBusiness);
        prompt.inputAnswers = {password};
        prompt.confirmAnswers = {confirmed};
        prompt.shown.clear();
        QTest::mouseClick(childNamed<QPushButton>(&screen, u"clearButton"_s), Qt::LeftButton);
        return screen.result();
    };
    const QString asked = u"输入正确的密码后才能执行删除任务:"_s;
    // A wrong password and a cancelled input both end in 密码错误! with no confirmation asked. A right
    // password that is not confirmed stops after 您是否真的要删除?. All three leave the checkout record in
    // place.
    QCOMPARE(clearWith(u"kdf86420975"_s, true, true), int(QDialog::Rejected));
    QCOMPARE(prompt.shown, QStringList({asked, u"密码错误!"_s}));
    QCOMPARE(clearWith(std::nullopt, true, true), int(QDialog::Rejected));
    QCOMPARE(prompt.shown, QStringList({asked, u"密码错误!"_s}));
    QCOMPARE(clearWith(u"kdf864209753"_s, false, true), int(QDialog::Rejected));
    QCOMPARE(prompt.shown, QStringList({asked, u"您是否真的要删除?"_s}));
    QCOMPARE(count(t.db(), u"结帐管理"_s), 1);
    // Nothing ticked still asks, and deletes nothing.
    QCOMPARE(clearWith(u"kdf864209753"_s, true, false), int(QDialog::Accepted));
    QCOMPARE(prompt.shown, QStringList({asked, u"您是否真的要删除?"_s, u"清理完毕！"_s}));
    QCOMPARE(count(t.db(), u"结帐管理"_s), 1);
    // Only the right password, a confirmation and the ticked box together delete the record.
    QCOMPARE(clearWith(u"kdf864209753"_s, true, true), int(QDialog::Accepted));
    QCOMPARE(count(t.db(), u"结帐管理"_s), 0);
}

void TestMaintenance::theShopInformationIsComplete()
{
    // The screen starts with the delivered name. An address of spaces only counts as empty: saving
    // is refused, focus goes to that field, and the stored name stays the delivered one.
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    ScriptedPrompt prompt;
    RunState run = runState(db, t.baseDir());
    ScreenRig rig(run, prompt);
    {
        TSysInfoFm screen(rig.context);
        QCOMPARE(childNamed<QLineEdit>(&screen, u"nameEdit"_s)->text(), u"本店名称"_s);
        childNamed<QLineEdit>(&screen, u"nameEdit"_s)->setText(u"清水浴场"_s);
        childNamed<QLineEdit>(&screen, u"telEdit"_s)->setText(u"0571-8888"_s);
        childNamed<QLineEdit>(&screen, u"addressEdit"_s)->setText(u"  "_s);
        screen.show();
        QTest::mouseClick(childNamed<QPushButton>(&screen, u"saveButton"_s), Qt::LeftButton);
        QCOMPARE(prompt.last(), u"必须认真填写完整！"_s);
        QVERIFY(screen.isVisible());
        QCOMPARE(screen.focusWidget(), childNamed<QLineEdit>(&screen, u"addressEdit"_s));
        QCOMPARE(Login::shopInfo(db).first, u"本店名称"_s);
        childNamed<QLineEdit>(&screen, u"addressEdit"_s)->setText(u"湖滨路1号"_s);
        // The change a cashier may wipe off a bill is set on the same screen: an amount of 0 or more.
        auto *wipe = childNamed<QLineEdit>(&screen, u"wipeEdit"_s);
        QCOMPARE(wipe->text(), u"1"_s);
        for (const QString &bad : {u"-1"_s, u"一元"_s}) {
            wipe->setText(bad);
            QTest::mouseClick(childNamed<QPushButton>(&screen, u"saveButton"_s), Qt::LeftButton);
            QCOMPARE(prompt.last(), u"抹零限额必须是不小于0的金额!"_s);
            QCOMPARE(screen.focusWidget(), wipe);
        }
        wipe->setText(u"0.5"_s);
        QTest::mouseClick(childNamed<QPushButton>(&screen, u"saveButton"_s), Qt::LeftButton);
        QCOMPARE(prompt.last(), u"重启软件后生效！"_s);
        QCOMPARE(screen.result(), int(QDialog::Accepted));
    }
    // Saving updated the single sysinfo row; it did not add another.
    QCOMPARE(count(db, u"sysinfo"_s), 1);
    QCOMPARE(Login::shopInfo(db), std::make_pair(u"清水浴场"_s, u"0571-8888"_s));
    QCOMPARE(ShopInfo::read(db).address, u"湖滨路1号"_s);
    QCOMPARE(ShopInfo::readWipeLimit(db).toString(), u"0.5"_s);

    // No row: saving adds it.
    db.execute(Statement(u"delete from sysinfo"_s));
    // With no sysinfo row, reading gives an empty name, and saving inserts a row.
    QCOMPARE(ShopInfo::read(db).name, QString());
    ShopInfo{u"一店"_s, u"1"_s, u"甲路"_s}.save(db);
    QCOMPARE(ShopInfo::read(db).name, u"一店"_s);
    // A second row is never touched. (A server keeps no order of rows it was not asked for: an
    // updated row may come back after the other, so which row is "first" is the embedded file's.)
    if (kind != u"sqlite"_s)
        return;
    // A second row is added. The following save must change only the row that read returns,
    // leaving 二店 as it was.
    db.execute(Statement(u"insert into sysinfo (name, tel, \"add\") values ('二店', '2', '乙路')"_s));
    ShopInfo{u"一店新名"_s, u"1"_s, u"甲路"_s}.save(db);
    QCOMPARE(db.scalar(Statement(u"select count(*) from sysinfo where name = '二店'"_s)).toInt(), 1);
    QCOMPARE(ShopInfo::read(db).name, u"一店新名"_s);
}

// The about box fills its five labels from the settings read from an empty system.ini; each label
// then shows 0. The box has no close button, and only the OK button closes it, accepting.
void TestMaintenance::theAboutBoxShowsTheStartTexts()
{
    TestDatabase t(u"sqlite"_s);
    ScriptedPrompt prompt;
    RunState run = runState(t.db(), t.baseDir());
    QTemporaryDir folder;
    writeFile(folder.filePath(u"system.ini"_s), {});
    run.settings = Startup::readSettings(IniFile(folder.filePath(u"system.ini"_s)));
    ScreenRig rig(run, prompt);
    TAboutFm about(rig.context);
    QCOMPARE(about.windowTitle(), u"关于"_s);
    QStringList lines;
    for (const QString &label :
         {u"softnameLabel"_s, u"memoLabel"_s, u"telLabel"_s, u"webLabel"_s, u"companyLabel"_s})
        lines << childNamed<QLabel>(&about, label)->text();
    QCOMPARE(lines, QStringList(5, u"0"_s));
    QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
    QTest::mouseClick(childNamed<QPushButton>(&about, u"okButton"_s), Qt::LeftButton);
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"

// The board's rules, without windows: icons, counts, details, what the pop-up menu and the
// tool bar allow, the quick find, cancelling a bill and recording the exit.
#include "app/Board.h"
#include "billing/Consumption.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <QTest>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Fixtures;

// Checks the board's rules against a database, without opening any window: the tab and tag lists,
// the state counts, a tag's detail panel, the elapsed-time text, which pop-up and tool-bar actions
// are allowed, the quick find, cancelling a bill and recording a counter's exit. Each test that
// takes a kind column builds a fresh TestDatabase of that kind and fills it through the Fixtures
// helpers before calling Board. std::optional<TagState> is registered with Qt's metatype system so
// a data table can carry it, the empty optional standing for no tag selected.
Q_DECLARE_METATYPE(std::optional<TagState>)

class TestBoard : public QObject
{
    Q_OBJECT
private slots:
    // Each database test runs once for every row of the kind column that TestDatabase::addKindRows
    // supplies, and QFETCH reads it back.
    void tabsAndTagsKeepTheOrderTheyWereAdded_data() { TestDatabase::addKindRows(); }
    void tabsAndTagsKeepTheOrderTheyWereAdded();
    void countsCoverEveryTagButOnlyTheFourWords_data() { TestDatabase::addKindRows(); }
    void countsCoverEveryTagButOnlyTheFourWords();
    void detailsOfFreeAndOccupiedTags_data() { TestDatabase::addKindRows(); }
    void detailsOfFreeAndOccupiedTags();
    void elapsedTimeDropsWholeDays();
    void popupItemsFollowTheIconAndThePermissions_data();
    void popupItemsFollowTheIconAndThePermissions();
    void toolButtonsAnswerForEveryState();
    void popupCheckoutRefusesANothingBill();
    void aRefusalForWantOfAPermissionNamesIt_data();
    void aRefusalForWantOfAPermissionNamesIt();
    void quickFindIsExactAndCaseSensitive();
    void cancellingTheMasterTagDeletesTheLinesOfTheGroup_data() { TestDatabase::addKindRows(); }
    void cancellingTheMasterTagDeletesTheLinesOfTheGroup();
    void cancellingAJoinedTagTouchesOnlyItself_data() { TestDatabase::addKindRows(); }
    void cancellingAJoinedTagTouchesOnlyItself();
    void cancellingWhileAnotherCounterAddsALineLeavesNoLine_data() { TestDatabase::addKindRows(); }
    void cancellingWhileAnotherCounterAddsALineLeavesNoLine();
    void exitTimeGoesToThisRunsLogin_data() { TestDatabase::addKindRows(); }
    void exitTimeGoesToThisRunsLogin();
};

void TestBoard::tabsAndTagsKeepTheOrderTheyWereAdded()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addRoomType(db, u"大厅"_s);
    addRoomType(db, u"VIP"_s);
    addRoomType(db, u"空房型"_s);
    // B2 is added before A1, so a board sorted by number would put A1 first; the expected list
    // checks that insertion order is kept.
    addTag(db, u"B2"_s, u"大厅"_s, u"可用"_s);
    addTag(db, u"A1"_s, u"大厅"_s, u"占用"_s);
    addTag(db, u"V1"_s, u"VIP"_s, u"预定"_s);
    addTag(db, u"01"_s, u"大厅"_s, u"停用"_s);
    addTag(db, u"1"_s, u"大厅"_s, u"维修"_s);
    // a state change must not move the tag on the board (PostgreSQL rewrites updated rows)
    db.execute(Statement(u"update 手牌管理 set 手牌状态="_s).text(u"可用"_s).sql(u" where 手牌号码="_s).text(u"B2"_s));

    // 空房型 has no tags, yet it is still listed as a tab, in the order it was added.
    QCOMPARE(Board::roomTypes(db), (QStringList{u"大厅"_s, u"VIP"_s, u"空房型"_s}));
    const QList<Board::Tag> hall = Board::tagsOf(db, u"大厅"_s);
    QStringList numbers;
    QList<TagState> states;
    for (const Board::Tag &tag : hall) {
        numbers << tag.number;
        states << tag.state;
    }
    // 01 and 1 are separate tags, and V1 is missing because tagsOf returns only the tags of the
    // requested room type.
    QCOMPARE(numbers, (QStringList{u"B2"_s, u"A1"_s, u"01"_s, u"1"_s}));
    // a word outside the four shows as free
    QCOMPARE(states, (QList<TagState>{TagState::Free, TagState::Occupied, TagState::Disabled, TagState::Free}));
    // A room type with no tags gives an empty list, not a failure.
    QVERIFY(Board::tagsOf(db, u"空房型"_s).isEmpty());
    QCOMPARE(Board::tagsOf(db, u"VIP"_s).value(0).state, TagState::Reserved);
}

void TestBoard::countsCoverEveryTagButOnlyTheFourWords()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addTag(db, u"A1"_s, u"大厅"_s, u"可用"_s);
    addTag(db, u"A2"_s, u"大厅"_s, u"占用"_s);
    addTag(db, u"A3"_s, u"大厅"_s, u"占用"_s);
    addTag(db, u"A4"_s, u"大厅"_s, u"预定"_s);
    addTag(db, u"A5"_s, u"大厅"_s, u"停用"_s);
    addTag(db, u"A6"_s, u"大厅"_s, u"维修"_s);
    // X1's room type was never added, so it appears on no tab but still counts toward the total.
    addTag(db, u"X1"_s, u"没有这个房型"_s, u"可用"_s); // on no tab, still counted
    // Of seven tags, free covers only A1 and X1; A6's 维修 falls into none of the four counts, which
    // is why the parts sum to six.
    const Board::Counts n = Board::counts(db);
    QCOMPARE(n.total, 7);
    QCOMPARE(n.free, 2);
    QCOMPARE(n.occupied, 2);
    QCOMPARE(n.reserved, 1);
    QCOMPARE(n.disabled, 1);
}

void TestBoard::detailsOfFreeAndOccupiedTags()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addTag(db, u"A1"_s, u"大厅"_s, u"占用"_s);
    addTag(db, u"A2"_s, u"大厅"_s, u"占用"_s);
    addTag(db, u"A3"_s, u"大厅"_s, u"预定"_s);
    const QDateTime now(QDate(2026, 12, 9), QTime(15, 30, 0));
    const QDateTime arrival(QDate(2026, 12, 9), QTime(13, 5, 30));
    // A2 is opened under master A1, and only A1 gets a deposit (100); A2's deposit stays unset.
    openBill(db, u"A1"_s, u"A1"_s, arrival, u"100"_s);
    openBill(db, u"A2"_s, u"A1"_s, arrival);
    addLine(db, u"A1"_s, u"A1"_s, u"门票"_s, u"38"_s);
    addLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"115.2"_s);
    addLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"10"_s);

    // The current time is passed in, so elapsed is fixed: 15:30:00 minus 13:05:30 gives 02:24:30.
    const std::optional<Board::Details> a1 = Board::details(db, u"A1"_s, now);
    QVERIFY(a1.has_value());
    QCOMPARE(a1->state, TagState::Occupied);
    QCOMPARE(a1->standard, u"标准"_s);
    QCOMPARE(a1->arrival, u"2026-12-09 13:05:30"_s);
    QCOMPARE(a1->elapsed, u"02:24:30"_s);
    QCOMPARE(a1->deposit.toString(), u"100"_s);
    QCOMPARE(a1->amount.toString(), u"153.2"_s); // this tag's lines only, not the group's

    // A2 belongs to A1's group, yet it shows only its own 10, just as A1 shows 38 + 115.2 = 153.2
    // and not the group's 163.2.
    const std::optional<Board::Details> a2 = Board::details(db, u"A2"_s, now);
    QCOMPARE(a2->amount.toString(), u"10"_s);

    // a reserved tag without an open bill reads as free in the panel
    const std::optional<Board::Details> a3 = Board::details(db, u"A3"_s, now);
    QCOMPARE(a3->state, TagState::Free);
    QCOMPARE(a3->arrival, u"0"_s);
    QCOMPARE(a3->elapsed, u"0"_s);
    QVERIFY(a3->deposit.isZero());
    QVERIFY(a3->amount.isZero());

    // An unknown tag number gives no details at all, unlike a known tag without a bill.
    QVERIFY(!Board::details(db, u"无此牌"_s, now).has_value());
    // With no bill and no lines, the amount is zero rather than an error.
    QVERIFY(Board::amount(db, u"A3"_s).isZero());
}

void TestBoard::elapsedTimeDropsWholeDays()
{
    const QDateTime arrival(QDate(2026, 12, 7), QTime(9, 0, 0));
    // 25 h 61 s is one day, one hour, one minute and one second; the day is dropped, which leaves
    // 01:01:01.
    QCOMPARE(Board::elapsedText(arrival, arrival.addSecs(25 * 3600 + 61)), u"01:01:01"_s);
    QCOMPARE(Board::elapsedText(arrival, arrival.addSecs(59)), u"00:00:59"_s);
    // Exactly two days wraps to zero, so the text never shows more than 23:59:59.
    QCOMPARE(Board::elapsedText(arrival, arrival.addSecs(48 * 3600)), u"00:00:00"_s);
}

void TestBoard::popupItemsFollowTheIconAndThePermissions_data()
{
    QTest::addColumn<std::optional<TagState>>("icon");
    QTest::addColumn<bool>("withPermissions");
    // Each expected string holds one character per menu item, in this order, and the test builds
    // its result in the same order.
    QTest::addColumn<QString>("expected"); // open, add, checkout, change state, cancel, move
    QTest::newRow("free") << std::optional<TagState>(TagState::Free) << true << u"100100"_s;
    QTest::newRow("occupied") << std::optional<TagState>(TagState::Occupied) << true << u"011011"_s;
    QTest::newRow("reserved") << std::optional<TagState>(TagState::Reserved) << true << u"100100"_s;
    QTest::newRow("disabled") << std::optional<TagState>(TagState::Disabled) << true << u"000100"_s;
    QTest::newRow("no tag") << std::optional<TagState>() << true << u"000000"_s;
    // Without the four cleared permissions, a free tag keeps only the change-state item, which no
    // permission guards here.
    QTest::newRow("free, no 来宾登记") << std::optional<TagState>(TagState::Free) << false << u"000100"_s;
    // CancelBill is not cleared by the test, so cancel stays available on an occupied tag while
    // add, checkout and move go away.
    QTest::newRow("occupied, no 消费管理, 收银结算, 换牌并单") << std::optional<TagState>(TagState::Occupied) << false
                                                         << u"000010"_s;
}

void TestBoard::popupItemsFollowTheIconAndThePermissions()
{
    QFETCH(std::optional<TagState>, icon);
    QFETCH(bool, withPermissions);
    QFETCH(QString, expected);
    // The test starts from every permission and then clears only the four below, so CancelBill and
    // the others stay granted in both cases.
    Permissions flags = Permissions::all();
    if (!withPermissions) {
        flags.set(Permission::OpenBill, false);
        flags.set(Permission::AddConsumption, false);
        flags.set(Permission::Checkout, false);
        flags.set(Permission::MoveBill, false);
    }
    const Board::PopupItems items = Board::popupItems(icon, flags);
    // Each flag becomes one character so that the whole menu compares as one string and a failure
    // shows every item at once.
    const auto bit = [](bool b) { return b ? u'1' : u'0'; };
    const QString got = QString(bit(items.openBill)) + bit(items.addConsumption) + bit(items.checkout)
                        + bit(items.changeState) + bit(items.cancelBill) + bit(items.moveBill);
    QCOMPARE(got, expected);
}

void TestBoard::toolButtonsAnswerForEveryState()
{
    using K = Board::ToolOutcome::Kind;
    // An empty optional means no tag is selected; every button refuses it with the same message.
    const std::optional<TagState> none;
    QCOMPARE(Board::openBillButton(none).message, u"没有选手牌号！"_s);
    QCOMPARE(Board::openBillButton(TagState::Occupied).message, u"请选择一个没被占用的手牌来开单"_s);
    QCOMPARE(Board::openBillButton(TagState::Free).kind, K::Screen);
    QCOMPARE(Board::openBillButton(TagState::Reserved).kind, K::Nothing); // reserved: the tool button does nothing
    QCOMPARE(Board::openBillButton(TagState::Disabled).kind, K::Nothing);

    QCOMPARE(Board::addConsumptionButton(none).message, u"没有选手牌号！"_s);
    QCOMPARE(Board::addConsumptionButton(TagState::Free).message, u"该手牌还没有开单，无法增加消费！"_s);
    QCOMPARE(Board::addConsumptionButton(TagState::Occupied).kind, K::Screen);
    QCOMPARE(Board::addConsumptionButton(TagState::Reserved).kind, K::Nothing);

    QCOMPARE(Board::checkoutButton(none).message, u"没有选手牌号！"_s);
    QCOMPARE(Board::checkoutButton(TagState::Free).message, u"该手牌还没有开单，无法结帐！"_s);
    QCOMPARE(Board::checkoutButton(TagState::Occupied).kind, K::Screen);
    QCOMPARE(Board::checkoutButton(TagState::Disabled).kind, K::Nothing);
}

void TestBoard::popupCheckoutRefusesANothingBill()
{
    using K = Board::ToolOutcome::Kind;
    // A default Money is zero, and a zero total is the only case shown to be refused; positive and
    // negative totals both go on to the checkout screen.
    QCOMPARE(Board::popupCheckout(Money()).message, u"操作失败:消费金额为0,不能结帐."_s);
    QCOMPARE(Board::popupCheckout(*Money::parse(u"153.2"_s)).kind, K::Screen);
    QCOMPARE(Board::popupCheckout(*Money::parse(u"-5"_s)).kind, K::Screen); // a negative bill is settled too
}

void TestBoard::aRefusalForWantOfAPermissionNamesIt_data()
{
    QTest::addColumn<int>("permission");
    QTest::addColumn<QString>("message");
    QTest::newRow("营业查询") << int(Permission::Queries) << u"操作失败:您没有营业查询权限,请让有此权限的管理员来操作!"_s;
    QTest::newRow("撤单") << int(Permission::CancelBill) << u"操作失败:您没有撤单权限,请让有此权限的管理员来操作!"_s;
    QTest::newRow("收银结算") << int(Permission::Checkout) << u"操作失败:您没有收银结算权限,请让有此权限的管理员来操作!"_s;
}

void TestBoard::aRefusalForWantOfAPermissionNamesIt()
{
    QFETCH(int, permission);
    QFETCH(QString, message);
    // The permission goes through the data table as an int and is cast back, so the Permission
    // enum does not have to be registered as a metatype.
    QCOMPARE(noPermissionMessage(Permission(permission)), message);
}

void TestBoard::quickFindIsExactAndCaseSensitive()
{
    const QStringList numbers{u"a1"_s, u"A1"_s, u"A10"_s, u"01"_s};
    // Both a1 and A1 exist; the match is exact, so each finds its own index (1 and 0).
    QCOMPARE(Board::findTag(numbers, u"A1"_s), 1);
    QCOMPARE(Board::findTag(numbers, u"a1"_s), 0);
    // Neither a suffix (1 in A1 and 01) nor a prefix (A) is enough, and -1 means not found.
    QCOMPARE(Board::findTag(numbers, u"1"_s), -1);
    QCOMPARE(Board::findTag(numbers, u"A"_s), -1);
    // An empty query finds nothing instead of matching the first tag.
    QCOMPARE(Board::findTag(numbers, QString()), -1);
}

// Cancelling the master cancels the group: every tag of it is freed with its open bill, or a
// tag left occupied would take lines onto a bill that is gone.
void TestBoard::cancellingTheMasterTagDeletesTheLinesOfTheGroup()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s})
        addTag(db, tag, u"大厅"_s, u"占用"_s);
    const QDateTime at = QDateTime::currentDateTime();
    // A1 and A2 share master A1, while A3 is its own master, so cancelling A1 must reach A2 but
    // not A3.
    openBill(db, u"A1"_s, u"A1"_s, at);
    openBill(db, u"A2"_s, u"A1"_s, at);
    openBill(db, u"A3"_s, u"A3"_s, at);
    addLine(db, u"A1"_s, u"A1"_s, u"门票"_s, u"38"_s);
    addLine(db, u"A2"_s, u"A1"_s, u"门票"_s, u"38"_s);
    addLine(db, u"A3"_s, u"A3"_s, u"门票"_s, u"38"_s);

    Board::cancelBill(db, u"A1"_s);
    QCOMPARE(Board::cancelledMessage(), u"撤单完毕"_s);
    QCOMPARE(*Board::storedState(db, u"A1"_s), u"可用"_s);
    QCOMPARE(*Board::storedState(db, u"A2"_s), u"可用"_s);
    QCOMPARE(*Board::storedState(db, u"A3"_s), u"占用"_s); // another bill
    QCOMPARE(count(db, u"手牌开单"_s), 1);
    QCOMPARE(db.scalar(Statement(u"select 手牌号码 from 手牌开单"_s)).toString(), u"A3"_s);
    QCOMPARE(count(db, u"手牌消费"_s), 1); // only A3's line is left
    QCOMPARE(db.scalar(Statement(u"select 手牌号码 from 手牌消费"_s)).toString(), u"A3"_s);
    // Cancelling writes no checkout records and leaves the 单据号 counter at 0, so a cancel uses up
    // no bill number.
    QCOMPARE(count(db, u"结帐管理"_s), 0);
    QCOMPARE(count(db, u"结帐明细"_s), 0);
    QCOMPARE(db.scalar(Statement(u"select 单据号 from 单据号"_s)).toInt(), 0);
}

void TestBoard::cancellingAJoinedTagTouchesOnlyItself()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    for (const QString &tag : {u"A1"_s, u"A2"_s})
        addTag(db, tag, u"大厅"_s, u"占用"_s);
    const QDateTime at = QDateTime::currentDateTime();
    openBill(db, u"A1"_s, u"A1"_s, at);
    openBill(db, u"A2"_s, u"A1"_s, at);
    addLine(db, u"A1"_s, u"A1"_s, u"门票"_s, u"38"_s);
    addLine(db, u"A2"_s, u"A1"_s, u"门票"_s, u"38"_s);
    addLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"8"_s);

    // A2 is a joined tag, not the master; only its bill and its two lines go, and A1 keeps its 38.
    Board::cancelBill(db, u"A2"_s);
    QCOMPARE(*Board::storedState(db, u"A2"_s), u"可用"_s);
    QCOMPARE(*Board::storedState(db, u"A1"_s), u"占用"_s);
    QCOMPARE(count(db, u"手牌开单"_s), 1);
    QCOMPARE(count(db, u"手牌消费"_s), 1);
    QCOMPARE(Board::amount(db, u"A1"_s).toString(), u"38"_s);
}

// A line that another counter is adding while the bill is cancelled goes with the bill, or is
// refused there: it is never left on the freed tag for its next guest to pay.
void TestBoard::cancellingWhileAnotherCounterAddsALineLeavesNoLine()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addTag(db, u"A1"_s, u"大厅"_s, u"占用"_s);
    openBill(db, u"A1"_s, u"A1"_s, QDateTime::currentDateTime());
    // Only on PostgreSQL is the insert slowed with a trigger; on other kinds the timing is not
    // forced, and either outcome is accepted.
    if (db.kind() == DbKind::PostgreSql) {
        // Each insert of a line takes half a second: the cancel below arrives in the middle of it.
        db.executeScript(u"create function slow_line() returns trigger as $$ begin perform pg_sleep(0.5); return new; "
                         u"end $$ language plpgsql;\n"
                         u"create trigger slow_line before insert on 手牌消费 for each row execute function slow_line();\n"_s);
    }
    // added is written by the other thread and read only after join, which orders the two
    // accesses.
    bool added = false;
    std::thread otherCounter([&] {
        const QString name = u"adding-counter"_s;
        {
            const Database own = Database::open(t.connectionString(), t.baseDir(), name);
            Consumption::Line line;
            line.tag = line.master = u"A1"_s;
            line.item = u"茶水"_s;
            line.price = Money::fromUnits(12);
            line.time = QDateTime::currentDateTime();
            try {
                Consumption::post(own, line);
                added = true;
            } catch (const Refusal &) {
                // the bill was cancelled first
            }
        }
        Database::remove(name);
    });
    // The main thread waits 250 ms, half of the trigger's 500 ms sleep, so the cancel is sent
    // while the insert is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    Board::cancelBill(db, u"A1"_s);
    otherCounter.join();
    if (db.kind() == DbKind::PostgreSql)
        QVERIFY(added); // the window was hit: the line was written before the cancel went on
    QCOMPARE(count(db, u"手牌消费"_s), 0);
    QCOMPARE(count(db, u"手牌开单"_s), 0);
    QCOMPARE(*Board::storedState(db, u"A1"_s), u"可用"_s);
}

void TestBoard::exitTimeGoesToThisRunsLogin()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // The second counter opens its own connection to the same database, like a second program
    // logging in.
    const Database other = t.openAnother(u"second-counter"_s);
    const QDateTime morning(QDate(2026, 12, 9), QTime(8, 0, 0));
    const std::optional<Login::LoggedIn> mine = Login::logIn(db, u"超级管理员"_s, u"1"_s, morning);
    QVERIFY(mine.has_value());
    // another counter logs in later, on its own connection
    const std::optional<Login::LoggedIn> theirs = Login::logIn(other, u"超级管理员"_s, u"1"_s, morning.addSecs(3600));
    QVERIFY(theirs.has_value());
    // Each login gets its own startup record, so an exit has to be written to a specific record
    // and not to the latest one.
    QVERIFY(mine->record != theirs->record);
    Login::recordExit(db, mine->record, morning.addSecs(7200));
    // Ordering by id puts the first login first; the test expects its record to have the lower id.
    Cursor c = db.query(Statement(u"select * from 启动记录 order by id"_s));
    QVERIFY(c.next());
    QCOMPARE(c.integer(u"id"_s), mine->record);
    QCOMPARE(c.dateTime(u"退出时间"_s), morning.addSecs(7200));
    QVERIFY(c.next());
    // The later login has not exited, so its exit time stays null; recordExit touched only the
    // record it was given.
    QVERIFY(c.isNull(u"退出时间"_s));
}

// Runs the tests without a GUI application, since none of them opens a window.
QTEST_GUILESS_MAIN(TestBoard)
#include "tst_board.moc"

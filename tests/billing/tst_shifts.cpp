// A counter's shift: its sheet adds up exactly its own records (cash, card, WeChat, a free bill, a
// cancelled bill, a deleted line, a deposit, a recharge), the drawer it expects and the difference
// at hand-over; and the road through the windows from login to hand-over.
#include "app/Board.h"
#include "app/LgUt.h"
#include "app/MainUt.h"
#include "billing/Checkout.h"
#include "billing/Consumption.h"
#include "billing/JbUt.h"
#include "billing/OpenBill.h"
#include "billing/Shifts.h"
#include "members/Members.h"
#include "report/ReportPreviewUt.h"
#include "session/OperationLog.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

const QDateTime Opened(QDate(2026, 12, 13), QTime(9, 0, 0));

QDateTime at(int minutes)
{
    return Opened.addSecs(60 * minutes);
}

void occupy(const Database &db, const QString &tag, const QString &item, const QString &price)
{
    addTag(db, tag, u"大厅"_s, u"占用"_s);
    openBill(db, tag, tag, Opened);
    addLine(db, tag, tag, item, price);
}

// A morning at the counter: a bill settled before the shift opened (not the shift's), then in
// the shift A1 opened with a cash deposit of 50 and settled for 88 (the deposit and 38 in cash),
// A2 paid 100 by member card, A3 paid 58 of 60 by WeChat, A4 given away (30), A5 cancelled (20),
// a line of 15 deleted on A6, which stays open, and a recharge of 500.
void morning(const Database &db)
{
    addRoomType(db, u"大厅"_s);
    addMemberType(db, u"金卡"_s, 1);
    const qint64 member = addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"300"_s, 0);
    occupy(db, u"A0"_s, u"茶水"_s, u"12"_s);
    Checkout::settle(db, settlementFor(db, u"A0"_s), at(-10));

    Shifts::open(db, u"收银员甲"_s, u"100"_s, Opened);
    addTag(db, u"A1"_s, u"大厅"_s, u"可用"_s);
    OpenBill::Request r;
    r.master = u"A1"_s;
    r.tags = {u"A1"_s};
    r.roomType = u"大厅"_s;
    r.deposit = u"50"_s;
    r.operatorName = u"收银员甲"_s;
    r.now = at(1);
    OpenBill::open(db, r);
    addLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"88"_s);
    Checkout::settle(db, settlementFor(db, u"A1"_s), at(30));

    occupy(db, u"A2"_s, u"按摩"_s, u"100"_s);
    Checkout::Settlement card = settlementFor(db, u"A2"_s);
    card.member = Checkout::Member{member, u"8001"_s, u"会员"_s, u"金卡"_s, 0, Money::fromUnits(300), u"可用"_s};
    card.payment = Checkout::Payment::Card;
    Checkout::settle(db, card, at(40));

    occupy(db, u"A3"_s, u"浴资"_s, u"60"_s);
    Checkout::Settlement wechat = settlementFor(db, u"A3"_s);
    wechat.received = Money::fromUnits(58);
    wechat.mayWaive = true; // 2 off: more than 抹零 allows, the cashier holds 免单
    wechat.payments = {{u"微信"_s, Payments::Kind::External, Money::fromUnits(58), u"wx-1"_s}};
    Checkout::settle(db, wechat, at(50));

    occupy(db, u"A4"_s, u"果盘"_s, u"30"_s);
    Checkout::Settlement free = settlementFor(db, u"A4"_s);
    free.received = Money();
    free.mayWaive = true;
    Checkout::settleFree(db, free, at(60));

    occupy(db, u"A5"_s, u"可乐"_s, u"20"_s);
    Board::cancelBill(db, u"A5"_s, u"收银员甲"_s, at(70));

    occupy(db, u"A6"_s, u"搓背"_s, u"15"_s);
    Consumption::remove(db, db.scalar(Statement(u"select id from 手牌消费 where 手牌号码='A6'"_s)).toLongLong(),
                        u"收银员甲"_s, at(80));
    Members(db).recharge(member, Money::fromUnits(500), {}, u"收银员甲"_s, at(90));
}

} // namespace

class TestShifts : public QObject
{
    Q_OBJECT
private slots:
    void theSheetAddsUpTheShiftsOwnRecords_data() { TestDatabase::addKindRows(); }
    void theSheetAddsUpTheShiftsOwnRecords();
    void aShiftIsTakenOverAndHandedOverOnce_data() { TestDatabase::addKindRows(); }
    void aShiftIsTakenOverAndHandedOverOnce();
    void fromLoginToHandOverThroughTheWindows();
};

void TestShifts::theSheetAddsUpTheShiftsOwnRecords()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    morning(db);
    const Shifts::Sheet sheet = Shifts::sheet(db, at(120));
    QCOMPARE(Shifts::sheetLines(sheet, Money::fromUnits(690)).mid(3),
             (QStringList{
                 u"结帐单数: 3"_s,
                 u"消费金额: 248.00"_s,
                 u"实收金额: 246.00"_s,
                 u"优惠金额: 2.00"_s,
                 u"免单: 1 单 30.00"_s,
                 u"撤单: 1 单 20.00"_s,
                 u"删除明细: 1 条 15.00"_s,
                 u"收款-现金: 2 笔 88.00"_s, // 50 of it from the deposit
                 u"收款-会员卡: 1 笔 100.00"_s,
                 u"收款-微信: 1 笔 58.00"_s,
                 u"会员充值: 1 笔 500.00"_s,
                 u"押金收取: 50.00"_s,
                 u"押金抵扣: 50.00"_s,
                 u"押金退还: 0.00"_s,
                 u"在店押金: 0.00"_s,
                 u"未结手牌: 1 块: A6"_s,
                 u"备用金: 100.00"_s,
                 u"现金收入: 588.00"_s, // 38 cash + 50 deposit + 500 recharge
                 u"现金支出: 0.00"_s,
                 u"应有现金: 688.00"_s,
                 u"实点现金: 690.00"_s,
                 u"差额: 2.00"_s,
             }));

    QCOMPARE(Shifts::close(db, sheet, u"690"_s, u"收银员甲"_s, at(121)), Money::fromUnits(2));
    Cursor c = db.query(Statement(u"select * from 班次"_s));
    QVERIFY(c.next());
    QCOMPARE(c.text(u"状态"_s), Shifts::Closed);
    QCOMPARE(c.money(u"应有现金"_s), Money::fromUnits(688));
    QCOMPARE(c.money(u"实点现金"_s), Money::fromUnits(690));
    QCOMPARE(c.money(u"差额"_s), Money::fromUnits(2));
    QCOMPARE(c.text(u"交班人"_s), u"收银员甲"_s);
    // What was written after the hand-over belongs to no shift.
    QVERIFY(!Shifts::current(db));
    QVERIFY(Shifts::stamp(db).isNull());
}

void TestShifts::aShiftIsTakenOverAndHandedOverOnce()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    QVERIFY_THROWS_EXCEPTION(Refusal, Shifts::open(db, u"甲"_s, u"-1"_s, Opened));
    QVERIFY_THROWS_EXCEPTION(Refusal, Shifts::open(db, u"甲"_s, u"一百"_s, Opened));
    const Shifts::Shift first = Shifts::open(db, u"甲"_s, u"100"_s, Opened);
    // The next operator at this counter takes the open shift over as it stands.
    const Shifts::Shift taken = Shifts::open(db, u"乙"_s, u"300"_s, at(60));
    QCOMPARE(taken.id, first.id);
    QCOMPARE(taken.openedBy, u"甲"_s);
    QCOMPARE(taken.openingFloat, Money::fromUnits(100));
    const Shifts::Sheet sheet = Shifts::sheet(db, at(120));
    QVERIFY_THROWS_EXCEPTION(Refusal, Shifts::close(db, sheet, u"很多"_s, u"乙"_s, at(121)));
    QVERIFY(Shifts::current(db));
    Shifts::close(db, sheet, u"100"_s, u"乙"_s, at(121));
    // The sheet of a shift handed over meanwhile closes nothing.
    QVERIFY_THROWS_EXCEPTION(Refusal, Shifts::close(db, sheet, u"100"_s, u"乙"_s, at(122)));
    QCOMPARE(db.scalar(Statement(u"select count(*) from 操作日志 where 动作='开班'"_s)).toInt(), 1);
    QCOMPARE(db.scalar(Statement(u"select count(*) from 操作日志 where 动作='交班'"_s)).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(Refusal, Shifts::sheet(db, at(130))); // nothing open to hand over
}

// Log in (opening the shift with a float of 200), settle two bills, cancel one, delete a line,
// hand over with the cash counted; the printed sheet, the shift row and the log agree.
void TestShifts::fromLoginToHandOverThroughTheWindows()
{
    TestDatabase t(u"sqlite"_s);
    const Database &db = t.db();
    addRoomType(db, u"大厅"_s);
    for (const auto &[tag, price] : {std::pair{u"A1"_s, u"88"_s}, std::pair{u"A2"_s, u"40"_s}, std::pair{u"A3"_s, u"25"_s}})
        occupy(db, tag, u"足疗"_s, price);
    addLine(db, u"A2"_s, u"A2"_s, u"茶水"_s, u"10"_s);

    ScriptedPrompt prompt;
    RunState run = runState(db, t.baseDir());
    run.CurrentOperator.clear();
    TLgFm login(std::move(run), prompt);
    login.show();
    prompt.inputAnswers = {u"200"_s};
    login.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"1"_s);
    QTest::mouseClick(login.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    TMainFm *board = login.mainWindow();
    QVERIFY(board);
    const QDateTime now = QDateTime::currentDateTime();
    Checkout::settle(db, settlementFor(db, u"A1"_s), now);
    Consumption::remove(db, db.scalar(Statement(u"select id from 手牌消费 where 项目名='茶水'"_s)).toLongLong(),
                        u"超级管理员"_s, now);
    Checkout::settle(db, settlementFor(db, u"A2"_s), now);
    Board::cancelBill(db, u"A3"_s, u"超级管理员"_s, now);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"sheet.pdf"_s);
    QSignalSpy next(&login, &TLgFm::nextOperatorRequested);
    ModalCloser windows([&](QDialog *d) {
        if (auto *preview = qobject_cast<TReportPreviewFm *>(d)) {
            prompt.fileAnswers = {pdf};
            preview->saveAsPdf();
        } else if (d->windowTitle() == u"交班"_s) {
            childNamed<QLineEdit>(d, u"countedEdit"_s)->setText(u"327.5"_s);
            QCOMPARE(childNamed<QLabel>(d, u"differenceLabel"_s)->text(), u"-0.50"_s);
            FormDriver::press(d, u"handOverButton"_s);
        }
    });
    board->findChild<QAction *>(u"toolShift"_s)->trigger();
    QCOMPARE(windows.captions.first(), u"交班"_s);
    QCOMPARE(next.count(), 1); // the next operator is to log in
    QVERIFY(prompt.shown.contains(u"交班完毕,请下一位操作员登录."_s));

    const QString printed = FormDriver::pdfText(pdf).remove(u' ');
    for (const QString &figure : {u"结帐单数2"_s, u"实收金额128.00"_s, u"撤单1单25.00"_s, u"删除明细1条10.00"_s,
                                  u"应有现金328.00"_s, u"实点现金327.50"_s, u"差额-0.50"_s})
        QVERIFY2(printed.contains(figure), qPrintable(figure + u" in " + printed));
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 差额 from 班次"_s))), -*Money::parse(u"0.5"_s));
    QStringList actions;
    Cursor log = db.query(Statement(u"select 动作 from 操作日志 order by id"_s));
    while (log.next())
        actions << log.text(u"动作"_s);
    QCOMPARE(actions, (QStringList{u"登录"_s, u"开班"_s, u"删除明细"_s, u"撤单"_s, u"交班"_s}));
}

QTEST_MAIN(TestShifts)
#include "tst_shifts.moc"

// The checkout screen: what it shows, member lookup and rates through its keys, the
// checks before writing, and that leaving writes nothing.
#include "billing/CheckOutUt.h"
#include "card/CardReader.h"
#include "support/Fixtures.h"
#include "support/ModalCloser.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// The checkout screen over a group of two tags with lines, opened on master A1.
struct Screen : ScreenTest<TCheckOutFm>
{
    // Seeds the sqlite test database before the form exists. It sets the bill counter to 41, adds
    // two member types, and adds two members with passwords, balances and points. It also opens
    // tags A1 and A2 under master A1 with a deposit of 50 each. Their two lines add up to a
    // consumption of 200. Only the A1 line has a value in the last argument, which matches the
    // single 服务生提成 row the card settlement expects.
    explicit Screen(const Permissions &flags = Permissions::all()) : ScreenTest(u"sqlite"_s)
    {
        setBillCounter(db(), 41);
        addMemberType(db(), u"金卡"_s, 0.85);
        addMemberType(db(), u"银卡"_s, 0.875);
        addMember(db(), u"8001"_s, u"1234"_s, u"金卡"_s, u"100"_s, 500);
        addMember(db(), u"8002"_s, u"5678"_s, u"银卡"_s, u"0"_s, 0);
        for (const QString &tag : {u"A1"_s, u"A2"_s}) {
            addTag(db(), tag, u"大厅"_s, u"占用"_s);
            openBill(db(), tag, u"A1"_s, QDateTime(QDate(2026, 12, 9), QTime(10, 0, 0)), u"50"_s);
        }
        addFullLine(db(), u"A1"_s, u"A1"_s, u"足疗"_s, u"150"_s, 1, 1, u"10"_s);
        addFullLine(db(), u"A2"_s, u"A1"_s, u"茶水"_s, u"25"_s, 1, 2, QString());
        // Permissions are stored before open() builds the form, so a test that withholds one
        // passes its flags to the constructor rather than changing them afterwards.
        run.permissions = flags;
        open();
    }
    // Each call builds a fresh form for tag A1 from the current database and run settings, which
    // lets a test reopen the screen after leaving or after changing the shop name.
    void open() { show(std::make_unique<TCheckOutFm>(ctx(), u"A1"_s)); }
    qint64 rows(const QString &table) const { return count(db(), table); }
};

} // namespace

// Each slot builds its own Screen seeded the same way, so the expected amounts below all start
// from a consumption of 200 and a deposit of 50.
class TestCheckoutScreen : public QObject
{
    Q_OBJECT
private slots:
    void showsTheBillOnOpening();
    void memberLookupAppliesTheTypeRateToTheReceivedAmount();
    void rateIsAppliedToTheConsumptionOnce();
    void failedLookupForgetsTheEarlierMember();
    void leavingWritesNothingAndKeepsTheNumber();
    void freeBillNeedsItsPermission();
    void receivedAmountIsCheckedBeforeWriting();
    void settlingByCardWritesTheBill();
    void previewShowsTheScreenAndWritesNothing();
};

void TestCheckoutScreen::showsTheBillOnOpening()
{
    Screen s;
    QCOMPARE(s.form->windowTitle(), u"顾客结帐"_s);
    // The counter was set to 41, so the form shows the next number, 42, without having written it.
    QCOMPARE(s.label(u"lblBillNo"_s), u"42"_s);
    QCOMPARE(s.label(u"lblTag"_s), u"A1"_s);
    QCOMPARE(s.label(u"lblConsumption"_s), u"200"_s);
    // With no member and a rate of 1, the received amount starts at the full consumption of 200.
    QCOMPARE(s.edit(u"EditReceived"_s)->text(), u"200"_s);
    QCOMPARE(s.label(u"lblCustomer"_s), u"散客"_s);
    QCOMPARE(s.label(u"lblDeposit"_s), u"50"_s); // the master's; A2's row repeats it
    // Net due is the consumption less the master's deposit: 200 - 50 = 150, so nothing is
    // refunded.
    QCOMPARE(s.label(u"lblNetDue"_s), u"150"_s);
    QCOMPARE(s.label(u"lblRefund"_s), u"0"_s);
    QCOMPARE(s.label(u"lblArrival"_s), u"2026-12-09 10:00:00"_s);
    QCOMPARE(s.edit(u"EditRate"_s)->text(), u"1"_s);
    QCOMPARE(s.edit(u"EditCard"_s)->text(), u"1"_s);
    QCOMPARE(s.edit(u"EditCard"_s)->selectedText(), u"1"_s);
    QCOMPARE(s.edit(u"EditRemark"_s)->text(), u"无"_s);
    QCOMPARE(s.label(u"lblMemberCard"_s), u"非会员"_s);
    QCOMPARE(s.label(u"lblMemberName"_s), u"散客"_s);
    QCOMPARE(s.label(u"lblPoints"_s), u"0"_s);
    QCOMPARE(s.label(u"lblBalance"_s), u"0"_s);
    auto *tags = s.child<QListWidget>(u"ListTags"_s);
    QCOMPARE(tags->count(), 2);
    QCOMPARE(tags->item(1)->text(), u"A2"_s);
    // The grid lists both lines of the group, one from each tag.
    QCOMPARE(s.child<DataGrid>(u"DBGrid1"_s)->totalCount(), 2);
    QVERIFY(!s.child<QPushButton>(u"ButtonReadCard"_s)->isEnabled()); // reader not started
    QVERIFY(!s.child<QPushButton>(u"ButtonCredit"_s)->isVisible());
    QVERIFY(s.child<QRadioButton>(u"RadioCash"_s)->isChecked());
}

void TestCheckoutScreen::memberLookupAppliesTheTypeRateToTheReceivedAmount()
{
    Screen s;
    s.enter(u"EditCard"_s, u"8001"_s);
    s.enter(u"EditPassword"_s, u"1234"_s);
    // An empty prompt list means the lookup found the member without any message.
    QVERIFY(s.prompt.shown.isEmpty());
    QCOMPARE(s.label(u"lblMemberCard"_s), u"8001"_s);
    QCOMPARE(s.label(u"lblMemberName"_s), u"会员8001"_s);
    QCOMPARE(s.label(u"lblCustomer"_s), u"会员8001"_s);
    QCOMPARE(s.label(u"lblMemberType"_s), u"金卡"_s);
    QCOMPARE(s.label(u"lblPoints"_s), u"500"_s);
    QCOMPARE(s.label(u"lblBalance"_s), u"100"_s);
    // The 金卡 rate replaces 1, and the received amount becomes 200 × 0.85 = 170.
    QCOMPARE(s.edit(u"EditRate"_s)->text(), u"0.85"_s);
    QCOMPARE(s.edit(u"EditReceived"_s)->text(), u"170"_s);
    QCOMPARE(s.label(u"lblConsumption"_s), u"200"_s); // the lookup leaves the consumption alone

    Screen silver;
    silver.enter(u"EditCard"_s, u"8002"_s);
    silver.enter(u"EditPassword"_s, u"5678"_s);
    // The 银卡 rate of 0.875 is shown rounded to 0.88. The received amount follows the shown rate:
    // 200 × 0.88 = 176 rather than 175.
    QCOMPARE(silver.edit(u"EditRate"_s)->text(), u"0.88"_s);
    QCOMPARE(silver.edit(u"EditReceived"_s)->text(), u"176"_s);
}

// The received amount is the consumption at the rate shown, however often Enter is pressed or
// a member is looked up; what the rate box shows is what was charged.
void TestCheckoutScreen::rateIsAppliedToTheConsumptionOnce()
{
    Screen s;
    s.enter(u"EditRate"_s, u"0.9"_s);
    QCOMPARE(s.edit(u"EditReceived"_s)->text(), u"180"_s);
    QTest::keyClick(s.edit(u"EditRate"_s), Qt::Key_Return);
    // A second Return recomputes from the consumption rather than from 180; compounding the rate
    // would give 162.
    QCOMPARE(s.edit(u"EditReceived"_s)->text(), u"180"_s);
    QCOMPARE(s.label(u"lblConsumption"_s), u"200"_s);
    // a member's rate replaces the typed one rather than multiplying it
    s.enter(u"EditCard"_s, u"8001"_s);
    s.enter(u"EditPassword"_s, u"1234"_s);
    // Entering the password twice must not apply 0.85 twice, which would give 144.5 instead of
    // 170.
    s.enter(u"EditPassword"_s, u"1234"_s);
    QCOMPARE(s.edit(u"EditRate"_s)->text(), u"0.85"_s);
    QCOMPARE(s.edit(u"EditReceived"_s)->text(), u"170"_s);
    QVERIFY(s.prompt.shown.isEmpty());

    // what is not a rate is refused as typed, never rewritten into another number
    for (const QString &bad : {u"0a.7-"_s, u"1e30"_s, u"0"_s, u"5"_s}) {
        // "0" and "5" fall outside the range above 0 up to 1. Each bad entry stays as typed, and
        // the received amount keeps its last good value of 170.
        s.enter(u"EditRate"_s, bad);
        QCOMPARE(s.edit(u"EditRate"_s)->text(), bad);
        QCOMPARE(s.prompt.last(), u"打折率必须是大于0且不大于1的数字!"_s);
        QCOMPARE(s.edit(u"EditReceived"_s)->text(), u"170"_s);
    }
    // nothing received for a bill of 200 is not settled as paid
    s.enter(u"EditRate"_s, u"0.85"_s);
    // Setting the text directly skips any recompute, so settling sees 0 received against a bill of
    // 200 and points to the free bill instead.
    s.edit(u"EditReceived"_s)->setText(u"0"_s);
    s.click(u"ButtonSettle"_s);
    QVERIFY(s.prompt.last().contains(u"免单[F3]"_s));
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
    // a received amount that is no plain number is refused, not read as another
    s.edit(u"EditReceived"_s)->setText(u"1,5"_s);
    s.click(u"ButtonSettle"_s);
    QCOMPARE(s.prompt.last(), u"实收金额必须是数字!"_s);
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
}

void TestCheckoutScreen::failedLookupForgetsTheEarlierMember()
{
    Screen s;
    s.enter(u"EditCard"_s, u"8001"_s);
    s.enter(u"EditPassword"_s, u"1234"_s);
    // member() holds the found member as an optional, so its presence is what a lookup leaves
    // behind.
    QVERIFY(s.form->member().has_value());
    s.enter(u"EditCard"_s, u"8002"_s);
    // A wrong password for 8002 drops the earlier member 8001 rather than keeping it.
    s.enter(u"EditPassword"_s, u"wrong"_s);
    QCOMPARE(s.prompt.shown,
             QStringList{u"没有找到该会员的信息，请检查该会员是否处于停用状态，或者是您密码错误！"_s});
    QVERIFY(!s.form->member().has_value());
    QCOMPARE(s.label(u"lblMemberCard"_s), u"非会员"_s);
    QCOMPARE(s.label(u"lblCustomer"_s), u"散客"_s);
    QCOMPARE(s.edit(u"EditRate"_s)->text(), u"1"_s); // the member's discount went with the member
    QCOMPARE(s.edit(u"EditReceived"_s)->text(), u"200"_s);
    QVERIFY(s.edit(u"EditPassword"_s)->text().isEmpty());
    // The password is emptied and the card number left selected, ready to be retyped.
    QCOMPARE(s.edit(u"EditCard"_s)->selectedText(), u"8002"_s);

    s.click(u"ButtonSettle"_s);
    // Settling after the failed lookup records a non-member bill, and the earlier member's points
    // stay at 500.
    QCOMPARE(s.t.db().scalar(Statement(u"select 会员卡号 from 结帐管理"_s)).toString(), u"非会员"_s);
    QCOMPARE(s.t.db().scalar(Statement(u"select 当前积分 from 会员管理 where 会员卡号='8001'"_s)).toInt(), 500);
}

void TestCheckoutScreen::leavingWritesNothingAndKeepsTheNumber()
{
    Screen s;
    s.click(u"ButtonExit"_s);
    // Exit rejects the dialog; no bill is written and both tags' lines remain.
    QCOMPARE(s.form->result(), int(QDialog::Rejected));
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
    QCOMPARE(s.rows(u"手牌消费"_s), 2);
    s.open();
    // The reopened form shows 42 again, so leaving did not use up the number.
    QCOMPARE(s.label(u"lblBillNo"_s), u"42"_s);
}

void TestCheckoutScreen::freeBillNeedsItsPermission()
{
    Permissions flags = Permissions::all();
    flags.set(Permission::FreeBill, false);
    Screen s(flags);
    s.click(u"ButtonFree"_s);
    // Without FreeBill the refusal is the only prompt, no bill is written and the form stays open.
    QCOMPARE(s.prompt.shown, QStringList{u"操作失败:您没有免单权限,请让有更高权限的人来操作!"_s});
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
    QVERIFY(s.form->isVisible());

    Screen allowed;
    allowed.click(u"ButtonFree"_s);
    QCOMPARE(allowed.prompt.shown, QStringList{u"谢谢光临！"_s});
    // With the permission, the bill is written with status 免单 and the dialog is accepted.
    QCOMPARE(allowed.t.db().scalar(Statement(u"select 状态 from 结帐管理"_s)).toString(), u"免单"_s);
    QCOMPARE(allowed.form->result(), int(QDialog::Accepted));
}

void TestCheckoutScreen::receivedAmountIsCheckedBeforeWriting()
{
    Screen s;
    // An empty text, a lone point and a second point are each refused. prompt.last() is checked
    // because prompts pile up across the loop.
    for (const QString &bad : {QString(), u"."_s, u"1.2.3"_s}) {
        s.edit(u"EditReceived"_s)->setText(bad);
        s.click(u"ButtonSettle"_s);
        QCOMPARE(s.prompt.last(), u"实收金额必须是数字!"_s);
    }
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
    QCOMPARE(s.rows(u"手牌消费"_s), 2);
}

void TestCheckoutScreen::settlingByCardWritesTheBill()
{
    Screen s;
    s.child<QRadioButton>(u"RadioCard"_s)->setChecked(true);
    s.click(u"ButtonSettle"_s); // nobody's card to charge yet
    // Card payment with no member found is refused before anything is written.
    QCOMPARE(s.prompt.shown, QStringList{u"卡内扣除前请先输入会员卡号和密码,找到会员后再结帐!"_s});
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
    s.prompt.shown.clear();
    s.enter(u"EditCard"_s, u"8001"_s);
    s.enter(u"EditPassword"_s, u"1234"_s);
    s.child<QRadioButton>(u"RadioCard"_s)->setChecked(true);
    s.edit(u"EditRemark"_s)->setText(u"老客户"_s);
    s.click(u"ButtonSettle"_s); // 100 on the card, 170 to pay, 50 of it by the deposit
    // Of the 170 received, the deposit of 50 covers part, leaving 120 for the card; the card's 100
    // is not enough.
    QCOMPARE(s.prompt.shown, QStringList{u"卡内余额不足!卡内金额 100,本单需扣 120."_s});
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
    // Raising the balance to 300 lets the same settlement go through, after which the card drops
    // by 120 to 180.
    s.t.db().execute(Statement(u"update 会员管理 set 卡内金额="_s).money(Money::fromUnits(300)).sql(u" where 会员卡号='8001'"_s));
    s.prompt.shown.clear();
    s.click(u"ButtonSettle"_s);
    QCOMPARE(s.prompt.shown, QStringList{u"谢谢光临！"_s});
    // The settled bill takes the number the screen showed, 42.
    QCOMPARE(s.form->settledNumber(), 42);
    const Database &db = s.t.db();
    Cursor c = db.query(Statement(u"select * from 结帐管理"_s));
    QVERIFY(c.next());
    QCOMPARE(c.text(u"结帐单号"_s), u"42"_s);
    QCOMPARE(c.money(u"实收金额"_s).toString(), u"170"_s);
    QCOMPARE(c.money(u"消费金额"_s).toString(), u"200"_s);
    QCOMPARE(c.text(u"结帐方式"_s), u"组合支付"_s); // the cash deposit and the card
    QCOMPARE(c.text(u"会员卡号"_s), u"8001"_s);
    QCOMPARE(c.text(u"备注"_s), u"老客户"_s);
    QCOMPARE(c.text(u"营业员"_s), u"超级管理员"_s);
    QCOMPARE(c.dateTime(u"进店时间"_s), QDateTime(QDate(2026, 12, 9), QTime(10, 0, 0)));
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 卡内金额 from 会员管理 where 会员卡号='8001'"_s))).toString(),
             u"180"_s);
    // There is one detail row per line and one commission row, and no open tag remains for A1 or
    // A2.
    QCOMPARE(s.rows(u"结帐明细"_s), 2);
    QCOMPARE(s.rows(u"服务生提成"_s), 1);
    QCOMPARE(s.rows(u"手牌开单"_s), 0);
}

void TestCheckoutScreen::previewShowsTheScreenAndWritesNothing()
{
    Screen s;
    s.run.shopName = u"清水湾浴场"_s;
    // The form is reopened after the shop name is set, and the receipt values then carry that
    // name.
    s.open();
    s.enter(u"EditCard"_s, u"8001"_s);
    s.enter(u"EditPassword"_s, u"1234"_s);
    s.child<QRadioButton>(u"RadioCard"_s)->setChecked(true);
    // receiptValues() reads what the receipt would show from the form's current state, including
    // the member rate and card payment, without settling.
    const ReceiptValues v = s.form->receiptValues();
    QCOMPARE(v.shopName, u"清水湾浴场"_s);
    QCOMPARE(v.billNumber, u"42"_s);
    QCOMPARE(v.memberName, u"会员8001"_s);
    QCOMPARE(v.points, u"500"_s);
    QCOMPARE(v.balance, u"100"_s);
    QCOMPARE(v.received, u"170"_s);
    QCOMPARE(v.rate, u"0.85"_s);
    QVERIFY(v.cardPayment);

    ModalCloser preview;
    s.click(u"ButtonPreview"_s);
    // The form is activated and waited on so the F1 key press reaches it once the first preview
    // has closed.
    s.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    QTest::keyClick(s.form.get(), Qt::Key_F1);
    QCOMPARE(preview.captions.size(), 2); // the button and F1 both preview
    QCOMPARE(s.rows(u"结帐管理"_s), 0);
    QCOMPARE(s.rows(u"手牌消费"_s), 2);
    // The bill counter stays at 41, so previewing takes no number.
    QCOMPARE(s.t.db().scalar(Statement(u"select 单据号 from 单据号"_s)).toInt(), 41);
    QVERIFY(s.form->isVisible());
}

// QTEST_MAIN supplies main and runs each private slot of the class in turn.
QTEST_MAIN(TestCheckoutScreen)
#include "tst_checkout_screen.moc"

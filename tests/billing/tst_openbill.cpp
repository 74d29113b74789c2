// Opening a bill: the fees and free tags read for the screen, the rows written per tag, the
// deposit check and the all-or-nothing marking of tags; then the screen that drives it.
#include "billing/OpenBill.h"
#include "billing/OpenDanUt.h"
#include "support/Fixtures.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// These are the room type and tag states shared by the fixture and the checks. In the fixture,
// only tags in state 可用 count as free.
const QString Hall = u"大厅"_s;
const QString Free = u"可用"_s;
const QString Occupied = u"占用"_s;

// Overwrites 初始费用 on an existing 包厢类型 row, so addRoomType must run first. The fee text must parse,
// because the result of Money::parse is dereferenced.
void setInitialFee(const Database &db, const QString &roomType, const QString &fee)
{
    db.execute(Statement(u"update 包厢类型 set 初始费用="_s)
                   .money(*Money::parse(fee))
                   .sql(u" where 包厢类型="_s)
                   .text(roomType));
}

// Reads a tag's 手牌状态 directly from 手牌管理 with its own query, so the checks see what the database
// holds rather than what OpenBill reports.
QString stateOf(const Database &db, const QString &tag)
{
    return db.scalar(Statement(u"select 手牌状态 from 手牌管理 where 手牌号码="_s).text(tag)).toString();
}

// The hall charges a ticket of 20 and an initial fee of 10; A1..A4 free, B1 free in another room
// type, A5 occupied, A6 reserved, A7 disabled.
void addHall(const Database &db, const QString &ticket = u"20"_s)
{
    // The ticket is the second argument of addRoomType; the initial fee of 10 is set afterwards.
    // By default the hall's total is therefore 20 + 10 = 30.
    addRoomType(db, Hall, ticket);
    setInitialFee(db, Hall, u"10"_s);
    addRoomType(db, u"VIP"_s, u"50"_s);
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s})
        addTag(db, tag, Hall, Free);
    // B1 sits in VIP so the checks can show room types are never mixed. A5, A6 and A7 cover the
    // three states that are not free.
    addTag(db, u"B1"_s, u"VIP"_s, Free);
    addTag(db, u"A5"_s, Hall, Occupied);
    addTag(db, u"A6"_s, Hall, u"预定"_s);
    addTag(db, u"A7"_s, Hall, u"停用"_s);
}

// Builds a request the way the screen does. The first tag is the master (empty when tags is
// empty). The charges are read from the database at call time, so they reflect any fee already
// set.
OpenBill::Request request(const Database &db, const QStringList &tags, const QString &deposit = u"0"_s)
{
    OpenBill::Request r;
    r.master = tags.value(0);
    r.tags = tags;
    r.roomType = Hall;
    r.charges = OpenBill::roomCharges(db, Hall);
    r.customer = u"张三"_s;
    r.deposit = deposit;
    r.remark = u"生日"_s;
    r.operatorName = u"收银甲"_s;
    // A fixed clock lets the written 进店时间 and 消费时间 be compared exactly.
    r.now = QDateTime(QDate(2026, 3, 14), QTime(20, 15, 30));
    return r;
}

// The screen over a fresh hall, opened for master A1 and shown.
struct Screen : ScreenTest<TOpenDanFm>
{
    // Each Screen gets its own fresh database. The form is built for master A1 in the hall, so its
    // free list starts as A2, A3, A4.
    explicit Screen(const QString &ticket = u"20"_s) : ScreenTest(u"sqlite"_s)
    {
        addHall(db(), ticket);
        show(std::make_unique<TOpenDanFm>(ctx(), u"A1"_s, Hall));
    }

    // Selects the tag in the free list (nothing when absent) and presses "->".
    void join(const QString &tag) const
    {
        // The selection is cleared first so that only the named tag moves. An unknown name selects
        // nothing, and the press must then change nothing.
        auto *list = child<QListWidget>(u"freeList"_s);
        list->clearSelection();
        for (QListWidgetItem *item : list->findItems(tag, Qt::MatchExactly))
            item->setSelected(true);
        click(u"joinButton"_s);
    }
    void leave(const QString &tag) const
    {
        // The bill side is a tree. findItems matches the tag in its first column, and leaveButton
        // acts on the selection.
        auto *list = child<QTreeWidget>(u"billList"_s);
        list->clearSelection();
        for (QTreeWidgetItem *item : list->findItems(tag, Qt::MatchExactly))
            item->setSelected(true);
        click(u"leaveButton"_s);
    }
};

// The tag an opening was refused for; empty when the bill was opened.
QString takenBy(const Database &db, const OpenBill::Request &r)
{
    // Only TagTaken is caught; any other exception, such as BadDeposit, propagates out of the
    // calling test. When the open succeeds, its rows are written and its tags are marked as usual.
    try {
        OpenBill::open(db, r);
    } catch (const OpenBill::TagTaken &e) {
        return e.tag();
    }
    return {};
}

} // namespace

class TestOpenBill : public QObject
{
    Q_OBJECT
private slots:
    // the rules, on every kind of database
    void chargesAndFreeTags_data() { TestDatabase::addKindRows(); }
    void chargesAndFreeTags();
    void groupWritesOneBillAndOneTicketPerTag_data() { TestDatabase::addKindRows(); }
    void groupWritesOneBillAndOneTicketPerTag();
    void freeTicketWritesNoLine_data() { TestDatabase::addKindRows(); }
    void freeTicketWritesNoLine();
    void depositMustBeAnAmount_data();
    void depositMustBeAnAmount();
    void tagTakenMeanwhileWritesNothing_data() { TestDatabase::addKindRows(); }
    void tagTakenMeanwhileWritesNothing();
    // the screen
    void showFillsTheScreenAndTagsMove();
    void enterOpensTheGroup();
    void leavingWritesNothing_data();
    void leavingWritesNothing();
    void refusalsKeepTheScreenOpen();
};

void TestOpenBill::chargesAndFreeTags()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addHall(db, u"12.5"_s);
    // The fee set here replaces addHall's 10, giving 30 + 12.5 = 42.5.
    setInitialFee(db, Hall, u"30"_s);

    const OpenBill::RoomCharges charges = OpenBill::roomCharges(db, Hall);
    QCOMPARE(charges.initialFee.toString(), u"30"_s);
    QCOMPARE(charges.ticket.toString(), u"12.5"_s);
    QCOMPARE(charges.total().toString(), u"42.5"_s);
    // An unknown room type yields zero charges rather than a refusal.
    QCOMPARE(OpenBill::roomCharges(db, u"没有这个房型"_s).total(), Money());

    // never the master, another room type's tags, or a tag in any state but free
    QCOMPARE(OpenBill::freeTags(db, Hall, u"A2"_s), (QStringList{u"A1"_s, u"A3"_s, u"A4"_s}));
    // B1 is VIP's only tag and is the master, so nothing is left to list.
    QCOMPARE(OpenBill::freeTags(db, u"VIP"_s, u"B1"_s), QStringList());
    // without a master tag, every free tag of the room type
    QCOMPARE(OpenBill::freeTags(db, Hall, QString()), (QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s}));
}

void TestOpenBill::groupWritesOneBillAndOneTicketPerTag()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addHall(db);
    // Master A2 is listed first and the other tags are out of order. The deposit carries spaces on
    // both sides, which must be trimmed to 100.5.
    const OpenBill::Request r = request(db, {u"A2"_s, u"A4"_s, u"A1"_s}, u" 100.5 "_s);

    OpenBill::open(db, r);

    // Every listed tag becomes occupied, while A3, which was not listed, stays free.
    for (const QString &tag : r.tags)
        QCOMPARE(stateOf(db, tag), Occupied);
    QCOMPARE(stateOf(db, u"A3"_s), Free);

    Cursor bills = db.query(Statement(u"select * from 手牌开单 order by id"_s));
    QStringList billed;
    while (bills.next()) {
        billed << bills.text(u"手牌号码"_s);
        QCOMPARE(bills.text(u"包厢类型"_s), Hall);
        QCOMPARE(bills.text(u"包厢性质"_s), u"无"_s);
        QCOMPARE(bills.text(u"顾客姓名"_s), u"张三"_s);
        // The whole deposit is written on every tag's row, not split among them.
        QCOMPARE(bills.money(u"押金金额"_s).toString(), u"100.5"_s);
        QCOMPARE(bills.money(u"合计金额"_s).toString(), u"30"_s); // initial fee + ticket
        QCOMPARE(bills.dateTime(u"进店时间"_s), r.now);
        QCOMPARE(bills.text(u"备注"_s), u"生日"_s);
        QCOMPARE(bills.text(u"主手牌号"_s), u"A2"_s);
    }
    QCOMPARE(billed, r.tags); // in list order, the master first

    Cursor lines = db.query(Statement(u"select * from 手牌消费 order by id"_s));
    QStringList ticketed;
    while (lines.next()) {
        ticketed << lines.text(u"手牌号码"_s);
        // Each ticket line is a 门票 at the hall's 20, quantity 1, rate 1, already 消费完毕, with waiter
        // 无 and the request's operator.
        QCOMPARE(lines.text(u"项目名"_s), u"门票"_s);
        QCOMPARE(lines.money(u"单价"_s).toString(), u"20"_s);
        QCOMPARE(lines.money(u"实际单价"_s).toString(), u"20"_s);
        QCOMPARE(lines.integer(u"数量"_s), 1);
        QCOMPARE(lines.real(u"打折率"_s), 1.0);
        QCOMPARE(lines.money(u"合计"_s).toString(), u"20"_s);
        QCOMPARE(lines.dateTime(u"消费时间"_s), r.now);
        QCOMPARE(lines.text(u"是否计时"_s), u"否"_s);
        QCOMPARE(lines.text(u"状态"_s), u"消费完毕"_s);
        QCOMPARE(lines.text(u"服务生编号"_s), u"无"_s);
        QVERIFY(lines.text(u"服务生姓名"_s).isEmpty());
        QCOMPARE(lines.text(u"营业员"_s), u"收银甲"_s);
        QCOMPARE(lines.text(u"打折对象"_s), u"好汉"_s);
        QCOMPARE(lines.text(u"主手牌号"_s), u"A2"_s);
    }
    // There is one ticket line per tag, in the same order as the bill rows.
    QCOMPARE(ticketed, r.tags);
}

void TestOpenBill::freeTicketWritesNoLine()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // A ticket of 0 still gives a bill row per tag, but no ticket lines.
    addHall(db, u"0"_s);
    OpenBill::open(db, request(db, {u"A1"_s, u"A2"_s}));
    QCOMPARE(count(db, u"手牌开单"_s), 2);
    QCOMPARE(count(db, u"手牌消费"_s), 0);
    QCOMPARE(stateOf(db, u"A1"_s), Occupied);
    QCOMPARE(stateOf(db, u"A2"_s), Occupied);
    // the initial fee alone still makes the bill's amount
    Cursor c = db.query(Statement(u"select 合计金额 from 手牌开单"_s));
    QVERIFY(c.next());
    // With no ticket, the amount is the initial fee alone: 10 + 0 = 10.
    QCOMPARE(c.money(u"合计金额"_s).toString(), u"10"_s);
}

void TestOpenBill::depositMustBeAnAmount_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    // Every case is repeated for each available kind. The message defaults to badDepositMessage,
    // so only the negative and limit rows give their own text.
    for (const QString &kind : TestDatabase::availableKinds()) {
        const auto row = [&kind](const char *name, const QString &deposit, bool accepted,
                                 const QString &message = OpenBill::badDepositMessage()) {
            QTest::addRow("%s %s", qPrintable(kind), name) << kind << deposit << accepted << message;
        };
        row("empty", QString(), false);
        row("words", u"一百"_s, false);
        row("trailing letters", u"100元"_s, false);
        row("negative", u"-50"_s, false, OpenBill::negativeDepositMessage());
        // The limit is exclusive: 100000000 is refused, while 99999999.99 below is accepted.
        row("beyond the limit", u"100000000"_s, false, u"押金金额必须小于100000000!"_s);
        row("nought", u"0"_s, true);
        row("decimal", u"99.99"_s, true);
        row("just below the limit", u"99999999.99"_s, true);
    }
}

void TestOpenBill::depositMustBeAnAmount()
{
    QFETCH(QString, kind);
    QFETCH(QString, deposit);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    TestDatabase t(kind);
    const Database &db = t.db();
    addHall(db);
    // A refused deposit must carry the expected text and leave nothing written: A1 stays free and
    // both tables stay empty.
    if (!accepted) {
        try {
            OpenBill::open(db, request(db, {u"A1"_s, u"A2"_s}, deposit));
            QFAIL("a deposit that is no amount was accepted");
        } catch (const OpenBill::BadDeposit &e) {
            QCOMPARE(e.text(), message);
        }
        QCOMPARE(stateOf(db, u"A1"_s), Free);
        QCOMPARE(count(db, u"手牌开单"_s), 0);
        QCOMPARE(count(db, u"手牌消费"_s), 0);
        return;
    }
    OpenBill::open(db, request(db, {u"A1"_s, u"A2"_s}, deposit));
    Cursor c = db.query(Statement(u"select 押金金额 from 手牌开单"_s));
    while (c.next()) // the same deposit on every bill of the group
        QCOMPARE(c.money(u"押金金额"_s), *Money::parse(deposit));
}

void TestOpenBill::tagTakenMeanwhileWritesNothing()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addHall(db);
    // The request is built while A3 is still free, the way a screen would have listed it.
    const OpenBill::Request r = request(db, {u"A1"_s, u"A2"_s, u"A3"_s});
    // another counter opens A3 after this one listed it as free
    const Database other = t.openAnother(u"other-counter"_s);
    other.execute(Statement(u"update 手牌管理 set 手牌状态="_s)
                      .text(Occupied)
                      .sql(u" where 手牌号码="_s)
                      .text(u"A3"_s));

    // The refusal names A3, and A1 and A2 stay free with no rows written, so marking is
    // all-or-nothing.
    QCOMPARE(takenBy(db, r), u"A3"_s);
    QVERIFY(OpenBill::tagTakenMessage(u"A3"_s).contains(u"A3"_s));
    QCOMPARE(stateOf(db, u"A1"_s), Free);
    QCOMPARE(stateOf(db, u"A2"_s), Free);
    QCOMPARE(count(db, u"手牌开单"_s), 0);
    QCOMPARE(count(db, u"手牌消费"_s), 0);

    // a disabled master is refused, and so is a reserved tag that is not the master
    QCOMPARE(takenBy(db, request(db, {u"A7"_s, u"A1"_s})), u"A7"_s);
    // A reserved tag is refused when it is not the master, here A6 in second place.
    QCOMPARE(takenBy(db, request(db, {u"A1"_s, u"A6"_s})), u"A6"_s);
    QCOMPARE(stateOf(db, u"A1"_s), Free);

    // the board's pop-up opens a bill on a reserved tag
    OpenBill::open(db, request(db, {u"A6"_s, u"A1"_s}));
    // The reserved A6, opened as master, and the free A1 both become occupied.
    QCOMPARE(stateOf(db, u"A6"_s), u"占用"_s);
    QCOMPARE(stateOf(db, u"A1"_s), u"占用"_s);
}

void TestOpenBill::showFillsTheScreenAndTagsMove()
{
    Screen s;
    QCOMPARE(s.form->windowTitle(), u"顾客开单"_s);
    const QStringList shown{s.label(u"masterLabel"_s), s.label(u"initialFeeLabel"_s),
                            s.label(u"ticketLabel"_s), s.label(u"roomTypeLabel"_s), s.label(u"totalLabel"_s)};
    // The labels show the master, the fee of 10, the ticket of 20, the room type and the total 10
    // + 20 = 30.
    QCOMPARE(shown, (QStringList{u"A1"_s, u"10"_s, u"20"_s, Hall, u"30"_s}));
    QCOMPARE(s.child<QLineEdit>(u"depositEdit"_s)->text(), u"0"_s);
    QCOMPARE(s.child<QLineEdit>(u"customerEdit"_s)->text(), u"散客"_s);
    QCOMPARE(s.child<QPlainTextEdit>(u"remarkEdit"_s)->toPlainText(), u"无"_s);
    // The master is never offered in the free list.
    QCOMPARE(s.form->freeTags(), (QStringList{u"A2"_s, u"A3"_s, u"A4"_s}));
    QCOMPARE(s.form->billTags(), QStringList{u"A1"_s});

    s.join(u"无此牌"_s); // nothing selected: nothing moves
    s.join(u"A3"_s);
    auto *free = s.child<QListWidget>(u"freeList"_s);
    // Double-clicking a free item joins it, just as the button does.
    emit free->itemDoubleClicked(free->findItems(u"A4"_s, Qt::MatchExactly).value(0));
    QCOMPARE(s.form->billTags(), (QStringList{u"A1"_s, u"A3"_s, u"A4"_s}));
    s.leave(u"A3"_s);
    s.leave(u"A1"_s); // the master never leaves its bill
    auto *bill = s.child<QTreeWidget>(u"billList"_s);
    // Top-level item 0 is the master A1, so this double-click leaves the bill unchanged too.
    emit bill->itemDoubleClicked(bill->topLevelItem(0), 0);
    QCOMPARE(s.form->billTags(), (QStringList{u"A1"_s, u"A4"_s}));
    QCOMPARE(s.form->freeTags(), (QStringList{u"A2"_s, u"A3"_s})); // back at the end
}

void TestOpenBill::enterOpensTheGroup()
{
    Screen s;
    // Joining A4 before A2 fixes the bill order A1, A4, A2 that is checked below.
    s.join(u"A4"_s);
    s.join(u"A2"_s);
    s.child<QLineEdit>(u"depositEdit"_s)->setText(u"50"_s);
    auto *method = s.child<QComboBox>(u"depositMethodBox"_s);
    QStringList offered; // cash first, then the external methods; no card, voucher or account
    for (int i = 0; i < method->count(); ++i)
        offered << method->itemText(i);
    QCOMPARE(offered, (QStringList{u"现金"_s, u"银行卡"_s, u"微信"_s, u"支付宝"_s}));
    // Cash is preselected.
    QCOMPARE(method->currentText(), u"现金"_s);
    method->setCurrentText(u"微信"_s);
    auto *customer = s.child<QLineEdit>(u"customerEdit"_s);
    // The arrival time is taken from the clock while the key is handled, so it is bounded by times
    // one second either side of the press.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QTest::keyClick(customer, Qt::Key_Return); // "开单" is the default button
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(s.form->result(), int(QDialog::Accepted));
    QVERIFY(!s.form->isVisible());
    // A successful open shows no prompt.
    QVERIFY(s.prompt.shown.isEmpty());
    const Database &db = s.t.db();
    Cursor bills = db.query(Statement(u"select * from 手牌开单 order by id"_s));
    QStringList tags;
    while (bills.next()) {
        tags << bills.text(u"手牌号码"_s);
        QCOMPARE(bills.text(u"顾客姓名"_s), u"散客"_s); // left at its default
        QCOMPARE(bills.money(u"押金金额"_s).toString(), u"50"_s);
        QCOMPARE(bills.text(u"备注"_s), u"无"_s);
        QCOMPARE(bills.text(u"主手牌号"_s), u"A1"_s);
        QCOMPARE(bills.text(u"押金方式"_s), u"微信"_s);
        const QDateTime arrival = bills.dateTime(u"进店时间"_s);
        QVERIFY(arrival >= before && arrival <= after);
    }
    // The master comes first, then the joined tags in the order they were joined, not sorted.
    QCOMPARE(tags, (QStringList{u"A1"_s, u"A4"_s, u"A2"_s}));
    // The deposit is taken once, for the bill, by the method chosen.
    Cursor taken = db.query(Statement(u"select * from 押金记录"_s));
    QVERIFY(taken.next());
    QCOMPARE(u"%1 %2 %3 %4"_s.arg(taken.text(u"手牌号码"_s), taken.text(u"类别"_s), taken.money(u"金额"_s).toString(),
                                 taken.text(u"支付方式"_s)),
             u"A1 收取 50 微信"_s);
    QVERIFY(!taken.next());
    // There are three ticket lines, one per tag, all written under the running operator.
    QCOMPARE(count(db, u"手牌消费"_s), 3);
    QCOMPARE(db.scalar(Statement(u"select min(营业员) from 手牌消费"_s)).toString(), s.run.CurrentOperator);
    QCOMPARE(stateOf(db, u"A3"_s), Free);
}

void TestOpenBill::leavingWritesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("取消") << false;
    QTest::newRow("close box") << true;
}

void TestOpenBill::leavingWritesNothing()
{
    QFETCH(bool, closeBox);
    Screen s;
    s.join(u"A2"_s);
    // Both ways of leaving must reject the dialog.
    if (closeBox)
        QVERIFY(s.form->close());
    else
        s.click(u"cancelButton"_s);
    QCOMPARE(s.form->result(), int(QDialog::Rejected));
    QVERIFY(!s.form->isVisible());
    // Nothing is written, and both the master A1 and the joined A2 remain free.
    QCOMPARE(count(s.t.db(), u"手牌开单"_s), 0);
    QCOMPARE(stateOf(s.t.db(), u"A1"_s), Free);
    QCOMPARE(stateOf(s.t.db(), u"A2"_s), Free);
}

void TestOpenBill::refusalsKeepTheScreenOpen()
{
    Screen s;
    s.join(u"A2"_s);
    s.join(u"A3"_s);
    s.child<QLineEdit>(u"depositEdit"_s)->setText(u"一百"_s);
    s.click(u"openButton"_s);
    // The bad deposit produces exactly one prompt, and the screen stays open for another try.
    QCOMPARE(s.prompt.shown, QStringList{OpenBill::badDepositMessage()});
    QVERIFY(s.form->isVisible());

    const Database other = s.t.openAnother(u"other-counter"_s);
    const auto setState = [&other](const QString &tag, const QString &state) {
        other.execute(
            Statement(u"update 手牌管理 set 手牌状态="_s).text(state).sql(u" where 手牌号码="_s).text(tag));
    };
    setState(u"A2"_s, Occupied);
    setState(u"A6"_s, Free); // freed at the other counter: it shows up on the reload
    s.child<QLineEdit>(u"depositEdit"_s)->setText(u"100"_s);
    s.click(u"openButton"_s);
    // The second refusal names A2, the tag taken at the other counter since the screen was listed.
    QCOMPARE(s.prompt.last(), OpenBill::tagTakenMessage(u"A2"_s));
    QVERIFY(s.form->isVisible());
    QCOMPARE(count(s.t.db(), u"手牌开单"_s), 0);
    QCOMPARE(stateOf(s.t.db(), u"A1"_s), Free);
    // After the refusal the screen reloads: A2 drops out of the bill, and the freed A6 joins A4 in
    // the free list.
    QCOMPARE(s.form->billTags(), (QStringList{u"A1"_s, u"A3"_s}));
    QCOMPARE(s.form->freeTags(), (QStringList{u"A4"_s, u"A6"_s}));

    // The third press opens A1 and A3 with the deposit of 100 still entered, giving two bill rows.
    s.click(u"openButton"_s);
    QCOMPARE(s.form->result(), int(QDialog::Accepted));
    QCOMPARE(count(s.t.db(), u"手牌开单"_s), 2);
}

QTEST_MAIN(TestOpenBill)
#include "tst_openbill.moc"

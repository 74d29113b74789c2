// Moving guests and lines between tags and bills: 换牌, 并单, 拆单 as rules on both database kinds,
// a settlement racing a merge at two counters, and the board's road through the windows.
#include "app/MainUt.h"
#include "billing/Checkout.h"
#include "billing/TagMoves.h"
#include "billing/TagMovesUt.h"
#include "card/CardReader.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/ModalCloser.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

const QString Hall = u"大厅"_s;
const QDateTime Arrival(QDate(2026, 12, 12), QTime(19, 5, 0));
const QString Cashier = u"收银员甲"_s;

QString stateOf(const Database &db, const QString &tag)
{
    return db.scalar(Statement(u"select 手牌状态 from 手牌管理 where 手牌号码="_s).text(tag)).toString();
}

// Every open bill and line as text, sorted, with what a move must keep: arrival, customer,
// deposit, and each line's time, price, rate, quantity, total, commission and waiter.
QStringList snapshot(const Database &db)
{
    QStringList rows;
    Cursor b = db.query(Statement(u"select * from 手牌开单"_s));
    while (b.next())
        rows << u"bill %1 master=%2 %3 %4 deposit=%5 %6"_s.arg(
            b.text(u"手牌号码"_s), b.text(u"主手牌号"_s), b.dateTime(u"进店时间"_s).toString(Qt::ISODate),
            b.text(u"顾客姓名"_s), b.money(u"押金金额"_s).toString(), b.text(u"押金方式"_s));
    Cursor l = db.query(Statement(u"select * from 手牌消费"_s));
    while (l.next())
        rows << u"line %1 master=%2 %3 %4x%5 rate=%6 total=%7 commission=%8 %9"_s.arg(
            l.text(u"手牌号码"_s), l.text(u"主手牌号"_s), l.text(u"项目名"_s), l.money(u"单价"_s).toString(),
            QString::number(l.integer(u"数量"_s)), QString::number(l.real(u"打折率"_s)),
            l.money(u"合计"_s).toString(), l.money(u"提成金额"_s).toString(),
            l.text(u"服务生编号"_s) + u' ' + l.dateTime(u"消费时间"_s).toString(Qt::ISODate));
    rows.sort();
    return rows;
}

// The snapshot with every field naming a tag renamed as the move renames it.
QStringList renamed(QStringList rows, const QList<std::pair<QString, QString>> &renames)
{
    for (QString &row : rows) {
        for (const auto &[from, to] : renames) {
            row.replace(u"bill "_s + from + u' ', u"bill "_s + to + u' ');
            row.replace(u"line "_s + from + u' ', u"line "_s + to + u' ');
            row.replace(u"master="_s + from + u' ', u"master="_s + to + u' ');
        }
    }
    rows.sort();
    return rows;
}

Money sumOf(const Database &db, const QString &sql)
{
    return db.moneyFrom(db.scalar(Statement(sql)));
}

// A hall of tags A1..A8 and a VIP room V1, all free; then bills opened by the test.
void addVenue(const Database &db)
{
    addRoomType(db, Hall, u"20"_s);
    addRoomType(db, u"VIP"_s, u"50"_s);
    for (int i = 1; i <= 8; ++i)
        addTag(db, u"A%1"_s.arg(i), Hall, u"可用"_s);
    addTag(db, u"V1"_s, u"VIP"_s, u"可用"_s);
}

// Opens a bill on each tag, the first the master, with the deposit on every row as opening does.
void open(const Database &db, const QStringList &tags, const QString &deposit = u"0"_s)
{
    for (const QString &tag : tags) {
        db.execute(Statement(u"update 手牌管理 set 手牌状态='占用' where 手牌号码="_s).text(tag));
        openBill(db, tag, tags.first(), Arrival, deposit);
    }
}

qint64 lineId(const Database &db, const QString &tag, const QString &item)
{
    return db.scalar(Statement(u"select id from 手牌消费 where 手牌号码="_s).text(tag).sql(u" and 项目名="_s).text(item))
        .toLongLong();
}

QString refusalOf(const std::function<void()> &move)
{
    try {
        move();
    } catch (const Refusal &r) {
        return r.text();
    }
    return u"(done)"_s;
}

} // namespace

class TestTagMoves : public QObject
{
    Q_OBJECT
private slots:
    void changeTagMovesTheBillAndFreesTheOldTag_data() { TestDatabase::addKindRows(); }
    void changeTagMovesTheBillAndFreesTheOldTag();
    void mergeJoinsTheWholeBillAndItsDeposit_data() { TestDatabase::addKindRows(); }
    void mergeJoinsTheWholeBillAndItsDeposit();
    void splitMovesLinesOrPartOfALine_data() { TestDatabase::addKindRows(); }
    void splitMovesLinesOrPartOfALine();
    void aSplitLineDividesExactly_data();
    void aSplitLineDividesExactly();
    void aSettlementAndAMergeAtTwoCountersNeverBothWin_data() { TestDatabase::addKindRows(); }
    void aSettlementAndAMergeAtTwoCountersNeverBothWin();
    void theSplitWindowMovesWhatIsTicked();
    void changeTagThenMergeThenSettleOnTheBoard();
};

void TestTagMoves::changeTagMovesTheBillAndFreesTheOldTag()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addVenue(db);
    open(db, {u"A1"_s, u"A2"_s}, u"100"_s);
    open(db, {u"A3"_s});
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"88"_s, 0.9, 2, u"10"_s);
    addFullLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"15"_s, 1, 1, u"0"_s);
    addFullLine(db, u"A3"_s, u"A3"_s, u"可乐"_s, u"8"_s, 1, 3, u"0"_s);
    db.execute(Statement(u"update 手牌管理 set 手牌状态='预定' where 手牌号码='A5'"_s));
    db.execute(Statement(u"update 手牌管理 set 手牌状态='停用' where 手牌号码='A6'"_s));
    QStringList before = snapshot(db);

    // A master takes its group with it, to a tag of another room type.
    TagMoves::changeTag(db, u"A1"_s, u"V1"_s, Cashier, Arrival);
    QCOMPARE(snapshot(db), renamed(before, {{u"A1"_s, u"V1"_s}}));
    QCOMPARE(stateOf(db, u"A1"_s), u"可用"_s);
    QCOMPARE(stateOf(db, u"V1"_s), u"占用"_s);
    // A tag of a group changes alone; its master stays.
    before = snapshot(db);
    TagMoves::changeTag(db, u"A2"_s, u"A4"_s, Cashier, Arrival);
    QCOMPARE(snapshot(db), renamed(before, {{u"A2"_s, u"A4"_s}}));
    QCOMPARE(stateOf(db, u"A2"_s), u"可用"_s);

    // Refused, nothing written: a target that is not free, or a tag without an open bill.
    before = snapshot(db);
    const QList<std::tuple<QString, QString, QString>> refused{
        {u"A3"_s, u"A3"_s, u"手牌 A3 已不可用,请重新选择!"_s},      // itself, occupied
        {u"A3"_s, u"V1"_s, u"手牌 V1 已不可用,请重新选择!"_s},      // occupied
        {u"A3"_s, u"A5"_s, u"手牌 A5 已不可用,请重新选择!"_s},      // reserved
        {u"A3"_s, u"A6"_s, u"手牌 A6 已不可用,请重新选择!"_s},      // disabled
        {u"A3"_s, u"Z9"_s, u"手牌 Z9 已不可用,请重新选择!"_s},      // no such tag
        {u"A1"_s, u"A7"_s, u"手牌 A1 没有未结的帐单,请重新选择!"_s}, // moved away meanwhile
    };
    for (const auto &[from, to, message] : refused)
        QCOMPARE(refusalOf([&] { TagMoves::changeTag(db, from, to, Cashier, Arrival); }), message);
    QCOMPARE(snapshot(db), before);
    for (const QString &tag : {u"A1"_s, u"A7"_s})
        QCOMPARE(stateOf(db, tag), u"可用"_s);
}

void TestTagMoves::mergeJoinsTheWholeBillAndItsDeposit()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addVenue(db);
    open(db, {u"A1"_s}, u"50"_s);
    open(db, {u"A2"_s, u"A3"_s}, u"30"_s);
    open(db, {u"A4"_s});
    open(db, {u"A5"_s}, u"20"_s);
    db.execute(Statement(u"update 手牌开单 set 押金方式='微信' where 手牌号码='A5'"_s));
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"88"_s, 0.9, 1, u"10"_s);
    addFullLine(db, u"A3"_s, u"A2"_s, u"茶水"_s, u"15"_s, 1, 2, u"0"_s);
    addFullLine(db, u"A4"_s, u"A4"_s, u"可乐"_s, u"8"_s, 1, 1, u"0"_s);
    const Money lines = sumOf(db, u"select sum(合计) from 手牌消费 where 手牌号码 <> 'A5'"_s);

    // A single joins a group through one of its tags; the deposits add up on the group's master.
    TagMoves::merge(db, u"A1"_s, u"A3"_s, Cashier, Arrival);
    // A group joins a single through one of its tags (the whole group goes).
    TagMoves::merge(db, u"A3"_s, u"A4"_s, Cashier, Arrival);
    const QStringList joined = snapshot(db);
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s})
        QVERIFY2(joined.contains(u"bill %1 master=A4 %2 散客 deposit=80 现金"_s.arg(tag, Arrival.toString(Qt::ISODate))),
                 qPrintable(joined.join(u'\n')));
    QCOMPARE(joined.filter(u"master=A4"_s).size(), 4 + 3);

    // Refused, nothing written.
    const QList<std::tuple<QString, QString, QString>> refused{
        {u"A1"_s, u"A2"_s, u"手牌 A1 和手牌 A2 已经在同一张单里!"_s},
        {u"A1"_s, u"A6"_s, u"手牌 A6 没有未结的帐单,请重新选择!"_s},
        {u"A6"_s, u"A1"_s, u"手牌 A6 没有未结的帐单,请重新选择!"_s},
        {u"A5"_s, u"A1"_s, u"两张单的押金支付方式不同(现金、微信),不能并单,请先结帐其中一张!"_s},
    };
    for (const auto &[tag, into, message] : refused)
        QCOMPARE(refusalOf([&] { TagMoves::merge(db, tag, into, Cashier, Arrival); }), message);
    QCOMPARE(snapshot(db), joined);

    // Settling the master settles all four tags as one bill, the deposits applied to it.
    Checkout::settle(db, settlementFor(db, u"A4"_s), Arrival.addSecs(3600));
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s})
        QCOMPARE(stateOf(db, tag), u"可用"_s);
    QCOMPARE(count(db, u"结帐管理"_s), 1);
    QCOMPARE(sumOf(db, u"select 消费金额 from 结帐管理"_s), lines);
    QCOMPARE(sumOf(db, u"select sum(金额) from 押金记录 where 类别='抵扣'"_s), Money::fromUnits(80));
    QCOMPARE(snapshot(db).filter(u"bill "_s).size(), 1); // A5 alone is left open
}

void TestTagMoves::splitMovesLinesOrPartOfALine()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addVenue(db);
    open(db, {u"A1"_s, u"A2"_s}, u"100"_s);
    open(db, {u"A3"_s});
    addFullLine(db, u"A1"_s, u"A1"_s, u"按摩"_s, u"88"_s, 0.9, 3, u"10"_s);
    addFullLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"15"_s, 1, 1, u"0"_s);
    addFullLine(db, u"A2"_s, u"A1"_s, u"果盘"_s, u"38"_s, 1, 1, u"0"_s);
    const QString sums = u"select sum(合计) || ' ' || sum(提成金额) from 手牌消费"_s;
    const QVariant sumsBefore = db.scalar(Statement(sums));
    const qint64 massage = lineId(db, u"A1"_s, u"按摩"_s);

    // One of three massages goes to another bill: the line's total and commission divide.
    TagMoves::split(db, u"A1"_s, {{massage, 3, 1}}, u"A3"_s, Cashier, Arrival);
    QStringList now = snapshot(db);
    QCOMPARE(now.filter(u"line A1 master=A1 按摩 88x2 rate=0.9 total=158.4 commission=6.67 001"_s).size(), 1);
    QCOMPARE(now.filter(u"line A3 master=A3 按摩 88x1 rate=0.9 total=79.2 commission=3.33 001"_s).size(), 1);
    QCOMPARE(db.scalar(Statement(sums)), sumsBefore);

    // A tag of the group leaves it with the fruit plate; its tea stays with the group, on the
    // master's tag, and the deposit stays with the master.
    TagMoves::split(db, u"A2"_s, {{lineId(db, u"A2"_s, u"果盘"_s), 1, 1}}, u"A2"_s, Cashier, Arrival);
    now = snapshot(db);
    QCOMPARE(now.filter(u"bill A2 master=A2 "_s).filter(u"deposit=0 "_s).size(), 1);
    QCOMPARE(now.filter(u"bill A1 master=A1 "_s).filter(u"deposit=100 "_s).size(), 1);
    QCOMPARE(now.filter(u"line A2 master=A2 果盘"_s).size(), 1);
    QCOMPARE(now.filter(u"line A1 master=A1 茶水"_s).size(), 1);
    QCOMPARE(now.filter(u"line A2 "_s).size(), 1);
    QCOMPARE(db.scalar(Statement(sums)), sumsBefore);

    // Refused, nothing written.
    const qint64 left = lineId(db, u"A1"_s, u"按摩"_s);
    const QList<std::tuple<QString, QList<TagMoves::Part>, QString, QString>> refused{
        {u"A1"_s, {}, u"A3"_s, u"请先勾选要拆出的消费明细!"_s},
        {u"A1"_s, {{left, 2, 1}}, u"A1"_s, u"手牌 A1 是主手牌,不能单独拆出,请选择要移入的手牌!"_s},
        {u"A3"_s, {{left, 2, 1}}, u"A3"_s, u"手牌 A3 是主手牌,不能单独拆出,请选择要移入的手牌!"_s},
        {u"A1"_s, {{left, 2, 0}}, u"A3"_s, u"按摩 的拆出数量必须在1到2之间!"_s},
        {u"A1"_s, {{left, 2, 3}}, u"A3"_s, u"按摩 的拆出数量必须在1到2之间!"_s},
        {u"A1"_s, {{left, 3, 1}}, u"A3"_s, u"手牌 A1 的帐单已被其他收银台改动,请重新选择!"_s}, // quantity changed
        {u"A2"_s, {{left, 2, 1}}, u"A3"_s, u"手牌 A2 的帐单已被其他收银台改动,请重新选择!"_s}, // another bill's line
        {u"A1"_s, {{left, 2, 1}}, u"A8"_s, u"手牌 A8 没有未结的帐单,请重新选择!"_s},
    };
    now = snapshot(db);
    for (const auto &[tag, parts, target, message] : refused)
        QCOMPARE(refusalOf([&] { TagMoves::split(db, tag, parts, target, Cashier, Arrival); }), message);
    QCOMPARE(snapshot(db), now);

    // The master's checkout leaves the tag that left: it stays occupied with its own bill.
    Checkout::settle(db, settlementFor(db, u"A1"_s), Arrival.addSecs(3600));
    QCOMPARE(stateOf(db, u"A1"_s), u"可用"_s);
    QCOMPARE(stateOf(db, u"A2"_s), u"占用"_s);
    QCOMPARE(snapshot(db).filter(u"line A2 master=A2 果盘"_s).size(), 1);
}

void TestTagMoves::aSplitLineDividesExactly_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<qint64>("moved");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<QString>("movedTotal");
    QTest::addColumn<QString>("movedCommission");
    QTest::newRow("1 of 3 at 0.9") << u"88"_s << 0.9 << qint64(3) << qint64(1) << u"10"_s << u"79.2"_s << u"3.33"_s;
    QTest::newRow("2 of 3 at 0.9") << u"88"_s << 0.9 << qint64(3) << qint64(2) << u"10"_s << u"158.4"_s << u"6.66"_s;
    QTest::newRow("rounding rate") << u"33.33"_s << 0.88 << qint64(3) << qint64(1) << u"0.05"_s << u"29.3304"_s
                                   << u"0.01"_s;
    QTest::newRow("a fen that cannot divide") << u"1"_s << 1.0 << qint64(2) << qint64(1) << u"0.01"_s << u"1"_s << u"0"_s;
    QTest::newRow("no commission") << u"5"_s << 1.0 << qint64(9999) << qint64(9998) << u"0"_s << u"49990"_s << u"0"_s;
    QTest::newRow("large commission") << u"99999"_s << 1.0 << qint64(7) << qint64(3) << u"99999.99"_s << u"299997"_s
                                      << u"42857.13"_s;
}

// The part that moves is priced as the line prices its quantity; its commission is its share in
// whole fen; what stays is the line less these, so the two always sum to the line.
void TestTagMoves::aSplitLineDividesExactly()
{
    QFETCH(QString, price);
    QFETCH(double, rate);
    QFETCH(qint64, whole);
    QFETCH(qint64, moved);
    QFETCH(QString, commission);
    QFETCH(QString, movedTotal);
    QFETCH(QString, movedCommission);
    const TagMoves::Share s = TagMoves::shareOf(*Money::parse(price), rate, whole, moved, *Money::parse(commission));
    QCOMPARE(s.total.toString(), movedTotal);
    QCOMPARE(s.commission.toString(), movedCommission);
    QVERIFY(s.commission <= *Money::parse(commission));
}

// Counter L settles bill Xi from what it loaded before the race; counter R merges Yi into it,
// starting from the last round, so the two meet midway (both outcomes occur on a quiet machine;
// which rounds each wins is the scheduler's). In every round exactly one of them goes through,
// and every line ends settled or open once.
void TestTagMoves::aSettlementAndAMergeAtTwoCountersNeverBothWin()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    constexpr int Rounds = 12;
    addRoomType(db, Hall, u"0"_s);
    QList<Checkout::Settlement> settlements;
    for (int i = 0; i < Rounds; ++i) {
        for (const QString &side : {u"X"_s, u"Y"_s}) {
            const QString tag = side + QString::number(i);
            addTag(db, tag, Hall, u"占用"_s);
            openBill(db, tag, tag, Arrival);
            addLine(db, tag, tag, u"足疗"_s, side == u"X"_s ? u"10"_s : u"5"_s);
        }
        settlements.append(settlementFor(db, u"X%1"_s.arg(i)));
    }
    std::atomic<int> settled = 0, merged = 0, failures = 0;
    std::latch opened(2); // both counters start acting together
    const auto counter = [&](const QString &name, const std::function<void(const Database &, int)> &act,
                             std::atomic<int> &done) {
        {
            const Database own = Database::open(t.connectionString(), t.baseDir(), name);
            own.scalar(Statement(u"select count(*) from 手牌开单"_s)); // connected
            opened.arrive_and_wait();
            for (int i = 0; i < Rounds; ++i) {
                try {
                    act(own, i);
                    ++done;
                } catch (const Refusal &) {
                } catch (const DbError &e) {
                    qWarning("%s", e.what());
                    ++failures;
                }
                // SQLite lets a writer that just finished go again before one waiting for the
                // file wakes: a pause lets the two counters take turns.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }
        Database::remove(name);
    };
    std::thread left(counter, u"counter-L"_s,
                     [&](const Database &own, int i) { Checkout::settle(own, settlements.at(i), Arrival); },
                     std::ref(settled));
    std::thread right(counter, u"counter-R"_s,
                      [&](const Database &own, int k) {
                          const int i = Rounds - 1 - k; // from the other end: the counters meet midway
                          TagMoves::merge(own, u"Y%1"_s.arg(i), u"X%1"_s.arg(i), Cashier, Arrival);
                      },
                      std::ref(merged));
    left.join();
    right.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(settled + merged, Rounds);
    // A merged round left both lines open on X; a settled one settled X's line and left Y's open.
    QCOMPARE(count(db, u"结帐明细"_s), settled.load());
    QCOMPARE(count(db, u"手牌消费"_s), 2 * merged.load() + settled.load());
    QCOMPARE(sumOf(db, u"select sum(合计) from 手牌消费"_s) + sumOf(db, u"select sum(消费金额) from 结帐明细"_s),
             Money::fromUnits(15 * Rounds));
    QCOMPARE(count(db, u"手牌开单"_s), 2 * merged.load() + settled.load());
}

// The split window hands over the ticked lines with the quantity chosen, to the tag chosen.
void TestTagMoves::theSplitWindowMovesWhatIsTicked()
{
    Rig rig(u"sqlite"_s);
    const Database &db = rig.db();
    addVenue(db);
    open(db, {u"A1"_s, u"A2"_s});
    open(db, {u"A3"_s});
    addFullLine(db, u"A1"_s, u"A1"_s, u"按摩"_s, u"88"_s, 1, 3, u"9"_s);
    addFullLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"15"_s, 1, 1, u"0"_s);

    TCdFm master(rig.ctx(), u"A1"_s);
    QVERIFY(!childNamed<QRadioButton>(&master, u"leaveRadio"_s)->isEnabled()); // a master cannot leave
    TCdFm form(rig.ctx(), u"A2"_s);
    auto *lines = childNamed<QTableWidget>(&form, u"lineTable"_s);
    QCOMPARE(lines->rowCount(), 2); // the whole bill's lines
    FormDriver::press(&form, u"okButton"_s);
    QCOMPARE(rig.prompt.shown.last(), TagMoves::nothingChosenMessage());
    lines->item(0, 0)->setCheckState(Qt::Checked);
    childNamed<QSpinBox>(&form, u"movedQuantity0"_s)->setValue(2);
    QCOMPARE(childNamed<QSpinBox>(&form, u"movedQuantity1"_s)->isEnabled(), false); // a quantity of one moves whole
    auto *targets = childNamed<QComboBox>(&form, u"targetBox"_s);
    QCOMPARE(targets->count(), 2); // A1 and A3
    targets->setCurrentText(u"A3"_s);
    FormDriver::press(&form, u"okButton"_s);
    QCOMPARE(rig.prompt.shown.last(), u"拆单完毕"_s);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(snapshot(db).filter(u"line A3 master=A3 按摩 88x2 rate=1 total=176 commission=6"_s).size(), 1);
}

// On the board: the guest on A1 gets tag A4, joins the bill on A2, and A2 settles both.
void TestTagMoves::changeTagThenMergeThenSettleOnTheBoard()
{
    TestDatabase t(u"sqlite"_s);
    const Database &db = t.db();
    addVenue(db);
    open(db, {u"A1"_s});
    open(db, {u"A2"_s});
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"88"_s, 1, 1, u"0"_s);
    addFullLine(db, u"A2"_s, u"A2"_s, u"茶水"_s, u"15"_s, 1, 2, u"0"_s);

    RunState run = runState(db, t.baseDir());
    ScriptedPrompt prompt;
    const std::unique_ptr<ReaderDevice> device = makeReaderDevice(run.ini, t.baseDir());
    CardReader reader(*device, prompt);
    TMainFm board(run, prompt, reader);
    board.show();
    ModalCloser screens([](QDialog *d) {
        if (d->windowTitle() == u"换牌"_s) {
            FormDriver::enter(d, u"findEdit"_s, u"A4"_s); // narrows the list to A4, which Return takes
        } else if (d->windowTitle() == u"并单"_s) {
            auto *bills = childNamed<DataGrid>(d, u"tagGrid"_s);
            QCOMPARE(bills->loadedRowCount(), 1); // A2 alone: A4 is the bill itself
            FormDriver::press(d, u"okButton"_s);
        } else if (d->windowTitle() == u"顾客结帐"_s) {
            FormDriver::press(d, u"ButtonSettle"_s);
        }
    });
    const auto action = [&](const QString &name) { board.findChild<QAction *>(name)->trigger(); };

    QVERIFY(board.selectTag(u"A1"_s));
    action(u"actChangeTag"_s);
    QVERIFY(prompt.shown.contains(u"换牌完毕"_s));
    QCOMPARE(stateOf(db, u"A1"_s), u"可用"_s);
    QVERIFY(board.selectTag(u"A4"_s));
    QCOMPARE(board.selectedState(), std::optional<TagState>(TagState::Occupied));
    action(u"actMerge"_s);
    QVERIFY(prompt.shown.contains(u"并单完毕"_s));
    QVERIFY(board.selectTag(u"A2"_s));
    action(u"toolCheckout"_s);
    QCOMPARE(screens.captions, (QStringList{u"换牌"_s, u"并单"_s, u"顾客结帐"_s}));

    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A4"_s})
        QCOMPARE(stateOf(db, tag), u"可用"_s);
    Cursor bill = db.query(Statement(u"select * from 结帐管理"_s));
    QVERIFY(bill.next());
    QCOMPARE(bill.money(u"消费金额"_s).toString(), u"118"_s);
    QCOMPARE(bill.text(u"手牌号码"_s), u"A2"_s);
    QStringList details;
    Cursor d = db.query(Statement(u"select * from 结帐明细 order by 消费项目"_s));
    while (d.next())
        details << d.text(u"手牌号码"_s) + u' ' + d.text(u"消费项目"_s);
    QCOMPARE(details, (QStringList{u"A2 茶水"_s, u"A2 足疗"_s})); // a bill's details name its tag
    QCOMPARE(count(db, u"手牌开单"_s), 0);
}

QTEST_MAIN(TestTagMoves)
#include "tst_tagmoves.moc"

// Settling bills, without windows: amounts, rates, members, group bills, commission,
// free bills, bill numbers, and that a settlement happens whole or not at all, also
// with two counters at once and with a process killed half way.
#include "billing/Accounts.h"
#include "billing/Checkout.h"
#include "billing/Consumption.h"
#include "db/Transaction.h"
#include "queries/Commissions.h"
#include "queries/ItemCount.h"
#include "queries/Summaries.h"
#include "session/Attempts.h"
#include "session/ShopInfo.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// Runs sql as a query that yields one value and turns what scalar returns into text. The tests
// below use it to compare stored codes, states and numbers.
QString text(const Database &db, const QString &sql)
{
    return db.scalar(Statement(sql)).toString();
}

// Reads the same kind of single value as a 64-bit integer. The tests use it mostly for count(*)
// and for the counter kept in 单据号.
qint64 number(const Database &db, const QString &sql)
{
    return db.scalar(Statement(sql)).toLongLong();
}

// Goes through db.moneyFrom instead of reading a plain number, so stored amounts compare as Money
// with their exact decimal places, whatever the database kind.
Money money(const Database &db, const QString &sql)
{
    return db.moneyFrom(db.scalar(Statement(sql)));
}

// Counters "L" and "R", each on a connection of its own, run settle for their tags (L0, L1, …,
// R0, …) at once. What it returns: the texts of the refusals met, and how many statements failed
// (each also printed).
struct AtTwoCounters
{
    // Refusal texts from both threads. They are appended only while the mutex is held, so their
    // order follows which counter was refused first.
    QStringList refused;
    // Counts the DbError exceptions caught, meaning statements that failed rather than bills that
    // were refused. The concurrency tests expect this to stay 0.
    int failures = 0;
};
// Starts one thread per side. Each thread opens its own named connection and calls settle for tags
// side0 to side(rounds-1) in order. A Refusal or DbError is caught per tag, so one bad round does
// not stop the rest. Both threads are joined before out is returned, so the caller reads the
// totals only after all work is done.
AtTwoCounters settleAtTwoCounters(
    const TestDatabase &t, int rounds,
    const std::function<void(const Database &own, const QString &tag, const QString &side)> &settle)
{
    // Guards out, which both threads write to.
    std::mutex mutex;
    AtTwoCounters out;
    const auto counter = [&](const QString &side) {
        // Each side gets its own connection name, counter-L or counter-R, so the two threads never
        // share one connection.
        const QString name = u"counter-"_s + side;
        {
            // The enclosing block ends own's lifetime before Database::remove(name) runs, so the
            // connection object is gone when its name is removed.
            const Database own = Database::open(t.connectionString(), t.baseDir(), name);
            for (int i = 0; i < rounds; ++i) {
                try {
                    // The tag is built from the side and the round, so side R in round 3 settles
                    // tag R3, matching the tags the tests create.
                    settle(own, side + QString::number(i), side);
                } catch (const Refusal &r) {
                    const std::lock_guard lock(mutex);
                    out.refused << r.text();
                } catch (const DbError &e) {
                    // The database's own message is printed before counting, so a failing run
                    // shows what went wrong.
                    qWarning("%s", e.what());
                    const std::lock_guard lock(mutex);
                    ++out.failures;
                }
            }
        }
        Database::remove(name);
    };
    // Both threads start before either is joined, so their settlements overlap. The lambda
    // captures mutex and out by reference, and both stay alive until the joins return.
    std::thread left(counter, u"L"_s);
    std::thread right(counter, u"R"_s);
    left.join();
    right.join();
    return out;
}

// Adds tag as an occupied tag of room type 大厅 and opens its bill under master at 10:00 on the day
// of Now. Passing the tag itself as master makes it the master of a group, and another tag passed
// with that master joins the group.
void occupy(const Database &db, const QString &tag, const QString &master)
{
    addTag(db, tag, u"大厅"_s, u"占用"_s);
    openBill(db, tag, master, QDateTime(QDate(2026, 12, 9), QTime(10, 0, 0)));
}

// The settlement time used by the tests, two and a half hours after the opening time used in
// occupy.
const QDateTime Now(QDate(2026, 12, 9), QTime(12, 30, 0));

} // namespace

// Each test with a _data slot that calls TestDatabase::addKindRows runs once per database kind and
// builds its own TestDatabase inside the test, so no test sees another test's rows.
class TestCheckout : public QObject
{
    Q_OBJECT
private slots:
    void billNumberFollowsTheCounterEverywhere_data() { TestDatabase::addKindRows(); }
    void billNumberFollowsTheCounterEverywhere();
    // Has no _data slot and no database. It exercises only applyRate and rateText.
    void rateAppliesToTheConsumptionOnceAndWithinBounds();
    void amountsBeyondTheLimitAreRefusedBeforeAnythingIsWritten_data() { TestDatabase::addKindRows(); }
    void amountsBeyondTheLimitAreRefusedBeforeAnythingIsWritten();
    void nothingReceivedForABillAboveZeroIsAFreeBill_data() { TestDatabase::addKindRows(); }
    void nothingReceivedForABillAboveZeroIsAFreeBill();
    void memberWhoseCardIsNotUsableIsRefused_data() { TestDatabase::addKindRows(); }
    void memberWhoseCardIsNotUsableIsRefused();
    void guessingAMembersPasswordIsLimited_data() { TestDatabase::addKindRows(); }
    void guessingAMembersPasswordIsLimited();
    void memberTypeRateDiscountsTheReceivedAmountOnly_data() { TestDatabase::addKindRows(); }
    void memberTypeRateDiscountsTheReceivedAmountOnly();
    void cardPaysWhatItHoldsOrItsCreditAndPointsGrowEitherWay_data() { TestDatabase::addKindRows(); }
    void cardPaysWhatItHoldsOrItsCreditAndPointsGrowEitherWay();
    // Gets its own table of due, received, limit and permission rows instead of database kinds,
    // because checkReceived is called without a database.
    void receivedAmountAgainstWhatIsDue_data();
    void receivedAmountAgainstWhatIsDue();
    void receivedAmountIsCheckedWhenSettling_data() { TestDatabase::addKindRows(); }
    void receivedAmountIsCheckedWhenSettling();
    void lookupVerifiesThePassword_data() { TestDatabase::addKindRows(); }
    void lookupVerifiesThePassword();
    void masterTagSettlesTheWholeGroup_data() { TestDatabase::addKindRows(); }
    void masterTagSettlesTheWholeGroup();
    void joinedTagSettlesOnlyItsOwnLines_data() { TestDatabase::addKindRows(); }
    void joinedTagSettlesOnlyItsOwnLines();
    void billWithoutLinesStillTakesANumber_data() { TestDatabase::addKindRows(); }
    void billWithoutLinesStillTakesANumber();
    void commissionOncePerLineAboveZero_data() { TestDatabase::addKindRows(); }
    void commissionOncePerLineAboveZero();
    void freeBillWritesNoCommissionAndLeavesMembersAlone_data() { TestDatabase::addKindRows(); }
    void freeBillWritesNoCommissionAndLeavesMembersAlone();
    void cardPaymentNeedsAMember_data() { TestDatabase::addKindRows(); }
    void cardPaymentNeedsAMember();
    void changedLinesAreRefusedAndNothingIsWritten_data() { TestDatabase::addKindRows(); }
    void changedLinesAreRefusedAndNothingIsWritten();
    void failureHalfWayWritesNothing_data() { TestDatabase::addKindRows(); }
    void failureHalfWayWritesNothing();
    void numberTakenByAnotherCounterIsSaid_data() { TestDatabase::addKindRows(); }
    void numberTakenByAnotherCounterIsSaid();
    void theReportsSummariesStayTheHistorysSums_data() { TestDatabase::addKindRows(); }
    void theReportsSummariesStayTheHistorysSums();
    void twoCountersAtOnceNeverShareANumberLoseAPaymentOrOverdraw_data() { TestDatabase::addKindRows(); }
    void twoCountersAtOnceNeverShareANumberLoseAPaymentOrOverdraw();
    void twoCountersNeverTakeACompanyBeyondItsLimit_data() { TestDatabase::addKindRows(); }
    void twoCountersNeverTakeACompanyBeyondItsLimit();
    void killedSettlementIsWholeOrNothing_data() { TestDatabase::addKindRows(); }
    void killedSettlementIsWholeOrNothing();
};

void TestCheckout::billNumberFollowsTheCounterEverywhere()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // With the counter at 41, the next bill shows 42.
    setBillCounter(db, 41);
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"100"_s, 1, 1, u"10"_s);
    const Checkout::Bill bill = Checkout::load(db, u"A1"_s);
    QCOMPARE(bill.shownNumber, 42);
    // load only reads the counter, so a second load still shows 42. Only settle stores the number.
    QCOMPARE(Checkout::load(db, u"A1"_s).shownNumber, 42); // opening twice consumes nothing

    const Checkout::Outcome out = Checkout::settle(db, settlementFor(db, u"A1"_s), Now);
    QCOMPARE(out.billNumber, 42);
    // numberChanged stays false because no other settlement took 42 between load and settle, so
    // the closing message is the plain greeting.
    QVERIFY(!out.numberChanged);
    QCOMPARE(Checkout::closingMessage(out), u"谢谢光临！"_s);
    QCOMPARE(text(db, u"select 结帐单号 from 结帐管理"_s), u"42"_s);
    QCOMPARE(text(db, u"select 单据号 from 结帐明细"_s), u"42"_s);
    QCOMPARE(text(db, u"select 单据号 from 服务生提成"_s), u"42"_s);
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), 42);
    // The counter table still has one row, so settle updated that row rather than adding one.
    QCOMPARE(number(db, u"select count(*) from 单据号"_s), 1);
}

// applyRate multiplies an amount by a rate given as text and rounds to four places. rateText
// formats a stored double rate to two places.
void TestCheckout::rateAppliesToTheConsumptionOnceAndWithinBounds()
{
    const Money hundred = Money::fromUnits(100);
    QCOMPARE(Checkout::applyRate(hundred, u"0.9"_s).toString(), u"90"_s);
    QCOMPARE(Checkout::applyRate(hundred, u"1"_s), hundred);
    QCOMPARE(Checkout::rateText(0.875), u"0.88"_s);
    QCOMPARE(Checkout::rateText(0.85), u"0.85"_s);
    QCOMPARE(Checkout::rateText(1), u"1.00"_s);
    // The rate goes through rateText first, so 0.875 becomes 0.88, and 200 × 0.88 = 176 rather
    // than 175.
    QCOMPARE(Checkout::applyRate(Money::fromUnits(200), Checkout::rateText(0.875)).toString(), u"176"_s);
    // four places, ties to even: 0.12345 -> 0.1234
    QCOMPARE(Checkout::applyRate(*Money::parse(u"0.2469"_s), u"0.5"_s).toString(), u"0.1234"_s);
    // a rate of 0 would be a free bill without its permission; above 1 it overcharges; text
    // that is not plainly a number is not rewritten into one
    for (const QString &bad : {u""_s, u"."_s, u"0"_s, u"0.0000"_s, u"-0.5"_s, u"1.0001"_s, u"5"_s, u"99999"_s,
                               u"1e30"_s, u"1,5"_s, u"abc"_s}) {
        // Each of these throws BadRate: empty or bare-point text, a zero rate, a negative rate,
        // anything above 1, and forms such as 1e30 or 1,5 that a looser parser might accept.
        QVERIFY_THROWS_EXCEPTION(Checkout::BadRate, Checkout::applyRate(hundred, bad));
    }
    // a member type's stored rate that is no rate at all is shown as it is and refused the same way
    for (const double stored : {qInf(), qQNaN(), 1e15, -1e30}) {
        QVERIFY_THROWS_EXCEPTION(Checkout::BadRate, Checkout::applyRate(hundred, Checkout::rateText(stored)));
    }
}

// A received amount above the limit is refused with amountLimitMessage. The checks afterwards show
// that no record was written, the one line is still open and the counter is still 0, so the
// refusal came before any write and before a number was taken.
void TestCheckout::amountsBeyondTheLimitAreRefusedBeforeAnythingIsWritten()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"100"_s, 1, 1, QString());
    Checkout::Settlement s = settlementFor(db, u"A1"_s);
    // The result of parse is dereferenced, so the test relies on parse accepting this text and
    // leaves the refusal to settle.
    s.received = *Money::parse(u"99999999999999"_s);
    try {
        Checkout::settle(db, s, Now);
        QFAIL("an amount beyond the limit was settled");
    } catch (const Refusal &r) {
        QCOMPARE(r.text(), Checkout::amountLimitMessage());
    }
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 0);
    QCOMPARE(number(db, u"select count(*) from 手牌消费"_s), 1);
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), 0);
}

// A bill of 100 settled with a default Money as received is refused with nothingReceivedMessage,
// which points to the free-bill key. settleFree then settles the same Settlement with the status
// 免单.
void TestCheckout::nothingReceivedForABillAboveZeroIsAFreeBill()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"100"_s, 1, 1, u"10"_s);
    Checkout::Settlement s = settlementFor(db, u"A1"_s);
    s.received = Money();
    try {
        Checkout::settle(db, s, Now);
        QFAIL("a bill of 100 was settled as paid with nothing received");
    } catch (const Refusal &r) {
        QCOMPARE(r.text(), Checkout::nothingReceivedMessage());
        QVERIFY(r.text().contains(u"免单[F3]"_s));
    }
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 0);
    Checkout::settleFree(db, s, Now); // the free bill's own way
    QCOMPARE(text(db, u"select 状态 from 结帐管理"_s), u"免单"_s);
}

// Five wrong passwords for a card within ten minutes lock it for ten minutes at every counter;
// a right password before that clears the count.
void TestCheckout::guessingAMembersPasswordIsLimited()
{
    // Seconds after at: wrong guesses at 0 to 3, then a right password at 10 resets the count.
    // Wrong guesses at 20 to 23 make four, and the fifth at 30 throws. The lock lasts until 630,
    // so at 60 another connection is still locked, and at 631 the card works.
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"500"_s, 0);
    const QDateTime at = Now;
    // Four wrong passwords return no member but do not lock the card yet.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!Checkout::lookUp(db, u"8001"_s, u"000%1"_s.arg(i), at.addSecs(i)));
    QVERIFY(Checkout::lookUp(db, u"8001"_s, u"1234"_s, at.addSecs(10))); // clears the count
    for (int i = 0; i < 4; ++i)
        QVERIFY(!Checkout::lookUp(db, u"8001"_s, u"x"_s, at.addSecs(20 + i)));
    // The fifth wrong guess within the window throws LockedOut instead of returning empty.
    QVERIFY_THROWS_EXCEPTION(Attempts::LockedOut, Checkout::lookUp(db, u"8001"_s, u"y"_s, at.addSecs(30)));
    // locked at another counter too, even with the right password
    const Database other = t.openAnother(u"other-counter"_s);
    try {
        Checkout::lookUp(other, u"8001"_s, u"1234"_s, at.addSecs(60));
        QFAIL("a locked card was looked up");
    } catch (const Attempts::LockedOut &e) {
        // The message names the time the lock ends: Now is 12:30:00 and 30 + 600 seconds later
        // gives 12:40:30.
        QVERIFY(e.text().contains(at.addSecs(30 + 600).toString(u"hh:mm:ss"_s)));
    }
    // ten minutes after the fifth, the card works again
    QVERIFY(Checkout::lookUp(db, u"8001"_s, u"1234"_s, at.addSecs(30 + 601)));
    // guesses at cards nobody holds are not kept
    for (int i = 0; i < 6; ++i)
        QVERIFY(!Checkout::lookUp(db, u"9999"_s, u"x"_s, at.addSecs(700 + i)));
    // Guesses at unknown cards add no rows. A count of 0 also means the right password at 631 s
    // removed 8001's rows rather than only resetting a number.
    QCOMPARE(number(db, u"select count(*) from 密码错误"_s), 0);
}

// Each row gives due, received and the wipe limit as text, whether the cashier may waive, and a
// word the refusal must contain.
void TestCheckout::receivedAmountAgainstWhatIsDue_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("mayWaive");
    QTest::addColumn<QString>("refusal"); // a word of the refusal; empty when accepted
    QTest::newRow("what is due") << "100" << "100" << "1" << false << "";
    // 100 − 99.01 leaves 0.99 wiped, which is below the limit of 1, so the amount is accepted.
    QTest::newRow("change wiped below the limit") << "100" << "99.01" << "1" << false << "";
    // Here 1 is wiped, equal to the limit, and it is refused, so only amounts strictly below the
    // limit may be wiped without 免单权限.
    QTest::newRow("change wiped at the limit") << "100" << "99" << "1" << false << "免单权限";
    QTest::newRow("a cent for a bill of 100") << "100" << "0.01" << "1" << false << "免单权限";
    QTest::newRow("a cent, with 免单") << "100" << "0.01" << "1" << true << "";
    QTest::newRow("no wiping at all") << "100" << "99.99" << "0" << false << "免单权限";
    // 100 − 95.5 = 4.5, which is under a limit of 5.
    QTest::newRow("a larger limit") << "100" << "95.5" << "5" << false << "";
    // Even with permission to waive, nothing received is refused and the refusal points to the
    // free-bill key.
    QTest::newRow("nothing received") << "100" << "0" << "1" << true << "免单[F3]";
    // Nothing due and nothing received is accepted, so the nothing-received rule applies only to
    // bills above zero.
    QTest::newRow("a bill of nothing") << "0" << "0" << "1" << false << "";
    QTest::newRow("more than is due") << "100" << "100.01" << "1" << true << "大于应收金额";
    QTest::newRow("below nought") << "100" << "-500" << "1" << true << "负数";
    QTest::newRow("below nought on a bill of nothing") << "0" << "-0.01" << "1" << true << "负数";
}

// Calls checkReceived directly. An accepted row must have an empty refusal word, and a refused row
// must contain its word and name 实收金额 as the field at fault.
void TestCheckout::receivedAmountAgainstWhatIsDue()
{
    QFETCH(QString, due);
    QFETCH(QString, received);
    QFETCH(QString, limit);
    QFETCH(bool, mayWaive);
    QFETCH(QString, refusal);
    try {
        Checkout::checkReceived(*Money::parse(due), *Money::parse(received), *Money::parse(limit), mayWaive);
        // Reached only when checkReceived returned normally.
        QVERIFY2(refusal.isEmpty(), "accepted");
    } catch (const Refusal &r) {
        QVERIFY2(!refusal.isEmpty() && r.text().contains(refusal), qPrintable(r.text()));
        QCOMPARE(r.field(), u"实收金额"_s);
    }
}

// What the shop allows to be wiped is read when the bill is settled; a received amount that is
// refused writes nothing, and a negative one never reaches the member's card.
void TestCheckout::receivedAmountIsCheckedWhenSettling()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMemberType(db, u"金卡"_s, 0.8);
    addMember(db, u"8001"_s, u"1"_s, u"金卡"_s, u"1000"_s, 500);
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"100"_s, 1, 1, QString());
    Checkout::Settlement s = settlementFor(db, u"A1"_s);
    // The member comes from the real lookUp, so the Settlement carries the data that lookUp
    // returns.
    s.member = Checkout::lookUp(db, u"8001"_s, u"1"_s);
    s.payment = Checkout::Payment::Card;
    // Returns true only when settle throws a Refusal whose text contains word. A settle that
    // succeeds returns false and also writes a record, which the count check below would catch.
    const auto refused = [&](const QString &received, const QString &word) {
        s.received = *Money::parse(received);
        try {
            Checkout::settle(db, s, Now);
        } catch (const Refusal &r) {
            return r.text().contains(word);
        }
        return false;
    };
    // The negative amount is refused before the card is touched, as the unchanged balance and
    // points further down show.
    QVERIFY(refused(u"-500"_s, u"负数"_s));
    QVERIFY(refused(u"99"_s, u"免单权限"_s)); // the delivered limit is 1
    s.rate = u"0.8"_s;
    QVERIFY(refused(u"100"_s, u"大于应收金额"_s)); // 80 is due at the rate
    // wipeLimit is read from the database when settle runs, so saving a larger limit changes the
    // next settle without rebuilding s.
    ShopInfo shop = ShopInfo::read(db);
    QCOMPARE(shop.wipeLimit, ShopInfo::defaultWipeLimit());
    shop.name = u"本店"_s;
    shop.tel = shop.address = u"-"_s;
    // At rate 0.8, 80 is due. Receiving 75 leaves exactly 5 wiped, which equals the new limit and
    // is refused.
    shop.wipeLimit = Money::fromUnits(5);
    shop.save(db);
    QVERIFY(refused(u"75"_s, u"免单权限"_s));
    // None of the four refusals wrote a record, changed the balance from 1000 or changed the
    // points from 500.
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 0);
    QCOMPARE(money(db, u"select 卡内金额 from 会员管理"_s).toString(), u"1000"_s);
    QCOMPARE(number(db, u"select 当前积分 from 会员管理"_s), 500);

    // 75.01 leaves 4.99 wiped, below the limit of 5, so it is accepted.
    s.received = *Money::parse(u"75.01"_s);
    Checkout::settle(db, s, Now);
    QCOMPARE(money(db, u"select 实收金额 from 结帐管理"_s).toString(), u"75.01"_s);
    QCOMPARE(money(db, u"select 消费金额 from 结帐管理"_s).toString(), u"100"_s);
    // The card is charged the received amount, not the consumption: 1000 − 75.01 = 924.99.
    QCOMPARE(money(db, u"select 卡内金额 from 会员管理"_s).toString(), u"924.99"_s);
}

// A card whose 当前状态 is 挂失 throws MemberNotUsable even with the right password, and the message
// names that state. With a wrong password, lookUp returns empty instead.
void TestCheckout::memberWhoseCardIsNotUsableIsRefused()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    const qint64 id = addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"500"_s, 0);
    // The statement is built from typed text and integer pieces rather than by splicing the values
    // into the SQL.
    db.execute(Statement(u"update 会员管理 set 当前状态="_s).text(u"挂失"_s).sql(u" where id="_s).integer(id));
    try {
        Checkout::lookUp(db, u"8001"_s, u"1234"_s);
        QFAIL("a lost card was accepted");
    } catch (const Checkout::MemberNotUsable &e) {
        QVERIFY(e.text().contains(u"挂失"_s));
    }
    // without the right password nothing is told about the card
    QVERIFY(!Checkout::lookUp(db, u"8001"_s, u"0000"_s));
}

// A type rate of 0.85 goes through rateText and applyRate: 200 × 0.85 = 170. The record keeps 170
// received and 200 consumed, and the detail line keeps its own 200.
void TestCheckout::memberTypeRateDiscountsTheReceivedAmountOnly()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMemberType(db, u"金卡"_s, 0.85);
    addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"1000"_s, 0);
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"200"_s, 1, 1, QString());

    Checkout::Settlement s = settlementFor(db, u"A1"_s);
    s.member = Checkout::lookUp(db, u"8001"_s, u"1234"_s);
    QVERIFY(s.member);
    // typeRate returns an optional, and an unknown type name gives no value, as the last check
    // shows.
    const std::optional<double> rate = Checkout::typeRate(db, s.member->type);
    QVERIFY(rate);
    s.rate = Checkout::rateText(*rate);
    s.received = Checkout::applyRate(s.consumption, s.rate);
    s.customerName = s.member->name;
    QCOMPARE(s.received.toString(), u"170"_s);
    Checkout::settle(db, s, Now);
    QCOMPARE(money(db, u"select 实收金额 from 结帐管理"_s).toString(), u"170"_s);
    QCOMPARE(money(db, u"select 消费金额 from 结帐管理"_s).toString(), u"200"_s);
    QCOMPARE(text(db, u"select 会员卡号 from 结帐管理"_s), u"8001"_s);
    // The expected name is the one the fixture gives the member of card 8001, copied into both the
    // record and the detail.
    QCOMPARE(text(db, u"select 顾客姓名 from 结帐管理"_s), u"会员8001"_s);
    QCOMPARE(text(db, u"select 顾客姓名 from 结帐明细"_s), u"会员8001"_s);
    QCOMPARE(money(db, u"select 消费金额 from 结帐明细"_s).toString(), u"200"_s); // lines keep their own amounts
    QVERIFY(!Checkout::typeRate(db, u"没有的类型"_s).has_value());
}

// A card pays what it holds, and below nought only as far as its member type's credit goes;
// points grow by what was received, paid by card or in cash.
void TestCheckout::cardPaysWhatItHoldsOrItsCreditAndPointsGrowEitherWay()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMemberType(db, u"普通卡"_s, 1);
    addMemberType(db, u"挂帐卡"_s, 1);
    // Only 挂帐卡 gets a credit, 100, so a card of that type may go down to −100.
    db.execute(Statement(u"update 会员类型 set 透支额度="_s).money(Money::fromUnits(100)).sql(u" where 类型名称='挂帐卡'"_s));
    addMember(db, u"8001"_s, u"1"_s, u"普通卡"_s, u"100"_s, 500);
    addMember(db, u"8002"_s, u"1"_s, u"普通卡"_s, u"100"_s, 500);
    addMember(db, u"8003"_s, u"1"_s, u"挂帐卡"_s, u"100"_s, 500);
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s}) {
        occupy(db, tag, tag);
        addFullLine(db, tag, tag, u"足疗"_s, u"170"_s, 1, 1, QString());
    }
    Checkout::Settlement overdraft = settlementFor(db, u"A1"_s);
    overdraft.member = Checkout::lookUp(db, u"8001"_s, u"1"_s);
    overdraft.payment = Checkout::Payment::Card;
    // 170 is more than 8001's balance of 100, and only 挂帐卡 was given a credit above, so settle
    // throws BalanceTooLow and writes no record.
    try {
        Checkout::settle(db, overdraft, Now);
        QFAIL("a card holding 100 paid 170");
    } catch (const Checkout::BalanceTooLow &r) {
        QVERIFY2(r.text().startsWith(u"卡内余额不足"_s) && r.text().contains(u"100"_s), qPrintable(r.text()));
    }
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 0);
    overdraft.payment = Checkout::Payment::Cash; // the same member pays in cash instead
    // Paying in cash leaves the card at 100 but still adds the 170 received to the points: 500 +
    // 170 = 670.
    Checkout::settle(db, overdraft, Now);

    Checkout::Settlement credit = settlementFor(db, u"A3"_s);
    credit.member = Checkout::lookUp(db, u"8003"_s, u"1"_s);
    credit.payment = Checkout::Payment::Card;
    // 8003 pays 170 from the 100 it holds and ends at −70, within its type's credit of 100.
    Checkout::settle(db, credit, Now);

    Cursor c = db.query(Statement(u"select * from 会员管理 order by id"_s));
    QVERIFY(c.next());
    QCOMPARE(c.money(u"卡内金额"_s).toString(), u"100"_s);
    QCOMPARE(c.integer(u"当前积分"_s), 670);
    // 8002 was never used and keeps its balance.
    QVERIFY(c.next());
    QCOMPARE(c.money(u"卡内金额"_s).toString(), u"100"_s);
    QVERIFY(c.next());
    QCOMPARE(c.money(u"卡内金额"_s).toString(), u"-70"_s);
    QCOMPARE(c.integer(u"当前积分"_s), 670);
    QCOMPARE(text(db, u"select 结帐方式 from 结帐管理 where 手牌号码='A3'"_s), u"卡内扣除"_s);
    QCOMPARE(text(db, u"select 结帐方式 from 结帐管理 where 手牌号码='A1'"_s), u"现金支付"_s);
}

// A wrong password, an empty password, an unknown card and a card number carrying quote text all
// return no member. Only the exact pair returns balance, points and type.
void TestCheckout::lookupVerifiesThePassword()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"12.5"_s, 7);
    QVERIFY(!Checkout::lookUp(db, u"8001"_s, u"4321"_s));
    QVERIFY(!Checkout::lookUp(db, u"8001"_s, QString()));
    QVERIFY(!Checkout::lookUp(db, u"8002"_s, u"1234"_s));
    // The quoted text must be matched as a literal card number. If it were spliced into the SQL,
    // the 'or' could match every row.
    QVERIFY(!Checkout::lookUp(db, u"8001' or '1'='1"_s, u"1234"_s));
    const std::optional<Checkout::Member> m = Checkout::lookUp(db, u"8001"_s, u"1234"_s);
    QVERIFY(m);
    QCOMPARE(m->balance.toString(), u"12.5"_s);
    QCOMPARE(m->points, 7);
    QCOMPARE(m->type, u"金卡"_s);
}

// A tag of the group left occupied would take lines onto a bill that is gone and hand them to
// the next guest of its master: settling the master frees the whole group, lines or not.
void TestCheckout::masterTagSettlesTheWholeGroup()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    occupy(db, u"A2"_s, u"A1"_s);
    occupy(db, u"A3"_s, u"A1"_s); // joined, but no line of its own
    occupy(db, u"B1"_s, u"B1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"门票"_s, u"38"_s, 1, 1, QString());
    addFullLine(db, u"A2"_s, u"A1"_s, u"门票"_s, u"38"_s, 1, 1, QString());
    addFullLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"10"_s, 1, 2, QString());
    addFullLine(db, u"B1"_s, u"B1"_s, u"门票"_s, u"38"_s, 1, 1, QString());

    const Checkout::Bill bill = Checkout::load(db, u"A1"_s);
    // 38 from A1, plus 38 and 2 × 10 from A2, gives 96. B1's 38 belongs to another master and is
    // left out.
    QCOMPARE(bill.total.toString(), u"96"_s);
    // tagList holds one entry per line, so A2 appears twice and A3, which has no lines, does not
    // appear.
    QCOMPARE(bill.tagList, (QStringList{u"A1"_s, u"A2"_s, u"A2"_s}));
    Checkout::settle(db, settlementFor(db, u"A1"_s), Now);

    QCOMPARE(number(db, u"select count(*) from 结帐明细"_s), 3);
    QCOMPARE(number(db, u"select count(*) from 结帐明细 where 手牌号码='A1'"_s), 3); // the checkout tag
    QCOMPARE(number(db, u"select count(*) from 手牌消费"_s), 1);                   // B1's line stays
    // A3 is freed even though it had no line and so no entry in tagList.
    for (const QString &freed : {u"A1"_s, u"A2"_s, u"A3"_s})
        QCOMPARE(text(db, u"select 手牌状态 from 手牌管理 where 手牌号码='"_s + freed + u"'"_s), u"可用"_s);
    QCOMPARE(number(db, u"select count(*) from 手牌开单"_s), 1); // B1's
    // A3 takes no line any more, so a new guest of A1 never pays for it
    Consumption::Item tea{u"茶水"_s, Money::fromUnits(10), Money(), 1, false};
    QVERIFY_THROWS_EXCEPTION(Consumption::TagNotOpen,
                             Consumption::post(db, Consumption::newLine(u"A3"_s, u"A1"_s, tea, 1, u"甲"_s, Now)));
}

// Settling the joined tag A2 records only its 10 and frees A2. Master A1 stays occupied, with its
// bill and its 38 line still open.
void TestCheckout::joinedTagSettlesOnlyItsOwnLines()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    occupy(db, u"A2"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"门票"_s, u"38"_s, 1, 1, QString());
    addFullLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"10"_s, 1, 1, QString());
    Checkout::settle(db, settlementFor(db, u"A2"_s), Now);
    QCOMPARE(money(db, u"select 消费金额 from 结帐管理"_s).toString(), u"10"_s);
    QCOMPARE(text(db, u"select 手牌状态 from 手牌管理 where 手牌号码='A2'"_s), u"可用"_s);
    QCOMPARE(text(db, u"select 手牌状态 from 手牌管理 where 手牌号码='A1'"_s), u"占用"_s);
    QCOMPARE(number(db, u"select count(*) from 手牌开单"_s), 1);
    QCOMPARE(number(db, u"select count(*) from 手牌消费"_s), 1);
}

// A bill without lines is settled once: its tag is freed with it, and a second settlement of
// the same tag is refused instead of writing a second record.
void TestCheckout::billWithoutLinesStillTakesANumber()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    const Checkout::Bill bill = Checkout::load(db, u"A1"_s);
    // A bill with no lines totals zero, which is accepted as a bill of nothing.
    QCOMPARE(bill.total, Money());
    QVERIFY(bill.tagList.isEmpty());
    Checkout::settle(db, settlementFor(db, u"A1"_s), Now);
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 1);
    QCOMPARE(money(db, u"select 实收金额 from 结帐管理"_s), Money());
    QCOMPARE(number(db, u"select count(*) from 结帐明细"_s), 0);
    QCOMPARE(text(db, u"select 手牌状态 from 手牌管理"_s), u"可用"_s);
    QCOMPARE(number(db, u"select count(*) from 手牌开单"_s), 0);
    // The empty bill still took number 1.
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), 1);
    // The second attempt throws before taking a number, as the unchanged counter shows.
    QVERIFY_THROWS_EXCEPTION(Checkout::NothingToSettle, Checkout::settle(db, settlementFor(db, u"A1"_s), Now));
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 1);
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), 1);
}

void TestCheckout::commissionOncePerLineAboveZero()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"门票"_s, u"38"_s, 1, 1, QString(), u"无"_s, QString());
    addFullLine(db, u"A1"_s, u"A1"_s, u"茶水"_s, u"8"_s, 1, 2, u"0"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"50"_s, 0.8, 3, u"10"_s, u"007"_s, u"小红"_s);
    Checkout::settle(db, settlementFor(db, u"A1"_s), Now);
    // The empty commission on 门票 and the zero on 茶水 write no row. Only 足疗's 10 is above zero, so
    // there is one row.
    QCOMPARE(number(db, u"select count(*) from 服务生提成"_s), 1);
    Cursor c = db.query(Statement(u"select * from 服务生提成"_s));
    QVERIFY(c.next());
    QCOMPARE(c.money(u"提成金额"_s).toString(), u"10"_s);
    QCOMPARE(c.text(u"编号"_s), u"007"_s);
    QCOMPARE(c.text(u"姓名"_s), u"小红"_s);
    QCOMPARE(c.date(u"结帐时间"_s), Now.date());
    QCOMPARE(c.text(u"手牌号码"_s), u"A1"_s);
    Cursor d = db.query(Statement(u"select * from 结帐明细 where 消费项目="_s).text(u"足疗"_s));
    QVERIFY(d.next());
    QCOMPARE(d.money(u"消费单价"_s).toString(), u"40"_s); // the price charged
    // The 足疗 line was priced 50 at 0.8, giving 40 a unit, and 40 × 3 = 120.
    QCOMPARE(d.money(u"消费金额"_s).toString(), u"120"_s);
    QCOMPARE(d.integer(u"消费数量"_s), 3);
    QCOMPARE(d.text(u"状态"_s), u"已结"_s);
    // The expected 营业员 is 收银员甲, not 小红, the waiter on the line.
    QCOMPARE(d.text(u"营业员"_s), u"收银员甲"_s);
}

void TestCheckout::freeBillWritesNoCommissionAndLeavesMembersAlone()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMember(db, u"8001"_s, u"1"_s, u"金卡"_s, u"300"_s, 500);
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"50"_s, 0.8, 3, u"10"_s);
    Checkout::Settlement s = settlementFor(db, u"A1"_s);
    s.member = Checkout::lookUp(db, u"8001"_s, u"1"_s);
    s.payment = Checkout::Payment::Card;
    Checkout::settleFree(db, s, Now);
    QCOMPARE(number(db, u"select count(*) from 服务生提成"_s), 0);
    QCOMPARE(text(db, u"select 状态 from 结帐管理"_s), u"免单"_s);
    // The free bill stores no card number, even though s.member was set.
    QVERIFY(db.scalar(Statement(u"select 会员卡号 from 结帐管理"_s)).isNull());
    QCOMPARE(money(db, u"select 实收金额 from 结帐管理"_s).toString(), u"120"_s); // as shown, not zeroed
    QCOMPARE(text(db, u"select 状态 from 结帐明细"_s), u"免单"_s);
    QCOMPARE(money(db, u"select 消费单价 from 结帐明细"_s).toString(), u"50"_s); // the list price
    // Balance and points are unchanged, although the payment method was Card.
    QCOMPARE(money(db, u"select 卡内金额 from 会员管理"_s).toString(), u"300"_s);
    QCOMPARE(number(db, u"select 当前积分 from 会员管理"_s), 500);
    QCOMPARE(text(db, u"select 手牌状态 from 手牌管理"_s), u"可用"_s);
    // The free bill still takes a number from the counter.
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), 1);
}

void TestCheckout::cardPaymentNeedsAMember()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"100"_s, 1, 1, QString());
    Checkout::Settlement s = settlementFor(db, u"A1"_s);
    s.payment = Checkout::Payment::Card;
    try {
        Checkout::settle(db, s, Now);
        QFAIL("a card payment without a member was settled");
    } catch (const Refusal &e) {
        QCOMPARE(e.text(), Checkout::cardNeedsMemberMessage());
    }
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 0);
    // a free bill takes no money, whatever the method
    Checkout::settleFree(db, s, Now);
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 1);
    // a member type without a rate gives full price
    db.execute(Statement::insert(u"会员类型"_s, {{u"类型名称"_s, SqlValue::text(u"普通"_s)}, {u"打折率"_s, SqlValue::null()}}));
    QCOMPARE(Checkout::typeRate(db, u"普通"_s), std::optional<double>(1.0));
}

void TestCheckout::changedLinesAreRefusedAndNothingIsWritten()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"100"_s, 1, 1, u"10"_s);
    // s holds the bill's lines as they are at this moment.
    const Checkout::Settlement s = settlementFor(db, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"茶水"_s, u"8"_s, 1, 1, QString()); // another counter adds a line
    // The lines stored no longer match those in s, so settle refuses with BillChanged. No record
    // is written, both lines stay open and the counter stays 0.
    QVERIFY_THROWS_EXCEPTION(Checkout::BillChanged, Checkout::settle(db, s, Now));
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 0);
    QCOMPARE(number(db, u"select count(*) from 手牌消费"_s), 2);
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), 0);
}

void TestCheckout::failureHalfWayWritesNothing()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addMember(db, u"8001"_s, u"1"_s, u"金卡"_s, u"300"_s, 0);
    occupy(db, u"A1"_s, u"A1"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"100"_s, 1, 1, u"10"_s);
    Checkout::Settlement s = settlementFor(db, u"A1"_s);
    s.member = Checkout::lookUp(db, u"8001"_s, u"1"_s);
    s.payment = Checkout::Payment::Card;
    // The commission table is gone: the settlement fails after record, member and details.
    db.executeScript(u"drop table 服务生提成;"_s);
    // The dropped table makes settle fail with a DbError. Everything the settlement had already
    // written must be undone, including the card charge, the tag state, the counter and 项目汇总.
    QVERIFY_THROWS_EXCEPTION(DbError, Checkout::settle(db, s, Now));
    QCOMPARE(number(db, u"select count(*) from 结帐管理"_s), 0);
    QCOMPARE(number(db, u"select count(*) from 结帐明细"_s), 0);
    QCOMPARE(money(db, u"select 卡内金额 from 会员管理"_s).toString(), u"300"_s);
    QCOMPARE(number(db, u"select count(*) from 手牌消费"_s), 1);
    QCOMPARE(text(db, u"select 手牌状态 from 手牌管理"_s), u"占用"_s);
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), 0);
    QCOMPARE(number(db, u"select count(*) from 项目汇总"_s), 0);
}

void TestCheckout::theReportsSummariesStayTheHistorysSums()
{
    // Bills of random lines settled, free and refused; what the reports read from the summaries
    // kept at checkout is what the details and commission rows sum to, and what building the
    // summaries again from them gives.
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // A fixed seed gives the same bills on every run.
    QRandomGenerator random(20241213);
    const QStringList items{u"浴资"_s, u"足疗"_s, u"搓背"_s, u"可乐"_s};
    // 0.0001 is the smallest amount at four places, so the sums must stay exact down to it.
    const QStringList prices{u"0.0001"_s, u"38"_s, u"12.55"_s, u"128.8"_s};
    for (int bill = 0; bill < 24; ++bill) {
        const QString tag = u"B%1"_s.arg(bill);
        occupy(db, tag, tag);
        for (int line = 0, lines = random.bounded(1, 5); line < lines; ++line)
            addFullLine(db, tag, tag, items.at(random.bounded(items.size())), prices.at(random.bounded(prices.size())),
                        1, random.bounded(1, 4), line % 2 ? u"5.5"_s : u"0"_s, u"00%1"_s.arg(random.bounded(1, 4)));
        const Checkout::Settlement s = settlementFor(db, tag);
        // Bills 4, 9, 14 and 19 are settled free. Bills 6, 13 and 20 are refused. All the others
        // are settled.
        if (bill % 5 == 4) {
            Checkout::settleFree(db, s, Now);
        } else if (bill % 7 == 6) {
            Checkout::Settlement changed = s;
            // Removing a line id makes this Settlement differ from the stored lines.
            changed.lineIds.removeLast(); // refused: nothing of it may count
            QVERIFY_THROWS_EXCEPTION(Checkout::BillChanged, Checkout::settle(db, changed, Now));
        } else {
            // Adding up to 23 days to Now spreads the settled bills over many dates and into the
            // next month, which the monthly summaries must follow.
            Checkout::settle(db, s, Now.addDays(bill));
        }
    }
    // Turns each row into column 0, column 1 and the last column read through moneyFrom, then
    // sorts, so row order from the query does not matter. For a two-column query the amount
    // appears twice, once raw.
    auto figures = [&db](const Statement &st) {
        QStringList rows;
        Cursor c = db.query(st);
        while (c.next())
            rows << c.raw(0).toString() + u' ' + c.raw(1).toString() + u' ' +
                        db.moneyFrom(c.raw(c.record().count() - 1)).toString();
        rows.sort();
        return rows;
    };
    // Only 已结 details count, so the details of free bills, marked 免单, are left out of items sold.
    const Statement itemsFromDetails(u"select 消费项目, sum(消费数量), sum(消费金额) from 结帐明细 "
                                     "where 状态 = '已结' group by 消费项目"_s);
    const Statement waitersFromRows(u"select 编号, sum(提成金额) from 服务生提成 group by 编号"_s);
    const QStringList sold = figures(ItemCount::allTime());
    const QStringList earned = figures(Commissions::totals());
    // With this seed, all four items appear among the settled bills.
    QCOMPARE(sold.size(), items.size());
    QCOMPARE(sold, figures(itemsFromDetails));
    // With this seed, at least two waiters earned commission.
    QVERIFY(earned.size() >= 2);
    QCOMPARE(earned, figures(waitersFromRows));
    // Rebuilding the summaries from the rows must give the same figures, so the running updates
    // made at checkout match the history.
    Summaries::rebuild(db);
    QCOMPARE(figures(ItemCount::allTime()), sold);
    QCOMPARE(figures(Commissions::totals()), earned);
}

void TestCheckout::numberTakenByAnotherCounterIsSaid()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    for (const QString &tag : {u"A1"_s, u"A2"_s}) {
        occupy(db, tag, tag);
        addFullLine(db, tag, tag, u"足疗"_s, u"100"_s, 1, 1, QString());
    }
    const Checkout::Settlement first = settlementFor(db, u"A1"_s);
    // Both Settlements are built before either is settled, so both show bill number 1.
    const Checkout::Settlement second = settlementFor(db, u"A2"_s); // both show bill 1
    // The second bill is settled first and takes number 1.
    QCOMPARE(Checkout::settle(db, second, Now).billNumber, 1);
    const Checkout::Outcome out = Checkout::settle(db, first, Now);
    // The first bill finds 1 taken and gets 2. numberChanged tells the cashier, and the closing
    // message names the new number after the greeting.
    QCOMPARE(out.billNumber, 2);
    QVERIFY(out.numberChanged);
    QVERIFY(Checkout::closingMessage(out).contains(u"2"_s));
    QVERIFY(Checkout::closingMessage(out).startsWith(u"谢谢光临！"_s));
    QCOMPARE(text(db, u"select 结帐单号 from 结帐管理 where 手牌号码='A1'"_s), u"2"_s);
}

// Two counters settle card payments from one card at once until it is empty: no number is shared,
// no payment lost, and the card never goes below nought.
void TestCheckout::twoCountersAtOnceNeverShareANumberLoseAPaymentOrOverdraw()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    constexpr int Rounds = 40;
    // 500 cannot pay all 80 bills of 12.34: the left counter charges the card 12.34 a bill, the
    // right one pays 10 from the card and 2.34 in cash (组合支付), until the card is short
    const qint64 member = addMember(db, u"8001"_s, u"1"_s, u"金卡"_s, u"500"_s, 0);
    for (int i = 0; i < Rounds; ++i) {
        for (const QString &counter : {u"L"_s, u"R"_s}) {
            const QString tag = counter + QString::number(i);
            occupy(db, tag, tag);
            addFullLine(db, tag, tag, u"足疗"_s, u"12.34"_s, 1, 1, u"1"_s);
        }
    }
    // Both threads increment this, so it is atomic. BalanceTooLow is caught inside the lambda, so
    // it never reaches refused in settleAtTwoCounters.
    std::atomic<int> cardShort = 0;
    const auto [refused, failures] = settleAtTwoCounters(t, Rounds, [&](const Database &own, const QString &tag, const QString &side) {
        Checkout::Settlement s = settlementFor(own, tag);
        // The member is built by hand with the id from addMember, so the counters' connections do
        // no password lookup.
        s.member = Checkout::Member{member, u"8001"_s, u"会员"_s, u"金卡"_s, 0, Money(), u"可用"_s};
        s.payment = Checkout::Payment::Card;
        if (side == u"R"_s)
            s.payments = {{u"会员卡"_s, Payments::Kind::Card, Money::fromUnits(10), {}},
                          {u"现金"_s, Payments::Kind::Cash, *Money::parse(u"2.34"), {}}};
        try {
            Checkout::settle(own, s, Now);
        } catch (const Checkout::BalanceTooLow &) {
            ++cardShort;
        }
    });
    // Card payments run out after about 500 / 12.34 ≈ 40 bills on the left or 500 / 10 = 50 on the
    // right, far fewer than the 80 bills. No statement failed on the way.
    QCOMPARE(failures, 0);
    // Any refusal other than BalanceTooLow would show up here.
    QCOMPARE(refused, QStringList());
    const qint64 settled = number(db, u"select count(*) from 结帐管理"_s);
    // Every bill is either settled or short of card money, so none is lost.
    QCOMPARE(settled + cardShort.load(), 2 * Rounds);
    QVERIFY(cardShort.load() > 0); // the card ran short: the counters met its limit
    // There are as many distinct numbers as records, so no two settlements shared a number, and
    // the counter ends at that count.
    QCOMPARE(number(db, u"select count(distinct 结帐单号) from 结帐管理"_s), settled);
    QCOMPARE(number(db, u"select 单据号 from 单据号"_s), settled);
    // Every charge to the card is a payment row, and the card never went below nought.
    const Money balance = money(db, u"select 卡内金额 from 会员管理"_s);
    QVERIFY2(balance >= Money(), qPrintable(balance.toString()));
    // The remaining balance plus all card payment rows equals the starting 500, so no charge was
    // lost or taken twice.
    QCOMPARE(balance + money(db, u"select sum(金额) from 结帐支付 where 类别='会员卡'"_s), Money::fromUnits(500));
    QCOMPARE(money(db, u"select sum(金额) from 结帐支付"_s), money(db, u"select sum(实收金额) from 结帐管理"_s));
    // The summaries both counters added to at once hold what the rows sum to.
    QCOMPARE(money(db, u"select sum(消费金额) from 项目汇总"_s), money(db, u"select sum(消费金额) from 结帐明细"_s));
    QCOMPARE(money(db, u"select sum(消费金额) from 项目月汇总"_s), money(db, u"select sum(消费金额) from 结帐明细"_s));
    QCOMPARE(money(db, u"select sum(提成金额) from 提成月汇总"_s), money(db, u"select sum(提成金额) from 服务生提成"_s));
    QCOMPARE(money(db, u"select sum(实收金额) from 营业月汇总"_s), money(db, u"select sum(实收金额) from 结帐管理"_s));
    // Each settled bill adds 12 points for 12.34 received, so the fraction is dropped.
    QCOMPARE(number(db, u"select 当前积分 from 会员管理"_s), 12 * settled);
    // Bills the card could not pay keep their lines open.
    QCOMPARE(number(db, u"select count(*) from 手牌消费"_s), 2 * Rounds - settled); // the unpaid bills stay open
}

// Two counters put bills of 12.34 on one company's account at once: it reaches its limit of 300
// (24 bills) and never passes it; every bill on account is a row of its ledger.
void TestCheckout::twoCountersNeverTakeACompanyBeyondItsLimit()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    constexpr int Rounds = 20;
    // The limit is 300. 24 × 12.34 = 296.16 fits, and a 25th bill would bring the debt to 308.50.
    Accounts::UnitTable(db).add({{u"名称"_s, SqlValue::text(u"东方公司"_s)},
                                 {u"挂账额度"_s, SqlValue::money(Money::fromUnits(300))}});
    for (int i = 0; i < Rounds; ++i) {
        for (const QString &counter : {u"L"_s, u"R"_s}) {
            const QString tag = counter + QString::number(i);
            occupy(db, tag, tag);
            addFullLine(db, tag, tag, u"足疗"_s, u"12.34"_s, 1, 1, QString());
        }
    }
    const auto [refused, failures] = settleAtTwoCounters(t, Rounds, [&](const Database &own, const QString &tag, const QString &) {
        Checkout::Settlement s = settlementFor(own, tag);
        // The whole received amount goes on account to 东方公司.
        s.payments = {{u"挂账"_s, Payments::Kind::OnAccount, s.received, u"东方公司"_s}};
        Checkout::settle(own, s, Now);
    });
    QCOMPARE(failures, 0);
    const qint64 settled = number(db, u"select count(*) from 结帐管理"_s);
    // Whichever counter gets there first, exactly 24 bills are accepted.
    QCOMPARE(settled, 24);
    // The other 40 − 24 = 16 settlements are refusals collected by settleAtTwoCounters.
    QCOMPARE(refused.size(), 2 * Rounds - 24);
    QVERIFY2(refused.first().contains(u"将超过额度"_s), qPrintable(refused.first()));
    QCOMPARE(money(db, u"select 欠款 from 挂账单位"_s), *Money::parse(u"296.16"));
    QCOMPARE(money(db, u"select sum(金额) from 挂账记录 where 类别 = '挂账'"_s), *Money::parse(u"296.16"));
    // Each settled bill has ledger rows under its own bill number.
    QCOMPARE(number(db, u"select count(distinct 单据号) from 挂账记录"_s), settled);
}

// Eight rounds on a bill of 1500 lines. Round 0 lets the child finish so its time can be measured.
// Later rounds kill it after a random delay of up to about 1.25 times that time. Each round must
// find either the whole settlement or none of it.
void TestCheckout::killedSettlementIsWholeOrNothing()
{
    if (SanitizedBuild)
        QSKIP("the kill rounds run in the optimised build");
    QFETCH(QString, kind);
    constexpr int Lines = 1500;
    int whole = 0, nothing = 0;
    qint64 duration = 0; // how long the child takes to settle, learnt in the first round
    for (int round = 0; round < 8; ++round) {
        TestDatabase t(kind);
        const Database &db = t.db();
        occupy(db, u"A1"_s, u"A1"_s);
        {
            Transaction tx(db);
            for (int i = 0; i < Lines; ++i)
                addFullLine(db, u"A1"_s, u"A1"_s, u"茶水"_s, u"1.5"_s, 1, 1, u"0.1"_s);
            // All lines are committed before the child starts, so the child gathers the whole
            // bill.
            tx.commit();
        }
        QProcess child;
        // The child's error output goes to this test's output, while its standard output stays
        // readable for the ready line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The test binary starts itself with --settle-child. main routes this to settleChild with
        // the connection string, the base directory and the tag.
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--settle-child"_s, t.connectionString(), t.baseDir(), u"A1"_s});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000)); // "ready": it has gathered the bill
        QElapsedTimer timer;
        timer.start();
        if (round == 0) {
            // Round 0 always ends whole. Taking at least 1 ms keeps duration above zero.
            QVERIFY(child.waitForFinished(60000));
            duration = std::max<qint64>(timer.elapsed(), 1);
        } else {
            // somewhere within the settlement, most of the time
            QTest::qSleep(int(QRandomGenerator::global()->bounded(duration + duration / 4 + 1)));
            // kill ends the child without letting it close its connection or finish its
            // transaction.
            child.kill();
            child.waitForFinished();
        }

        const qint64 records = number(db, u"select count(*) from 结帐管理"_s);
        const qint64 details = number(db, u"select count(*) from 结帐明细"_s);
        const qint64 commission = number(db, u"select count(*) from 服务生提成"_s);
        const qint64 open = number(db, u"select count(*) from 手牌消费"_s);
        const qint64 counter = number(db, u"select 单据号 from 单据号"_s);
        // A record means the settlement committed fully. Every line has a detail and, since each
        // carries 0.1, a commission row. No line is still open, and the counter is 1.
        if (records == 1) {
            ++whole;
            QCOMPARE(details, Lines);
            QCOMPARE(commission, Lines);
            QCOMPARE(open, 0);
            QCOMPARE(counter, 1);
        } else {
            // Without a record, nothing of the settlement may remain: no details, no commission,
            // all lines open and the counter still 0.
            ++nothing;
            QCOMPARE(records, 0);
            QCOMPARE(details, 0);
            QCOMPARE(commission, 0);
            QCOMPARE(open, Lines);
            QCOMPARE(counter, 0);
        }
    }
    // whole − 1 leaves out round 0, which was never killed.
    qInfo("settling took %lld ms; killed settlements: %d whole, %d nothing", duration, whole - 1, nothing);
}

// The child of killedSettlementIsWholeOrNothing: settles one bill and is killed meanwhile.
static int settleChild(const QStringList &args)
{
    // The arguments are, in order, the flag, the connection string, the base directory and the
    // tag, as the parent passes them to start.
    const Database db = Database::open(args.at(2), args.at(3), u"child"_s);
    const Checkout::Settlement s = settlementFor(db, args.at(4));
    // The ready line is flushed only after the bill is gathered, so the parent's timer starts just
    // before settle runs.
    fputs("ready\n", stdout);
    fflush(stdout);
    // Uses the real clock, since only whether the settlement ends whole or not at all is checked.
    Checkout::settle(db, s, QDateTime::currentDateTime());
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // With the child flag and at least four arguments after the program name, the process settles
    // one bill and exits instead of running the tests.
    if (args.size() >= 5 && args.at(1) == u"--settle-child"_s)
        return settleChild(args);
    TestCheckout test;
    // Runs the test slots with the command line as given.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checkout.moc"

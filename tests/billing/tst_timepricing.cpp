// The price of a timed stay: one table of schemes, stays and the charge with its pieces.
#include "billing/TimePricing.h"

#include <QTest>

using namespace Qt::StringLiterals;
using TimePricing::Scheme;
using TimePricing::Slot;

Q_DECLARE_METATYPE(TimePricing::Scheme)

namespace {

// 起步 1小时 98, then 30 an hour, every hour begun counts.
Scheme room(int roundUp = 1)
{
    Scheme s;
    s.name = u"包厢计时"_s;
    s.kind = TimePricing::ByTime;
    s.firstMinutes = 60;
    s.firstPrice = Money::fromUnits(98);
    s.unitMinutes = 60;
    s.unitPrice = Money::fromUnits(30);
    s.roundUpMinutes = roundUp;
    return s;
}

// Takes the scheme by value and edits the copy, so each variant built from room() leaves the base
// scheme untouched.
Scheme with(Scheme s, const std::function<void(Scheme &)> &change)
{
    change(s);
    return s;
}

// Builds a local date-time in December 2026; only the day and the clock time vary between rows,
// and the weekend rows rely on the 12th falling in the weekend slot.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute)); // the 12th is a Saturday
}

} // namespace

class TestTimePricing : public QObject
{
    Q_OBJECT
private slots:
    void aStayIsPricedPieceByPiece_data();
    void aStayIsPricedPieceByPiece();
    void anEndBeforeTheStartIsRefused();
};

void TestTimePricing::aStayIsPricedPieceByPiece_data()
{
    // Every row gives a scheme, a stay from start to end, and the exact breakdown text expected,
    // including each piece and the total after the equals sign.
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("breakdown");
    const Scheme evening = with(room(), [](Scheme &s) {
        // The evening slot runs from 18:00 to midnight at 40 a unit; row 78 shows a unit takes the
        // price of the slot its start falls in: 16:30 to 19:45 has the first hour to 17:30, a unit
        // from 17:30 at 30, then units from 18:30 and 19:30 at 40, so 98 + 30 + 80 = 208.
        s.timeSlots = {Slot{{}, QTime(18, 0), QTime(0, 0), Money::fromUnits(40), u"夜间"_s}};
    });
    const Scheme overnight = with(room(), [](Scheme &s) {
        // The fee is charged once for each midnight the stay passes: 9th 22:00 to 11th 2:00 passes
        // two, and 1680 minutes less the first 60 leaves 27 units, so 98 + 810 + 100 = 1008.
        s.overnightAt = QTime(0, 0);
        s.overnightFee = Money::fromUnits(50);
    });
    const Scheme weekend = with(room(), [](Scheme &s) {
        s.timeSlots = {Slot{u"67"_s, QTime(0, 0), QTime(0, 0), Money::fromUnits(50), u"周末"_s}};
    });
    // 45 minutes lies inside the first period, so only the start price is charged.
    QTest::newRow("inside the first period") << room() << at(10, 14) << at(10, 14, 45) << u"45分: 起步 1小时 98 = 98"_s;
    QTest::newRow("a stay of 0 minutes") << room() << at(10, 14) << at(10, 14) << u"0分: 起步 1小时 98 = 98"_s;
    QTest::newRow("a minute past, every minute counts")
        << room() << at(10, 14) << at(10, 15, 1) << u"1小时1分: 起步 1小时 98 + 1单位×30 = 128"_s;
    // With roundUpMinutes 15, the unit begun at 15:00 is charged only once 15 minutes of it have
    // passed, as the next row shows.
    QTest::newRow("a minute past, from 15 minutes") << room(15) << at(10, 14) << at(10, 15, 1) << u"1小时1分: 起步 1小时 98 = 98"_s;
    QTest::newRow("15 minutes past, from 15 minutes")
        << room(15) << at(10, 14) << at(10, 15, 15) << u"1小时15分: 起步 1小时 98 + 1单位×30 = 128"_s;
    // The 59 seconds are dropped, leaving exactly 60 minutes, which the start price covers.
    QTest::newRow("seconds of the last minute do not count")
        << room() << at(10, 14) << at(10, 15).addSecs(59) << u"1小时: 起步 1小时 98 = 98"_s;
    QTest::newRow("exactly on a unit's end") << room() << at(10, 14) << at(10, 16) << u"2小时: 起步 1小时 98 + 1单位×30 = 128"_s;
    QTest::newRow("2 hours 15 minutes") << room() << at(10, 14) << at(10, 16, 15) << u"2小时15分: 起步 1小时 98 + 2单位×30 = 158"_s;
    QTest::newRow("across the evening slot") << evening << at(10, 16, 30) << at(10, 19, 45)
                                             << u"3小时15分: 起步 1小时 98 + 1单位×30 + 2单位×40(夜间) = 208"_s;
    QTest::newRow("across midnight, overnight fee")
        << overnight << at(10, 23) << at(11, 1, 30) << u"2小时30分: 起步 1小时 98 + 2单位×30 + 过夜费 1次 50 = 208"_s;
    QTest::newRow("two nights") << overnight << at(9, 22) << at(11, 2)
                                << u"28小时: 起步 1小时 98 + 27单位×30 + 过夜费 2次 100 = 1008"_s;
    // 18:00 to 4:00 comes to 98 + 9 × 30 = 368; the cap of 200 adds a piece of -168, and the 50
    // overnight fee is added after the cap, giving 250.
    QTest::newRow("the cap, the overnight fee on top")
        << with(overnight, [](Scheme &s) { s.cap = Money::fromUnits(200); }) << at(10, 18) << at(11, 4)
        << u"10小时: 起步 1小时 98 + 9单位×30 + 封顶 -168 + 过夜费 1次 50 = 250"_s;
    QTest::newRow("a weekend day") << weekend << at(12, 10) << at(12, 13) << u"3小时: 起步 1小时 98 + 2单位×50(周末) = 198"_s;
    // 23:00 to 0:00 is the first hour; the two units from 0:00 and 1:00 begin on the 12th and take
    // the weekend price.
    QTest::newRow("into the weekend after midnight")
        << weekend << at(11, 23) << at(12, 1, 30) << u"2小时30分: 起步 1小时 98 + 2单位×50(周末) = 198"_s;
    // A per-visit scheme gives no pieces, so the breakdown has nothing between the colon and the
    // equals sign, and the total is 0.
    QTest::newRow("per visit: nothing by the clock") << with(room(), [](Scheme &s) { s.kind = TimePricing::PerVisit; })
                                                      << at(10, 14) << at(10, 20) << u"6小时:  = 0"_s;
}

void TestTimePricing::aStayIsPricedPieceByPiece()
{
    QFETCH(Scheme, scheme);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, breakdown);
    // Both the breakdown text and the sum of the pieces are checked, and the cap piece is
    // negative, so the sum must include it.
    const TimePricing::Charge charge = TimePricing::price(scheme, start, end);
    QCOMPARE(charge.breakdown(), breakdown);
    // The sum starts from a default Money and must equal the charge's total.
    Money sum;
    for (const TimePricing::Piece &p : charge.pieces)
        sum += p.amount;
    QCOMPARE(sum, charge.total); // the pieces add up to the charge
}

void TestTimePricing::anEndBeforeTheStartIsRefused()
{
    // An end one minute before the start is refused, and so is a scheme whose unit is 0 minutes
    // long, even with a valid stay.
    QVERIFY_THROWS_EXCEPTION(Refusal, TimePricing::price(room(), at(10, 14), at(10, 13, 59)));
    QVERIFY_THROWS_EXCEPTION(Refusal, TimePricing::price(with(room(), [](Scheme &s) { s.unitMinutes = 0; }), at(10, 14),
                                                         at(10, 15)));
}

QTEST_APPLESS_MAIN(TestTimePricing)
#include "tst_timepricing.moc"

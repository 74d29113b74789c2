// The statements of the query and report screens on every database kind: the period's bounds,
// free bills in no figure, what the turnover sums, items as their details name them, a group's
// lines by its master tag, sums exact over many rows, and the operator's typed columns and values.
#include "app/Board.h"
#include "billing/Checkout.h"
#include "db/Refusal.h"
#include "db/Transaction.h"
#include "queries/Summaries.h"
#include "queries/BillHistory.h"
#include "queries/Commissions.h"
#include "queries/CurrentConsumption.h"
#include "queries/ItemCount.h"
#include "queries/Turnover.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// Day is the last day of May 2024, so Day.addDays(1) falls on the first of June. The boundary
// bills and commissions below therefore also cross a month end.
const QDate Day(2024, 5, 31);

// Builds a local QDateTime from a day and a time of day. This lets the boundary bills sit exactly
// at 23:59:59, 00:00:00 or 00:00:01.
QDateTime at(const QDate &day, const QTime &time)
{
    return QDateTime(day, time);
}

// A settled (or free) bill with one detail line, and a commission row when given one.
void settleBill(const Database &db, const QString &number, const QDateTime &when, const QString &state,
                const QString &item, const QString &amount, const QString &received, qint64 quantity = 1,
                const QString &customer = u"散客"_s)
{
    // Writes straight into 结帐管理 and 结帐明细 rather than going through Checkout. Tests that read the
    // summary tables call Summaries::rebuild after using it. Every amount text is dereferenced
    // after Money::parse, so it must be a valid money value. The detail's unit price and its
    // amount are both the given amount, whatever the quantity. So quantity 2 with "88" gives a
    // line worth 88, not 176.
    db.execute(Statement::insert(u"结帐管理"_s, {{u"结帐单号"_s, SqlValue::text(number)},
                                                 {u"手牌号码"_s, SqlValue::text(u"A1"_s)},
                                                 {u"结帐时间"_s, SqlValue::dateTime(when)},
                                                 {u"离店时间"_s, SqlValue::dateTime(when)},
                                                 {u"消费金额"_s, SqlValue::money(*Money::parse(amount))},
                                                 {u"实收金额"_s, SqlValue::money(*Money::parse(received))},
                                                 {u"结帐方式"_s, SqlValue::text(u"现金支付"_s)},
                                                 {u"状态"_s, SqlValue::text(state)},
                                                 {u"顾客姓名"_s, SqlValue::text(customer)},
                                                 {u"营业员"_s, SqlValue::text(u"超级管理员"_s)}}));
    // The detail line repeats the bill's number, time and state. Detail searches by state or by
    // 消费时间 therefore see the same bills as the record searches. The waiter is always 007.
    db.execute(Statement::insert(u"结帐明细"_s, {{u"单据号"_s, SqlValue::text(number)},
                                                 {u"手牌号码"_s, SqlValue::text(u"A1"_s)},
                                                 {u"消费项目"_s, SqlValue::text(item)},
                                                 {u"消费单价"_s, SqlValue::money(*Money::parse(amount))},
                                                 {u"消费数量"_s, SqlValue::integer(quantity)},
                                                 {u"消费金额"_s, SqlValue::money(*Money::parse(amount))},
                                                 {u"消费时间"_s, SqlValue::dateTime(when)},
                                                 {u"服务生编号"_s, SqlValue::text(u"007"_s)},
                                                 {u"服务生姓名"_s, SqlValue::text(u"李小红"_s)},
                                                 {u"营业员"_s, SqlValue::text(u"超级管理员"_s)},
                                                 {u"状态"_s, SqlValue::text(state)}}));
}

// Commission rows carry a date without a time of day (SqlValue::date) and always the bill number
// "1". Only the waiter number, name, day and amount vary between calls.
void addCommission(const Database &db, const QString &number, const QString &name, const QDate &day,
                   const QString &amount)
{
    db.execute(Statement::insert(u"服务生提成"_s, {{u"编号"_s, SqlValue::text(number)},
                                                   {u"姓名"_s, SqlValue::text(name)},
                                                   {u"结帐时间"_s, SqlValue::date(day)},
                                                   {u"提成金额"_s, SqlValue::money(*Money::parse(amount))},
                                                   {u"单据号"_s, SqlValue::text(u"1"_s)},
                                                   {u"手牌号码"_s, SqlValue::text(u"A1"_s)}}));
}

// Counts what the statement really returns by stepping the cursor to its end. For a grouped
// statement this is the number of groups, not the number of underlying rows.
qint64 rows(const Database &db, const Statement &st)
{
    Cursor c = db.query(st);
    qint64 n = 0;
    while (c.next())
        ++n;
    return n;
}

// 消费项目 → "quantity/amount" of a grouped item statement.
QMap<QString, QString> items(const Database &db, const Statement &st)
{
    // Keyed by item name, so a null and an empty name land under the same empty key. QMap::insert
    // replaces on a duplicate name, so a statement returning one item twice would show only its
    // last row.
    QMap<QString, QString> out;
    Cursor c = db.query(st);
    while (c.next())
        out.insert(c.text(u"消费项目"_s), QString::number(c.integer(ItemCount::Quantity)) + u'/' +
                                              c.money(ItemCount::Amount).toString());
    return out;
}

// Keyed by waiter number 编号, not by name. As with items(), a repeated number keeps only the last
// row read.
QMap<QString, QString> waiterTotals(const Database &db, const Statement &st)
{
    QMap<QString, QString> out;
    Cursor c = db.query(st);
    while (c.next())
        out.insert(c.text(u"编号"_s), c.money(Commissions::Total).toString());
    return out;
}

// Fourteen months of bills settled, given away and cancelled through the program's own checkout,
// lines consumed up to two days before their bill was settled (so across month ends), a few
// items and waiters, amounts to the ten-thousandth. Returns the days it spans.
Period settleAHistory(const Database &db, quint32 seed)
{
    // The generator is seeded, so each seed gives the same history on every run and every database
    // kind. The two tests that use this helper pass different seeds.
    QRandomGenerator random(seed);
    addRoomType(db, u"大厅"_s);
    addTag(db, u"A1"_s, u"大厅"_s, u"可用"_s);
    const QStringList names{u"浴资"_s, u"足疗"_s, u"可乐"_s, u"搓背"_s, u"果盘"_s};
    const QDate first(2023, 11, 27);
    const QDate last(2025, 1, 3);
    // Advances by 1 to 3 days, since bounded(3) yields 0, 1 or 2. Some days get a bill and others
    // are skipped.
    for (QDate day = first; day <= last; day = day.addDays(1 + random.bounded(3))) {
        const QDateTime settledAt(day, QTime(random.bounded(24), random.bounded(60)));
        // The bill opens two days before it is settled. This leaves room for its lines to be dated
        // in an earlier day or month than the settlement.
        openBill(db, u"A1"_s, u"A1"_s, settledAt.addDays(-2));
        const int lines = 1 + random.bounded(3);
        for (int i = 0; i < lines; ++i) {
            // The fraction is the plain number after the dot, without zero padding. For example,
            // 12 and 7 give "12.7", and 12 and 1234 give "12.1234"; prices thus have up to four
            // decimals.
            const QString price = QString::number(random.bounded(1, 300)) + u'.' + QString::number(random.bounded(10000));
            // Picks an item name at random. The waiter number is "001", "002" or "003". Half the
            // lines get "5.5" in the slot after the count, and the others an empty string.
            addFullLine(db, u"A1"_s, u"A1"_s, names.at(random.bounded(names.size())), price, 1.0,
                        1 + random.bounded(3), random.bounded(2) ? u"5.5"_s : QString(),
                        u"00"_s + QString::number(random.bounded(1, 4)));
        }
        // Moves every 手牌消费 row of A1 to one single moment, up to two days before the settlement. A
        // bill settled just after midnight on the first of a month thus gets lines in the previous
        // month.
        db.execute(Statement(u"update 手牌消费 set 消费时间 = "_s)
                       .dateTime(settledAt.addSecs(-random.bounded(2 * 24 * 3600)))
                       .sql(u" where 手牌号码 = "_s)
                       .text(u"A1"_s));
        // Out of eight outcomes, one cancels the bill through the board, one gives it away, and
        // the other six settle it normally.
        switch (random.bounded(8)) {
        case 0:
            Board::cancelBill(db, u"A1"_s, u"收银员甲"_s, settledAt);
            break;
        case 1:
            Checkout::settleFree(db, settlementFor(db, u"A1"_s), settledAt);
            break;
        default: {
            Checkout::Settlement s = settlementFor(db, u"A1"_s);
            // Half the paid bills are received 0.5 below their consumption. The turnover, which
            // sums what was received, then differs from the item amounts, which sum what was
            // consumed.
            if (random.bounded(2))
                s.received = s.consumption - *Money::parse(u"0.5"_s); // 抹零
            Checkout::settle(db, s, settledAt);
        }
        }
    }
    // Starts three days before the first settlement day. Lines of the first bill can be dated up
    // to two days earlier, and the bill itself was opened two days earlier.
    return Period(first.addDays(-3), last);
}

QString summed(const Database &db, const Statement &st)
{
    return db.moneyFrom(db.scalar(st)).toString();
}

// Every summary table's rows, as text, in one order.
QStringList summaryRows(const Database &db)
{
    // Lists the items summary, the commissions summary and each monthly summary table. Each row
    // becomes "table|value|value…", so two snapshots can be compared whole, whatever their storage
    // order.
    QStringList out;
    for (const QString &table : QStringList{Summaries::Items, Summaries::Commissions} + Summaries::monthly()) {
        Cursor c = db.query(Statement(u"select * from "_s + table));
        // The column count is taken once per table from the cursor's record. Every row of that
        // table is then read with the same number of raw values.
        const int columns = c.record().count();
        while (c.next()) {
            QStringList values{table};
            for (int i = 0; i < columns; ++i)
                values << c.raw(i).toString();
            out << values.join(u'|');
        }
    }
    // Sorting removes any dependence on the order in which the database returns rows.
    out.sort();
    return out;
}

} // namespace

// Each slot with a _data twin runs once per database kind listed by TestDatabase::addKindRows, and
// opens a fresh TestDatabase of that kind.
class TestQueries : public QObject
{
    Q_OBJECT
private slots:
    void aPeriodRunsFromItsFirstMidnightToTheNextAfterItsLast_data() { TestDatabase::addKindRows(); }
    void aPeriodRunsFromItsFirstMidnightToTheNextAfterItsLast();
    void freeBillsAreInNoFigureButInTheRecords_data() { TestDatabase::addKindRows(); }
    void freeBillsAreInNoFigureButInTheRecords();
    void itemsAreCountedByTheNameEachDetailKept_data() { TestDatabase::addKindRows(); }
    void itemsAreCountedByTheNameEachDetailKept();
    void sumsAreExactToFourPlacesOverManyRows_data() { TestDatabase::addKindRows(); }
    void sumsAreExactToFourPlacesOverManyRows();
    void aGroupsLinesAreFoundByItsMasterTag_data() { TestDatabase::addKindRows(); }
    void aGroupsLinesAreFoundByItsMasterTag();
    void detailSearchBindsTheTrimmedValueAndChecksTheColumn_data() { TestDatabase::addKindRows(); }
    void detailSearchBindsTheTrimmedValueAndChecksTheColumn();
    void recordSearchMatchesTypedWildcardsLiterally_data() { TestDatabase::addKindRows(); }
    void recordSearchMatchesTypedWildcardsLiterally();
    void summariesGiveTheFiguresOfTheRowsForAnyPeriod_data() { TestDatabase::addKindRows(); }
    void summariesGiveTheFiguresOfTheRowsForAnyPeriod();
    void aFailedCheckoutLeavesTheSummariesAsTheyWere_data() { TestDatabase::addKindRows(); }
    void aFailedCheckoutLeavesTheSummariesAsTheyWere();
    void commissionsTotalPerWaiterNumberForCheckoutDays_data() { TestDatabase::addKindRows(); }
    void commissionsTotalPerWaiterNumberForCheckoutDays();
};

// Four bills surround a two-day period: one second before its first midnight, at that midnight, at
// its last second, and one second after the next midnight. Only the middle two may count.
void TestQueries::aPeriodRunsFromItsFirstMidnightToTheNextAfterItsLast()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    const QDate first = Day.addDays(-1);
    settleBill(db, u"1"_s, at(first.addDays(-1), QTime(23, 59, 59)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s);
    settleBill(db, u"2"_s, at(first, QTime(0, 0, 0)), u"已结"_s, u"浴资"_s, u"10"_s, u"10"_s);
    settleBill(db, u"3"_s, at(Day, QTime(23, 59, 59)), u"已结"_s, u"浴资"_s, u"100"_s, u"100"_s);
    settleBill(db, u"4"_s, at(Day.addDays(1), QTime(0, 0, 1)), u"已结"_s, u"浴资"_s, u"1000"_s, u"1000"_s);
    const Period period(first, Day);

    // 10 + 100 = 110. Bill 1 (worth 1) and bill 4 (worth 1000) fall outside the period.
    QCOMPARE(Turnover(db).total(period).toString(), u"110"_s);
    QCOMPARE(rows(db, Turnover::records(period)), 2);
    QCOMPARE(items(db, ItemCount::period(db, period)), (QMap<QString, QString>{{u"浴资"_s, u"2/110"_s}}));
    QCOMPARE(rows(db, BillHistory::details(period)), 2);
    // An empty column and value with a period searches by the period alone. It finds the same two
    // details as BillHistory::details.
    QCOMPARE(rows(db, BillHistory::searchDetails(QString(), QString(), period)), 2);
    // A period without settled bills is 0, not a failure.
    QCOMPARE(Turnover(db).total(Period::day(Day.addDays(5))).toString(), u"0"_s);

    // Commission rows carry the checkout day alone: the last day is in, the next is not.
    addCommission(db, u"007"_s, u"李小红"_s, first.addDays(-1), u"1"_s);
    // The commissions are 1 the day before, 2 on the first day, 4 on Day and 8 the day after. Only
    // 2 + 4 fall in the two days.
    addCommission(db, u"007"_s, u"李小红"_s, first, u"2"_s);
    addCommission(db, u"007"_s, u"李小红"_s, Day, u"4"_s);
    addCommission(db, u"007"_s, u"李小红"_s, Day.addDays(1), u"8"_s);
    // days(first, Day) sums 2 + 4 = 6. days(Day, Day) keeps only the 4, so the upper bound is the
    // last day itself, not the day after it.
    QCOMPARE(waiterTotals(db, Commissions::totals(Commissions::days(first, Day))),
             (QMap<QString, QString>{{u"007"_s, u"6"_s}}));
    QCOMPARE(waiterTotals(db, Commissions::totals(Commissions::days(Day, Day))),
             (QMap<QString, QString>{{u"007"_s, u"4"_s}}));
}

void TestQueries::freeBillsAreInNoFigureButInTheRecords()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // The turnover is what was received, not what was consumed.
    settleBill(db, u"1"_s, at(Day, QTime(12, 0)), u"已结"_s, u"浴资"_s, u"200"_s, u"170"_s);
    // A free bill consumed 99 and received 0. It must be absent from the turnover records and the
    // item figures, yet present in the record search.
    settleBill(db, u"2"_s, at(Day, QTime(13, 0)), u"免单"_s, u"足疗"_s, u"99"_s, u"0"_s);
    Summaries::rebuild(db); // the history was written row by row, not settled
    const Period period = Period::day(Day);

    // 170 is what bill 1 received, not the 200 it consumed.
    QCOMPARE(Turnover(db).total(period).toString(), u"170"_s);
    QCOMPARE(rows(db, Turnover::records(period)), 1);
    // Items sum the consumed detail amount (200), not the received one. The free bill's 足疗 is
    // absent both for the day and for all time.
    QCOMPARE(items(db, ItemCount::period(db, period)), (QMap<QString, QString>{{u"浴资"_s, u"1/200"_s}}));
    QCOMPARE(items(db, ItemCount::allTime()), (QMap<QString, QString>{{u"浴资"_s, u"1/200"_s}}));
    QCOMPARE(rows(db, BillHistory::details(period)), 1);
    // Even without a period, a detail search by item skips details of free bills.
    QCOMPARE(rows(db, BillHistory::searchDetails(u"消费项目"_s, u"足疗"_s, std::nullopt)), 0);
    // The record search shows every state: the free bill is found by its state.
    QCOMPARE(rows(db, BillHistory::records()), 2);
    // Searching records by state finds the free bill alone, and it is bill 2.
    Cursor free = db.query(BillHistory::searchRecords(u"状态"_s, u"免单"_s));
    QVERIFY(free.next());
    QCOMPARE(free.text(u"结帐单号"_s), u"2"_s);
    QVERIFY(!free.next());
}

void TestQueries::itemsAreCountedByTheNameEachDetailKept()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // Two lines of 足疗, with quantities 2 and 1 worth 88 and 44, must add up to one row of 3/132.
    settleBill(db, u"1"_s, at(Day, QTime(10, 0)), u"已结"_s, u"足疗"_s, u"88"_s, u"88"_s, 2);
    settleBill(db, u"2"_s, at(Day, QTime(11, 0)), u"已结"_s, u"足疗"_s, u"44"_s, u"44"_s, 1);
    // Renamed in the catalogue between two checkouts.
    settleBill(db, u"3"_s, at(Day, QTime(12, 0)), u"已结"_s, u"中式足疗"_s, u"50"_s, u"50"_s, 1);
    // Lines without a name (edited by hand) are one row of their own, in all time too.
    settleBill(db, u"4"_s, at(Day, QTime(13, 0)), u"已结"_s, QString(), u"7"_s, u"7"_s, 1);
    // Two unnamed lines of 7 each make one row, 2/14, under the empty name. They are not dropped
    // and not split in two.
    settleBill(db, u"5"_s, at(Day, QTime(14, 0)), u"已结"_s, QString(), u"7"_s, u"7"_s, 1);
    Summaries::rebuild(db);
    const QMap<QString, QString> expected{{u"足疗"_s, u"3/132"_s}, {u"中式足疗"_s, u"1/50"_s}, {QString(), u"2/14"_s}};
    QCOMPARE(items(db, ItemCount::period(db, Period::day(Day))), expected);
    QCOMPARE(items(db, ItemCount::allTime()), expected);
    // Three rows for all time: 足疗, 中式足疗 and the unnamed line. The renamed item stays apart from
    // the old name.
    QCOMPARE(rows(db, ItemCount::allTime()), 3);
    // "人数:" is the number of these rows: items, not bills (five) or guests.
    QCOMPARE(rows(db, ItemCount::period(db, Period::day(Day))), 3);
    // The day after has no bills, so the statement returns no rows rather than a row of zeros.
    QCOMPARE(rows(db, ItemCount::period(db, Period::day(Day.addDays(1)))), 0);
}

void TestQueries::sumsAreExactToFourPlacesOverManyRows()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // 0.0001 too much or too little from any of 3,001 doubles would show in the last place.
    {
        // Each of the 3,001 rounds writes a bill, its detail and a commission. All 9,003 inserts
        // are committed together at the end.
        Transaction tx(db);
        for (int i = 0; i < 3001; ++i) {
            const QString amount = u"33.3333"_s;
            // Bill numbers 0 to 3000 are one second apart from 08:00. The last one is at 08:50:00,
            // so all of them fall on Day.
            settleBill(db, QString::number(i), at(Day, QTime(8, 0).addSecs(i)), u"已结"_s, u"浴资"_s, amount,
                       amount);
            addCommission(db, u"007"_s, u"李小红"_s, Day, amount);
        }
        tx.commit();
    }
    Summaries::rebuild(db);
    const Period period = Period::day(Day);
    // 3001 × 33.3333 = 99,999.9 + 33.3333 = 100033.2333, exact to the fourth place.
    QCOMPARE(Turnover(db).total(period).toString(), u"100033.2333"_s);
    QCOMPARE(items(db, ItemCount::period(db, period)),
             (QMap<QString, QString>{{u"浴资"_s, u"3001/100033.2333"_s}}));
    // The commission total is checked both for the day and over all time (totals() without a
    // period).
    QCOMPARE(waiterTotals(db, Commissions::totals(period)),
             (QMap<QString, QString>{{u"007"_s, u"100033.2333"_s}}));
    QCOMPARE(waiterTotals(db, Commissions::totals()), (QMap<QString, QString>{{u"007"_s, u"100033.2333"_s}}));
}

void TestQueries::summariesGiveTheFiguresOfTheRowsForAnyPeriod()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // keptAtCheckout is taken before any rebuild. It holds what the program's own checkouts wrote
    // into the summaries.
    const Period history = settleAHistory(db, 20241231);
    const QStringList keptAtCheckout = summaryRows(db);
    // More than forty summary rows shows that the random history reached the summary tables at
    // all.
    QVERIFY(keptAtCheckout.size() > 40);

    // The periods the split treats differently: one day, within a month, exactly a month, across
    // one month end, around whole months, the whole history and beyond; then random ones.
    QList<Period> periods{Period::day(QDate(2024, 3, 1)),
                          Period(QDate(2024, 2, 3), QDate(2024, 2, 27)),
                          Period(QDate(2024, 2, 1), QDate(2024, 2, 29)),
                          Period(QDate(2024, 1, 20), QDate(2024, 2, 10)),
                          Period(QDate(2023, 12, 31), QDate(2024, 6, 1)),
                          Period(QDate(2024, 1, 1), QDate(2024, 12, 31)),
                          history,
                          Period(history.first().addYears(-1), history.last().addYears(1))};
    QRandomGenerator random(7);
    for (int i = 0; i < 30; ++i) {
        // The start day lies from the first day up to the day before the last. The end day lies
        // from the start up to the last day inclusive, hence the + 1.
        const QDate a = history.first().addDays(random.bounded(history.first().daysTo(history.last())));
        periods << Period(a, a.addDays(random.bounded(a.daysTo(history.last()) + 1)));
    }
    // Every reference statement below reads the raw tables directly, restricted to settled bills.
    const QString settled = u"状态 = '已结' and "_s;
    // Round one checks the summaries as checkout kept them. Round two repeats every period after
    // Summaries::rebuild, then compares the rebuilt rows with the kept ones.
    for (int round = 0; round < 2; ++round) {
        for (const Period &p : std::as_const(periods)) {
            const QString span = p.first().toString(Qt::ISODate) + u".."_s + p.last().toString(Qt::ISODate);
            // The reference groups details by item and bounds them by their own 消费时间, not by the
            // bill's settlement time. The aliases match the columns the items() helper reads.
            Statement byItem(u"select 消费项目, sum(消费数量) as 总消费数量, sum(消费金额) as 总消费金额 "
                             "from 结帐明细 where "_s + settled);
            p.appendBounds(byItem, u"消费时间"_s).sql(u" group by 消费项目"_s);
            QVERIFY2(items(db, ItemCount::period(db, p)) == items(db, byItem), qPrintable(span));
            // Commissions are bounded by their day column 结帐时间 and grouped by waiter number. 金额 is
            // aliased for waiterTotals to read.
            Statement byWaiter(u"select 编号, sum(提成金额) as 金额 from 服务生提成 where "_s);
            p.appendBounds(byWaiter, u"结帐时间"_s).sql(u" group by 编号"_s);
            QVERIFY2(waiterTotals(db, Commissions::totals(p)) == waiterTotals(db, byWaiter), qPrintable(span));
            Statement takings(u"select sum(实收金额) from 结帐管理 where "_s + settled);
            // The turnover reference sums 实收金额 of settled bills whose 结帐时间 lies in the period.
            QCOMPARE(Turnover(db).total(p).toString(), summed(db, p.appendBounds(takings, u"结帐时间"_s)));
        }
        // What checkout kept is what the upgrade builds from the history.
        Summaries::rebuild(db);
        QCOMPARE(summaryRows(db), keptAtCheckout);
    }
}

void TestQueries::aFailedCheckoutLeavesTheSummariesAsTheyWere()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // A history from another seed gives a different set of summary rows to protect.
    settleAHistory(db, 5);
    const QStringList before = summaryRows(db);
    // The new bill is dated after the history's last day, so its checkout would add to a month of
    // its own.
    openBill(db, u"A1"_s, u"A1"_s, QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
    addFullLine(db, u"A1"_s, u"A1"_s, u"浴资"_s, u"38"_s, 1.0, 1, u"5"_s);
    // The last statement of the checkout, after every summary has been added to, fails.
    QSqlQuery q(db.handle());
    // SQLite gets a trigger that aborts; the other branch uses a PL/pgSQL function and a row
    // trigger. Either way, deleting from 手牌开单 fails.
    if (kind == u"sqlite"_s) {
        QVERIFY(q.exec(u"create trigger 拒绝删除 before delete on 手牌开单 begin select raise(abort, '拒绝'); end"_s));
    } else {
        QVERIFY(q.exec(u"create function 拒绝() returns trigger language plpgsql as "
                       "$$ begin raise exception '拒绝'; end $$"_s));
        QVERIFY(q.exec(u"create trigger 拒绝删除 before delete on 手牌开单 for each row execute function 拒绝()"_s));
    }
    // Checkout must throw DbError. The unchanged summary rows show that every summary addition
    // made before the failing delete was undone with it.
    QVERIFY_THROWS_EXCEPTION(DbError, Checkout::settle(db, settlementFor(db, u"A1"_s), QDateTime(QDate(2025, 2, 1), QTime(10, 0))));
    QCOMPARE(summaryRows(db), before);
}

void TestQueries::aGroupsLinesAreFoundByItsMasterTag()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addRoomType(db, u"大厅"_s);
    // A1 and A2 are occupied and A3 is free. B1 is added as occupied but gets no lines.
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s})
        addTag(db, tag, u"大厅"_s, tag == u"A3"_s ? u"可用"_s : u"占用"_s);
    addTag(db, u"B1"_s, u"大厅"_s, u"占用"_s);
    addLine(db, u"A1"_s, u"A1"_s, u"浴资"_s, u"38"_s);
    // Both of A2's lines carry A1 as their master tag, so the group's lines are all found under
    // A1.
    addLine(db, u"A2"_s, u"A1"_s, u"浴资"_s, u"38"_s);
    addLine(db, u"A2"_s, u"A1"_s, u"可乐"_s, u"8.5"_s);
    const CurrentConsumption c(db);
    // Only occupied tags are listed, so A3 (可用) is absent.
    QCOMPARE(c.occupiedTags(), (QStringList{u"A1"_s, u"A2"_s, u"B1"_s}));

    using By = CurrentConsumption::By;
    // The master tag: its own line by tag, the whole group by master tag.
    QCOMPARE(rows(db, CurrentConsumption::lines(By::Tag, u"A1"_s)), 1);
    QCOMPARE(c.total(By::Tag, u"A1"_s).toString(), u"38"_s);
    // 38 + 38 + 8.5 = 84.5 over three lines: A1's own line and both of A2's.
    QCOMPARE(rows(db, CurrentConsumption::lines(By::Master, u"A1"_s)), 3);
    QCOMPARE(c.total(By::Master, u"A1"_s).toString(), u"84.5"_s);
    // Another tag of the group is no master: no lines and 0.
    QVERIFY(!c.hasLines(By::Master, u"A2"_s));
    QCOMPARE(c.total(By::Master, u"A2"_s).toString(), u"0"_s);
    // An occupied tag without lines.
    QCOMPARE(c.total(By::Tag, u"B1"_s).toString(), u"0"_s);
    // A quote typed into the search is a value like any other.
    QCOMPARE(c.total(By::Master, u"A1' or '1'='1"_s).toString(), u"0"_s);
}

void TestQueries::detailSearchBindsTheTrimmedValueAndChecksTheColumn()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    settleBill(db, u"1"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"38"_s, u"38"_s);
    // Bill 2 is three days older and its item name holds a single quote.
    settleBill(db, u"2"_s, at(Day.addDays(-3), QTime(10, 0)), u"已结"_s, u"O'Neil 茶"_s, u"20"_s, u"20"_s);

    // Blanks alone count as no value and are refused like an empty one.
    QVERIFY_THROWS_EXCEPTION(Refusal, BillHistory::searchDetails(u"消费项目"_s, u"   "_s, std::nullopt));
    // The empty case is caught explicitly so that the refusal's exact wording can be compared.
    try {
        BillHistory::searchDetails(u"消费项目"_s, QString(), std::nullopt);
        QFAIL("no condition was accepted");
    } catch (const Refusal &r) {
        QCOMPARE(r.text(), u"请输入查询条件或者选择结帐时间作为查询条件!"_s);
    }
    // A column the table lacks, or SQL in its place, is refused before anything runs.
    QVERIFY_THROWS_EXCEPTION(UnknownColumnError,
                             BillHistory::searchDetails(u"1=1 or 消费项目"_s, u"浴资"_s, std::nullopt));
    // A name that is not a column of 结帐明细 is refused with UnknownColumnError, like injected SQL.
    QVERIFY_THROWS_EXCEPTION(UnknownColumnError,
                             BillHistory::searchDetails(u"会员卡号"_s, u"x"_s, std::nullopt));

    // The waiter 007 typed between blanks.
    QCOMPARE(rows(db, BillHistory::searchDetails(u"服务生编号"_s, u" 007 "_s, std::nullopt)), 2);
    // With a one-day period, only bill 1 remains. Bill 2 is three days older.
    QCOMPARE(rows(db, BillHistory::searchDetails(u"服务生编号"_s, u" 007 "_s, Period::day(Day))), 1);
    // A quote is part of the value, bound, and shown between the delimiters only for reading.
    const Statement quoted = BillHistory::searchDetails(u"消费项目"_s, u"O'Neil 茶"_s, std::nullopt);
    QCOMPARE(rows(db, quoted), 1);
    // display() puts the value between the given delimiters unescaped, so the quote shows as
    // typed.
    QCOMPARE(quoted.display(u"'"_s, u"'"_s),
             u"select * from 结帐明细 where 状态 = '已结' and 消费项目 = 'O'Neil 茶'"_s);
    // The prepared text lacks the value, so it is bound as a parameter and never spliced into the
    // SQL.
    QVERIFY(!quoted.preparedText().contains(u"O'Neil"_s));
    // A column of another kind compares in its kind: a quantity typed as text.
    QCOMPARE(rows(db, BillHistory::searchDetails(u"消费数量"_s, u"1"_s, std::nullopt)), 2);
    // A non-numeric value for a numeric column finds nothing instead of failing.
    QCOMPARE(rows(db, BillHistory::searchDetails(u"消费数量"_s, u"one"_s, std::nullopt)), 0);
}

void TestQueries::recordSearchMatchesTypedWildcardsLiterally()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    settleBill(db, u"1"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"张三"_s);
    settleBill(db, u"2"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"老张"_s);
    settleBill(db, u"3"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"李四"_s);
    // Bills 4 and 5 differ only where % might act as a wildcard. Bills 6 and 7 do the same for _.
    settleBill(db, u"4"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"50%会员"_s);
    settleBill(db, u"5"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"508会员"_s);
    settleBill(db, u"6"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"a_b"_s);
    settleBill(db, u"7"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"axb"_s);
    settleBill(db, u"8"_s, at(Day, QTime(10, 0)), u"已结"_s, u"浴资"_s, u"1"_s, u"1"_s, 1, u"C:\\x"_s);

    // Collects the matching bill numbers in the order the statement returns them; the comparisons
    // below rely on that order.
    const auto found = [&](const QString &column, const QString &value) {
        QStringList numbers;
        Cursor c = db.query(BillHistory::searchRecords(column, value));
        while (c.next())
            numbers << c.text(u"结帐单号"_s);
        return numbers;
    };
    // The match is by containment: 张三 and 老张 both contain 张.
    QCOMPARE(found(u"顾客姓名"_s, u"张"_s), (QStringList{u"1"_s, u"2"_s}));
    // "50%" matches only 50%会员. Were % a wildcard, 508会员 would match too.
    QCOMPARE(found(u"顾客姓名"_s, u"50%"_s), QStringList{u"4"_s});
    // "a_b" matches only a_b, not axb.
    QCOMPARE(found(u"顾客姓名"_s, u"a_b"_s), QStringList{u"6"_s});
    // A backslash is matched as itself, not as an escape.
    QCOMPARE(found(u"顾客姓名"_s, u"\\"_s), QStringList{u"8"_s});
    // A lone quote finds nothing and raises no error.
    QCOMPARE(found(u"顾客姓名"_s, u"'"_s), QStringList{});
    // Blanks typed are kept: nobody's name contains " 张".
    QCOMPARE(found(u"顾客姓名"_s, u" 张"_s), QStringList{});
    // Typed columns: any text column of the table; another kind or an unknown name is refused.
    QCOMPARE(found(u"结帐单号"_s, u"7"_s), QStringList{u"7"_s});
    // searchRecords treats 姓名 as an unknown column and throws UnknownColumnError.
    QVERIFY_THROWS_EXCEPTION(UnknownColumnError, BillHistory::searchRecords(u"姓名"_s, u"张"_s));
    // 实收金额 is refused with Refusal rather than searched, as only text columns are accepted here.
    QVERIFY_THROWS_EXCEPTION(Refusal, BillHistory::searchRecords(u"实收金额"_s, u"1"_s));
}

void TestQueries::commissionsTotalPerWaiterNumberForCheckoutDays()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addCommission(db, u"007"_s, u"李小红"_s, Day, u"20"_s);
    // The same number under another name adds up with the first row: 20 + 5.5 = 25.5.
    addCommission(db, u"007"_s, u"李红"_s, Day, u"5.5"_s); // renamed meanwhile: still one total
    // Waiter 001's row is forty days back, so it shows in the all-time totals only.
    addCommission(db, u"001"_s, u"王芳"_s, Day.addDays(-40), u"12"_s);
    Summaries::rebuild(db);
    QCOMPARE(waiterTotals(db, Commissions::totals()),
             (QMap<QString, QString>{{u"007"_s, u"25.5"_s}, {u"001"_s, u"12"_s}}));
    QCOMPARE(waiterTotals(db, Commissions::totals(Commissions::days(Day, Day))),
             (QMap<QString, QString>{{u"007"_s, u"25.5"_s}}));
    try {
        // A last day before the first is refused when the days are built, before any statement
        // exists.
        Commissions::days(Day, Day.addDays(-1));
        QFAIL("reversed days were accepted");
    } catch (const Refusal &r) {
        QCOMPARE(r.text(), u"起始日期不能大于终止日期,请重新选择!"_s);
    }
    // The detail search is exact: a part of a name finds nothing.
    QCOMPARE(rows(db, Commissions::search(u"姓名"_s, u"李小红"_s)), 1);
    QCOMPARE(rows(db, Commissions::search(u"姓名"_s, u"小红"_s)), 0);
    QCOMPARE(rows(db, Commissions::rows()), 3);
    try {
        // An empty value is refused with its own message rather than matching every row.
        Commissions::search(u"编号"_s, QString());
        QFAIL("an empty value was accepted");
    } catch (const Refusal &r) {
        QCOMPARE(r.text(), u"请认真填写查询条件"_s);
    }
    // 服务生编号 is not a column Commissions::search accepts, so it throws UnknownColumnError.
    QVERIFY_THROWS_EXCEPTION(UnknownColumnError, Commissions::search(u"服务生编号"_s, u"007"_s));
}

QTEST_MAIN(TestQueries)
#include "tst_queries.moc"

// The result pager leaves ordering, counting and summing to the database and reads rows a block
// at a time by key, and seeks; these run it, with no widget, over a table of its own on every
// available database kind.
#include "db/PagerTable.h"
#include "db/ResultPager.h"
#include "db/StatementCache.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace PagerTable;

namespace {

QList<PagedColumn> pagedColumns()
{
    return {
        // Spelt unlike the table's "id", as screens name some row numbers.
        {u"ID"_s, ColumnKind::RowNumber},
        {u"名称"_s, ColumnKind::Text},
        {u"金额"_s, ColumnKind::Money, true},
        {u"数量"_s, ColumnKind::Integer, true},
        {u"分组"_s, ColumnKind::Text},
    };
}

constexpr int IdColumn = 0, NameColumn = 1, AmountColumn = 2, QuantityColumn = 3;

QList<qint64> loadedIds(const ResultPager &pager)
{
    QList<qint64> ids;
    for (int row = 0; row < pager.rowCount(); ++row)
        ids.append(pager.value(row, IdColumn).toLongLong());
    return ids;
}

// The row numbers of the whole result in the pager's order, as the database sorts it at once.
QList<qint64> orderedIds(const ResultPager &pager)
{
    return idsOf(pager.database(), pager.orderedQuery());
}

void readToTheEnd(ResultPager &pager)
{
    while (pager.hasRowsAfter())
        pager.readAfter();
}

// The window is a run of the whole order, with no row missing or repeated.
bool isRunOf(const QList<qint64> &window, const QList<qint64> &all)
{
    const qsizetype at = all.indexOf(window.value(0));
    return at >= 0 && all.mid(at, window.size()) == window;
}

// Takes totals read aside once they have come: true when they did, or when their read failed
// (then *failed is set). Asking again changes nothing.
bool totalsEnded(ResultPager &pager, bool *failed = nullptr)
{
    try {
        pager.takeTotals();
    } catch (const DbError &) {
        if (failed)
            *failed = true;
    }
    return !pager.totalsPending();
}

// What an observer is told, in order.
struct Recorder : ResultPager::Observer
{
    QStringList told;
    void windowAboutToChange() override { told << u"about to change"_s; }
    void windowChanged(int current) override { told << u"changed %1"_s.arg(current); }
    void rowsAboutToBeAdded(int first, int count) override { told << u"adding %1+%2"_s.arg(first).arg(count); }
    void rowsAdded() override { told << u"added"_s; }
};

struct Fixture
{
    explicit Fixture(const QString &kind) : database(kind, TestDatabase::Content::Empty)
    {
        createTable(db());
        pager.setDatabase(db());
        pager.setColumns(pagedColumns());
    }
    const Database &db() const { return database.db(); }
    void open(const Statement &base = Statement(u"select * from 流水"_s)) { pager.setQuery(base); }
    qint64 idAt(int row) const { return pager.value(row, IdColumn).toLongLong(); }

    TestDatabase database;
    ResultPager pager;
};

} // namespace

class TestResultPager : public QObject
{
    Q_OBJECT
private slots:
    void sortsByTheStoredValue_data() { TestDatabase::addKindRows(); }
    void sortsByTheStoredValue();
    void countsAndSumsTheWholeResultExactly_data() { TestDatabase::addKindRows(); }
    void countsAndSumsTheWholeResultExactly();
    void blocksFollowTiesAndNulls_data() { TestDatabase::addKindRows(); }
    void blocksFollowTiesAndNulls();
    void nextBlockStartsAfterTheLastRowRead_data() { TestDatabase::addKindRows(); }
    void nextBlockStartsAfterTheLastRowRead();
    void seekGoesToTheFirstRowAtOrAfter_data() { TestDatabase::addKindRows(); }
    void seekGoesToTheFirstRowAtOrAfter();
    void aRowIsFoundByItsRowNumber_data() { TestDatabase::addKindRows(); }
    void aRowIsFoundByItsRowNumber();
    void readsBeforeTheWindowAndJumpsToEitherEnd_data() { TestDatabase::addKindRows(); }
    void readsBeforeTheWindowAndJumpsToEitherEnd();
    void refreshKeepsTheCurrentRow_data() { TestDatabase::addKindRows(); }
    void refreshKeepsTheCurrentRow();
    void withoutARowNumberRowsAreReadByOffset();
    void blocksReuseOnePreparedStatement();
    void totalsReadAsideComeAfterTheRows_data() { TestDatabase::addKindRows(); }
    void totalsReadAsideComeAfterTheRows();
    void failuresLeaveTheWindowAsItWas_data() { TestDatabase::addKindRows(); }
    void failuresLeaveTheWindowAsItWas();
};

void TestResultPager::sortsByTheStoredValue()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    // Inserted neither in numeric nor in text order ("10" < "100" < "9").
    addRow(f.db(), 1, Money::fromUnits(10));
    addRow(f.db(), 2, Money::fromUnits(9));
    addRow(f.db(), 3, Money::fromUnits(100));
    f.open();
    QCOMPARE(loadedIds(f.pager), (QList<qint64>{1, 2, 3})); // by row number when nothing else orders
    f.pager.sortBy(u"金额"_s, Qt::AscendingOrder);
    QCOMPARE(loadedIds(f.pager), (QList<qint64>{2, 1, 3}));
    f.pager.sortBy(u"金额"_s, Qt::DescendingOrder);
    QCOMPARE(loadedIds(f.pager), (QList<qint64>{3, 1, 2}));
    QCOMPARE(f.pager.sortOrder(), Qt::DescendingOrder);
    // A field that is no column changes nothing.
    f.pager.sortBy(u"没有"_s, Qt::AscendingOrder);
    QCOMPARE(f.pager.sortField(), u"金额"_s);
    QCOMPARE(loadedIds(f.pager), (QList<qint64>{3, 1, 2}));
}

void TestResultPager::countsAndSumsTheWholeResultExactly()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addTenths(f.db());

    // Sums are read only with totals; the count whenever asked.
    f.open(withoutGroupC());
    QCOMPARE(f.pager.totalCount(), qint64(10));
    QVERIFY(!f.pager.sum(AmountColumn));
    f.pager.setTotalsRead(true);
    QCOMPARE(f.db().moneyFrom(*f.pager.sum(AmountColumn)), Money::fromUnits(1));
    QCOMPARE(f.pager.sum(QuantityColumn)->toLongLong(), 10); // 1+2+0+1+2+0+1+2+0+1
    QVERIFY(!f.pager.sum(NameColumn));
    QVERIFY(!f.pager.sum(IdColumn));

    // Every statement binds the base's values again, in their places, before its own keys.
    f.open(Statement(u"select * from 流水 where 分组 = "_s)
               .text(u"甲"_s)
               .sql(u" and 金额 < "_s)
               .money(Money::fromUnits(1)));
    QCOMPARE(f.pager.totalCount(), qint64(4));
    QCOMPARE(f.db().moneyFrom(*f.pager.sum(AmountColumn)), Money::fromRaw(4000));
    QCOMPARE(f.pager.rowCount(), 4);
    f.pager.sortBy(u"金额"_s, Qt::DescendingOrder);
    QVERIFY(f.pager.seek(u"金额"_s, SqlValue::money(Money::fromRaw(1000))).found);
    QCOMPARE(f.pager.totalCount(), qint64(4));

    // No rows: nought rows, and sums that are NULL, not missing.
    f.open(Statement(u"select * from 流水 where 分组 = "_s).text(u"无"_s));
    QCOMPARE(f.pager.totalCount(), qint64(0));
    QVERIFY(f.pager.sum(AmountColumn).has_value());
    QVERIFY(f.pager.sum(AmountColumn)->isNull());
    QCOMPARE(f.pager.rowCount(), 0);

    // The count of a result longer than the first block comes from the database, not the rows
    // read: without totals only when asked, and a sort keeps it.
    f.db().execute(Statement(u"delete from 流水"_s));
    addRows(f.db(), 600);
    f.pager.setTotalsRead(false);
    f.open();
    QCOMPARE(f.pager.rowCount(), ResultPager::BlockSize);
    QCOMPARE(f.pager.totalCount(), qint64(600));
    f.pager.setTotalsRead(true);
    QCOMPARE(f.db().moneyFrom(*f.pager.sum(AmountColumn)), Money::fromUnits(600 * 601 / 2));
}

void TestResultPager::totalsReadAsideComeAfterTheRows()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addRows(f.db(), 600);
    f.pager.setTotalsRead(true);
    f.pager.setTotalsAside(0);
    std::optional<OtherConnectionsHeld> held(std::in_place, f.db(), Table);
    f.open();
    QCOMPARE(f.pager.rowCount(), ResultPager::BlockSize); // the rows show meanwhile
    QVERIFY(f.pager.totalsPending());
    QVERIFY(!f.pager.sum(AmountColumn));
    QVERIFY(!f.pager.takeTotals());
    held.reset();
    QTRY_VERIFY_WITH_TIMEOUT(totalsEnded(f.pager), 20000);
    QCOMPARE(f.pager.totalCount(), qint64(600));
    QCOMPARE(f.db().moneyFrom(*f.pager.sum(AmountColumn)), Money::fromUnits(600 * 601 / 2));

    // A new query drops the old one's pending totals; asking for the count waits for its own.
    held.emplace(f.db(), Table);
    f.open();
    QVERIFY(f.pager.totalsPending());
    f.open(Statement(u"select * from 流水 where id <= 300"_s));
    held.reset();
    QCOMPARE(f.pager.totalCount(), qint64(300));
    QCOMPARE(f.db().moneyFrom(*f.pager.sum(AmountColumn)), Money::fromUnits(300 * 301 / 2));

    // What only the shared connection sees fails aside, and is said when the totals are taken.
    if (kind == u"sqlite"_s) {
        QVERIFY(QSqlQuery(f.db().handle()).exec(u"create temp table 只在此连接 as select * from 流水"_s));
        // Failed within the wait, the query fails as a count read with it would; later, the
        // totals do when taken.
        bool failed = false;
        try {
            f.open(Statement(u"select * from 只在此连接"_s));
        } catch (const DbError &) {
            failed = true;
        }
        if (!failed)
            QTRY_VERIFY_WITH_TIMEOUT(totalsEnded(f.pager, &failed), 20000);
        QVERIFY(failed);
    }
}

void TestResultPager::blocksFollowTiesAndNulls()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    const int total = 700;
    addNamedRows(f.db(), total);
    f.open();
    // Whichever end the database puts the NULLs at, block after block gives every row once, in
    // the order the database gives the whole result at once.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        f.pager.sortBy(u"名称"_s, order);
        QCOMPARE(f.pager.rowCount(), ResultPager::BlockSize);
        readToTheEnd(f.pager);
        const QList<qint64> all = orderedIds(f.pager);
        QCOMPARE(QSet<qint64>(all.begin(), all.end()).size(), total);
        QCOMPARE(all.size(), total);
        QCOMPARE(loadedIds(f.pager), all);
    }

    // A column full of ties still gives every row exactly once; within a tie the rows run the
    // way the column does, so the descending order is the ascending one reversed.
    f.db().execute(Statement(u"delete from 流水"_s));
    addRows(f.db(), total);
    QList<QList<qint64>> both;
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        f.pager.sortBy(u"分组"_s, order);
        readToTheEnd(f.pager);
        const QList<qint64> ids = loadedIds(f.pager);
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), total);
        QCOMPARE(ids, orderedIds(f.pager));
        int runs = 1;
        for (int row = 1; row < total; ++row) {
            const qint64 previous = ids.at(row - 1), id = ids.at(row);
            if (previous % 3 != id % 3)
                ++runs;
            else if (order == Qt::AscendingOrder)
                QVERIFY(previous < id);
            else
                QVERIFY(previous > id);
        }
        QCOMPARE(runs, 3);
        both.append(ids);
    }
    std::reverse(both[1].begin(), both[1].end());
    QCOMPARE(both[0], both[1]);
}

void TestResultPager::nextBlockStartsAfterTheLastRowRead()
{
    QFETCH(QString, kind);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        Fixture f(kind);
        const int total = 700;
        addNamedRows(f.db(), total);
        f.open();
        f.pager.sortBy(u"名称"_s, order);
        const QList<qint64> first = loadedIds(f.pager);
        const QVariant lastName = f.pager.value(f.pager.rowCount() - 1, NameColumn);
        QVERIFY(!lastName.isNull());

        // Another counter writes rows before and after the last row read, one that ties with
        // it, and two without a name. Those before it would shift every offset; the next block
        // starts right after that row as the order now stands.
        Transaction transaction(f.db());
        int id = 1000;
        for (const SqlValue &name : {SqlValue::text(u"a"_s), SqlValue::text(u"z"_s), SqlValue::text(lastName.toString()),
                                     SqlValue::null(), SqlValue::null()}) {
            f.db().execute(Statement::insert(Table, {{u"id"_s, SqlValue::integer(++id)}, {u"名称"_s, name}}));
        }
        transaction.commit();
        readToTheEnd(f.pager);

        const QList<qint64> now = orderedIds(f.pager);
        const QList<qint64> expected = first + now.mid(now.indexOf(first.last()) + 1);
        const QList<qint64> loaded = loadedIds(f.pager);
        QCOMPARE(loaded, expected);
        const QSet<qint64> seen(loaded.begin(), loaded.end());
        QCOMPARE(seen.size(), loaded.size());
        for (qint64 old = 1; old <= total; ++old)
            QVERIFY2(seen.contains(old), qPrintable(u"row %1 was skipped"_s.arg(old)));
    }
}

void TestResultPager::seekGoesToTheFirstRowAtOrAfter()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    const int total = 2000;
    addNamedRows(f.db(), total);
    f.open();
    // The first row of the pager's order whose name is at or after the value, by the order's own
    // ties; a row without a name is never it.
    const auto expectedAt = [&](const QString &value) -> qint64 {
        const bool ascending = f.pager.sortOrder() == Qt::AscendingOrder;
        for (const qint64 id : orderedIds(f.pager)) {
            if (id % 7 != 0 && (ascending ? nameOf(int(id)) >= value : nameOf(int(id)) <= value))
                return id;
        }
        return -1;
    };

    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        f.pager.sortBy(u"名称"_s, order);
        const QList<qint64> all = orderedIds(f.pager);
        // "n0300x" falls between names, next to a row without one; the last value has fewer
        // rows than a block at or after it, and then the rows without a name when the order
        // puts them last.
        const QString nearTheEnd = order == Qt::AscendingOrder ? u"n0660"_s : u"n0010"_s;
        for (const QString &value : {u"n0300"_s, u"n0300x"_s, u"n0500"_s, nearTheEnd}) {
            const ResultPager::Found found = f.pager.seek(u"名称"_s, SqlValue::text(value));
            QVERIFY(found.found);
            QCOMPARE(f.idAt(found.row), expectedAt(value));
            // The rows before it were not read from the first on; those read are the rows
            // around it in the order, a screenful before it, and the blocks after them go on to
            // the last row.
            QVERIFY(f.pager.hasRowsBefore());
            QCOMPARE(found.row, ResultPager::RowsBeforeJump);
            QVERIFY(isRunOf(loadedIds(f.pager), all));
            QCOMPARE(f.pager.totalCount(), qint64(total));
            readToTheEnd(f.pager);
            QVERIFY(isRunOf(loadedIds(f.pager), all));
            QCOMPARE(loadedIds(f.pager).last(), all.last());
        }
    }

    // Past every name: the last row, whatever it holds.
    f.pager.sortBy(u"名称"_s, Qt::AscendingOrder);
    ResultPager::Found found = f.pager.seek(u"名称"_s, SqlValue::text(u"o"_s));
    QVERIFY(!found.found);
    QCOMPARE(f.idAt(found.row), orderedIds(f.pager).last());
    QCOMPARE(found.row, f.pager.rowCount() - 1);
    QVERIFY(!f.pager.hasRowsAfter());

    // A prefix must begin the name found; when it does not, nothing moves.
    found = f.pager.seekPrefix(u"名称"_s, u"n05"_s);
    QVERIFY(found.found);
    QCOMPARE(f.idAt(found.row), 1500);
    const QList<qint64> window = loadedIds(f.pager);
    for (const QString &prefix : {u"n0300x"_s, u"N05"_s}) {
        found = f.pager.seekPrefix(u"名称"_s, prefix);
        QVERIFY(!found.found);
        QCOMPARE(found.row, -1);
        QCOMPARE(loadedIds(f.pager), window);
    }

    // A money sort column takes a money value.
    f.pager.sortBy(u"金额"_s, Qt::AscendingOrder);
    found = f.pager.seek(u"金额"_s, SqlValue::money(*Money::parse(u"1234.5"_s)));
    QCOMPARE(f.idAt(found.row), 1235);

    // Another field than the sort field: the order stays, and the row first in name order is
    // the one found, where that order puts it.
    f.pager.sortBy(u"金额"_s, Qt::DescendingOrder);
    found = f.pager.seek(u"名称"_s, SqlValue::text(u"n0500"_s));
    QVERIFY(found.found);
    QCOMPARE(f.idAt(found.row), 1500);
    QCOMPARE(f.pager.sortField(), u"金额"_s);
    QCOMPARE(f.idAt(found.row + 1), 1499);
    QVERIFY(isRunOf(loadedIds(f.pager), orderedIds(f.pager)));

    // On a field that is no column, nothing moves.
    found = f.pager.seek(u"没有"_s, SqlValue::text(u"n"_s));
    QVERIFY(!found.found);
    QCOMPARE(found.row, -1);
}

// A row is found by its row number, loaded or not, wherever the order puts it.
void TestResultPager::aRowIsFoundByItsRowNumber()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addNamedRows(f.db(), 2000);
    f.open();
    f.pager.sortBy(u"名称"_s, Qt::DescendingOrder);
    const QList<qint64> loaded = loadedIds(f.pager);
    const qint64 near = loaded.at(100);
    QCOMPARE(f.pager.findRowNumber(near), 100);
    QCOMPARE(f.pager.rowNumber(100), near);
    QCOMPARE(loadedIds(f.pager), loaded);

    const QList<qint64> all = orderedIds(f.pager);
    const qint64 far = all.at(1500);
    QVERIFY(!loaded.contains(far));
    const int row = f.pager.findRowNumber(far);
    QCOMPARE(f.idAt(row), far);
    QVERIFY(f.pager.hasRowsBefore());
    QVERIFY(isRunOf(loadedIds(f.pager), all));

    const QList<qint64> window = loadedIds(f.pager);
    QCOMPARE(f.pager.findRowNumber(99999), -1);
    QCOMPARE(loadedIds(f.pager), window);
    QCOMPARE(f.pager.rowNumber(-1), -1);
    QCOMPARE(f.pager.rowNumber(f.pager.rowCount()), -1);
}

void TestResultPager::readsBeforeTheWindowAndJumpsToEitherEnd()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addNamedRows(f.db(), 2000);
    f.open();
    Recorder told;
    f.pager.setObserver(&told);
    // Up through the NULLs too: they come first in one of the two orders on every kind.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        f.pager.sortBy(u"名称"_s, order);
        const QList<qint64> all = orderedIds(f.pager);
        const ResultPager::Found found = f.pager.seek(u"名称"_s, SqlValue::text(u"n0400"_s));
        const qint64 sought = f.idAt(found.row);
        int row = found.row;
        for (int round = 0; round < 20 && f.pager.hasRowsBefore(); ++round) {
            const int loaded = f.pager.rowCount();
            told.told.clear();
            const int added = f.pager.readBefore();
            QVERIFY(added > 0);
            QCOMPARE(f.pager.rowCount(), loaded + added);
            QCOMPARE(told.told, (QStringList{u"adding 0+%1"_s.arg(added), u"added"_s}));
            row += added; // the same row, further down
        }
        QVERIFY(!f.pager.hasRowsBefore());
        QCOMPARE(f.pager.readBefore(), 0);
        const QList<qint64> loaded = loadedIds(f.pager);
        QCOMPARE(loaded, all.mid(0, loaded.size()));
        QCOMPARE(f.idAt(row), sought);

        // The last block is read from the end, its last row the one to make current; the block
        // before it goes on upwards from there.
        told.told.clear();
        const int last = f.pager.toLastRows();
        QCOMPARE(told.told, (QStringList{u"about to change"_s, u"changed %1"_s.arg(last)}));
        QCOMPARE(f.idAt(last), all.last());
        QCOMPARE(f.pager.rowCount(), ResultPager::BlockSize);
        QVERIFY(!f.pager.hasRowsAfter());
        f.pager.readBefore();
        QCOMPARE(loadedIds(f.pager), all.mid(all.size() - f.pager.rowCount()));
        // And the first rows again.
        QCOMPARE(f.pager.toFirstRows(), 0);
        QCOMPARE(f.idAt(0), all.first());
        QVERIFY(!f.pager.hasRowsBefore());
    }
    f.pager.setObserver(nullptr);
}

void TestResultPager::refreshKeepsTheCurrentRow()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addRows(f.db(), 5);
    f.pager.setTotalsRead(true);
    f.open();

    // A row written meanwhile is read, and the current row stays.
    addRow(f.db(), 6, Money::fromRaw(5));
    QCOMPARE(f.pager.refresh(3), 3);
    QCOMPARE(f.pager.rowCount(), 6);
    QCOMPARE(f.pager.totalCount(), qint64(6));
    QCOMPARE(f.db().moneyFrom(*f.pager.sum(AmountColumn)), *Money::parse(u"15.0005"_s));
    QCOMPARE(f.idAt(3), 4);

    // The current row is gone and no row comes after it: the last row.
    f.db().execute(Statement(u"delete from 流水 where id > "_s).integer(2));
    QCOMPARE(f.pager.refresh(3), 1);
    QCOMPARE(f.pager.rowCount(), 2);
    // No current row: the first.
    QCOMPARE(f.pager.refresh(-1), 0);

    // A current row beyond the first block is reached again, by its row number.
    f.db().execute(Statement(u"delete from 流水"_s));
    addRows(f.db(), 1200);
    f.pager.refresh(0);
    f.pager.readThrough(1100);
    QCOMPARE(f.idAt(f.pager.refresh(1100)), 1101);
    QVERIFY(isRunOf(loadedIds(f.pager), orderedIds(f.pager)));

    // Renamed elsewhere, it stays current where the order now puts it; deleted, the row after
    // it takes its place.
    f.pager.sortBy(u"名称"_s, Qt::AscendingOrder);
    const int at = f.pager.seek(u"名称"_s, SqlValue::text(u"客500"_s)).row;
    QCOMPARE(f.idAt(at), 500);
    f.db().execute(Statement(u"update 流水 set 名称 = "_s).text(u"客1150x"_s).sql(u" where id = "_s).integer(500));
    int now = f.pager.refresh(at);
    QCOMPARE(f.idAt(now), 500);
    QCOMPARE(f.pager.value(now + 1, NameColumn).toString(), u"客1151"_s);
    f.db().execute(Statement(u"delete from 流水 where id = "_s).integer(500));
    now = f.pager.refresh(now);
    QCOMPARE(f.idAt(now), 1151);
    QVERIFY(isRunOf(loadedIds(f.pager), orderedIds(f.pager)));
}

// A grouped result has no row number: it is read from its first row by offset, in the order of
// its columns, and cannot seek.
void TestResultPager::withoutARowNumberRowsAreReadByOffset()
{
    Fixture f(u"sqlite"_s);
    addRows(f.db(), 600);
    f.pager.setColumns({{u"数量"_s, ColumnKind::Integer}, {u"n"_s, ColumnKind::Integer, true}});
    f.pager.setTotalsRead(true);
    f.open(Statement(u"select 数量, count(*) as n from 流水 group by 数量"_s));
    QCOMPARE(f.pager.rowCount(), 3);
    QCOMPARE(f.pager.totalCount(), qint64(3));
    QCOMPARE(f.pager.value(2, 0).toLongLong(), 2);
    QCOMPARE(f.pager.sum(1)->toLongLong(), 600);
    QCOMPARE(f.pager.rowNumber(0), -1);
    QVERIFY(!f.pager.seek(u"数量"_s, SqlValue::integer(1)).found);
    QCOMPARE(f.pager.findRowNumber(1), -1);

    f.pager.setColumns({{u"金额"_s, ColumnKind::Money}, {u"名称"_s, ColumnKind::Text}});
    f.pager.setTotalsRead(false);
    // The count of a result longer than a block comes with its first rows: no statement counts
    // it again (a new statement would be prepared and cached).
    f.open(Statement(u"select 金额, 名称 from 流水"_s));
    const int cached = StatementCache::cachedCount(f.db().connectionName());
    QCOMPARE(f.pager.totalCount(), qint64(600));
    QCOMPARE(StatementCache::cachedCount(f.db().connectionName()), cached);
    f.open(Statement(u"select 金额, 名称 from 流水 where 1 = 0"_s));
    QCOMPARE(f.pager.totalCount(), qint64(0));
    f.open(Statement(u"select 金额, 名称 from 流水"_s));
    f.pager.sortBy(u"金额"_s, Qt::DescendingOrder);
    readToTheEnd(f.pager);
    QCOMPARE(f.pager.rowCount(), 600);
    for (int row = 0; row < 600; ++row)
        QCOMPARE(f.db().moneyFrom(f.pager.value(row, 0)), Money::fromUnits(600 - row));
}

// Every block is read by the same statement text with other keys, which the connection's
// statement cache prepares once; the cache holds it again after each block.
void TestResultPager::blocksReuseOnePreparedStatement()
{
    Fixture f(u"sqlite"_s);
    addRows(f.db(), 2000);
    f.open();
    f.pager.readAfter();
    const int cached = StatementCache::cachedCount(f.db().connectionName());
    QVERIFY(cached > 0);
    readToTheEnd(f.pager);
    QCOMPARE(f.pager.rowCount(), 2000);
    QCOMPARE(StatementCache::cachedCount(f.db().connectionName()), cached);
}

void TestResultPager::failuresLeaveTheWindowAsItWas()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addRows(f.db(), 3);
    f.open();

    // A sort that cannot run keeps the rows and the order, and says which statement failed.
    f.pager.sortBy(u"金额"_s, Qt::AscendingOrder);
    f.db().executeScript(u"alter table 流水 rename to 旧流水"_s);
    try {
        f.pager.sortBy(u"金额"_s, Qt::DescendingOrder);
        QFAIL("the sort did not fail");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), DbError::advice(DbFault::MissingTable));
        QVERIFY2(e.details().contains(u"order by"_s), qPrintable(e.details()));
    }
    QCOMPARE(loadedIds(f.pager), (QList<qint64>{1, 2, 3}));
    QCOMPARE(f.pager.sortOrder(), Qt::AscendingOrder);
    QVERIFY_THROWS_EXCEPTION(DbError, f.pager.refresh(0));
    QCOMPARE(f.pager.rowCount(), 3);
    QVERIFY_THROWS_EXCEPTION(DbError, f.pager.seek(u"金额"_s, SqlValue::money(Money::fromUnits(2))));
    QCOMPARE(f.pager.rowCount(), 3);

    // A query naming a column its result lacks empties the window.
    f.db().executeScript(u"alter table 旧流水 rename to 流水"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, f.open(Statement(u"select id, 名称 from 流水"_s)));
    QCOMPARE(f.pager.rowCount(), 0);
    QCOMPARE(f.pager.totalCount(), qint64(0));
    QVERIFY_THROWS_EXCEPTION(DbError, f.pager.refresh(0));
    f.open();
    QCOMPARE(f.pager.rowCount(), 3);

    // A count read only when asked (more rows than the first block) that fails is not kept.
    {
        Transaction more(f.db());
        for (int id = 4; id <= 600; ++id)
            addRow(f.db(), id, Money::fromUnits(id));
        more.commit();
    }
    f.open();
    f.db().executeScript(u"alter table 流水 rename to 旧流水"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, f.pager.totalCount());
    f.db().executeScript(u"alter table 旧流水 rename to 流水"_s);
    QCOMPARE(f.pager.totalCount(), qint64(600));
}

QTEST_GUILESS_MAIN(TestResultPager)
#include "tst_resultpager.moc"

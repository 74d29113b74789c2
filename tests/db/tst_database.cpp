// The data layer gives the same results on SQLite and PostgreSQL: exact money,
// date bounds, values stored verbatim, the declared key, all-or-nothing writes.
#include "db/Database.h"
#include "db/DateTimeText.h"
#include "db/NativeSqlite.h"
#include "db/StatementCache.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlField>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Inserts one row into 手牌消费 with the tag as both 手牌号码 and 主手牌号, a fixed 项目名, and the amount parsed
// into Money. Callers pass only decimal literals that Money::parse accepts, because the parsed
// value is dereferenced directly.
void addLine(const Database &db, const QString &tag, const QString &amount)
{
    db.execute(Statement::insert(u"手牌消费"_s, {{u"手牌号码"_s, SqlValue::text(tag)},
                                                 {u"主手牌号"_s, SqlValue::text(tag)},
                                                 {u"项目名"_s, SqlValue::text(u"茶水"_s)},
                                                 {u"合计"_s, SqlValue::money(*Money::parse(amount))}}));
}

// Inserts one 结帐管理 row with a fixed 实收金额 of 10 and a fixed 状态. Only the number and the time vary,
// so the date tests can place bills on either side of a bound.
void addBill(const Database &db, const QString &number, const QDateTime &at)
{
    db.execute(Statement::insert(u"结帐管理"_s, {{u"结帐单号"_s, SqlValue::text(number)},
                                                 {u"结帐时间"_s, SqlValue::dateTime(at)},
                                                 {u"实收金额"_s, SqlValue::money(Money::fromUnits(10))},
                                                 {u"状态"_s, SqlValue::text(u"已结"_s)}}));
}

// Counts the rows of a table. The table name is joined into the SQL text rather than bound, so
// callers pass only the fixed table names written in this file.
qint64 count(const Database &db, const QString &table)
{
    return db.scalar(Statement(u"select count(*) from "_s + table)).toLongLong();
}

} // namespace

// Each slot that has a _data companion runs once per row that TestDatabase::addKindRows adds. It
// fetches that row's "kind" and opens a fresh TestDatabase of it, so every check runs against each
// backend. Slots without one either open a "sqlite" database directly or, as with the date-text
// test, open none.
class TestDatabaseLayer : public QObject
{
    Q_OBJECT
private slots:
    void moneySumsAreExact_data() { TestDatabase::addKindRows(); }
    void moneySumsAreExact();
    void moneyRoundTripsEveryShape_data() { TestDatabase::addKindRows(); }
    void moneyRoundTripsEveryShape();
    void dateBoundsTakeTheWholeLastDay_data() { TestDatabase::addKindRows(); }
    void dateBoundsTakeTheWholeLastDay();
    void storedDateTimeTextIsTheFixedForm();
    void awkwardTextIsStoredAndFoundVerbatim_data() { TestDatabase::addKindRows(); }
    void awkwardTextIsStoredAndFoundVerbatim();
    void secondTagWithTheSameNumberIsRefused_data() { TestDatabase::addKindRows(); }
    void secondTagWithTheSameNumberIsRefused();
    void failedTransactionLeavesNothingBehind_data() { TestDatabase::addKindRows(); }
    void failedTransactionLeavesNothingBehind();
    void balanceChangesByOneAtomicStatement_data() { TestDatabase::addKindRows(); }
    void balanceChangesByOneAtomicStatement();
    void typedValuesReadBack_data() { TestDatabase::addKindRows(); }
    void typedValuesReadBack();
    void failureCarriesDriverTextAndStatement_data() { TestDatabase::addKindRows(); }
    void failureCarriesDriverTextAndStatement();
    void rowsAreInsertedUpdatedAndDeletedByRowNumber_data() { TestDatabase::addKindRows(); }
    void rowsAreInsertedUpdatedAndDeletedByRowNumber();
    void controlCharactersOfTypedTextAreDropped_data() { TestDatabase::addKindRows(); }
    void controlCharactersOfTypedTextAreDropped();
    void sqliteValuesReadAsQtsDriverReadsThem();
    void sqliteFailuresAreTheFaultsQtsDriverGave_data();
    void sqliteFailuresAreTheFaultsQtsDriverGave();
    void aCursorLeftOpenHoldsUpNeitherCommitNorClose();
};

// Ten lines of 0.1 on tag A1 must sum to exactly 1. A binary double would give 0.9999999999999999
// and print as something other than "1".
void TestDatabaseLayer::moneySumsAreExact()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();

    // a tag without lines sums to no amount at all
    QVERIFY(db.scalar(Statement(u"select sum(合计) from 手牌消费 where 手牌号码="_s).text(u"A1"_s)).isNull());

    for (int i = 0; i < 10; ++i)
        addLine(db, u"A1"_s, u"0.1"_s);
    // B2's 0.0001 stays out of A1's sum but enters the table total: 1 + 0.0001 = "1.0001", so the
    // fourth decimal place survives a backend sum.
    addLine(db, u"B2"_s, u"0.0001"_s);
    // moneyFrom turns whatever the backend returns for sum() into Money. Both the text form and
    // the unit value must agree.
    const Money tagSum =
        db.moneyFrom(db.scalar(Statement(u"select sum(合计) as s from 手牌消费 where 手牌号码="_s).text(u"A1"_s)));
    // A whole amount prints with no decimal point or trailing zeros.
    QCOMPARE(tagSum.toString(), u"1"_s);
    QCOMPARE(tagSum, Money::fromUnits(1));
    const Money all = db.moneyFrom(db.scalar(Statement(u"select sum(合计) from 手牌消费"_s)));
    QCOMPARE(all.toString(), u"1.0001"_s);
}

// The amounts cover zero, a negative whole number, four decimal places, the smallest unit and the
// widest value. Each must print back as exactly the text that was stored.
void TestDatabaseLayer::moneyRoundTripsEveryShape()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    // 手牌号码 is text, so "0", "-70" and the others are separate tags, and each query below finds
    // only its own row.
    const QStringList amounts{u"0"_s, u"-70"_s, u"12.3456"_s, u"0.0001"_s, u"922337203685.4775"_s};
    for (const QString &a : amounts)
        addLine(t.db(), a, a); // tag named after its amount
    for (const QString &a : amounts) {
        Cursor c = t.db().query(Statement(u"select * from 手牌消费 where 手牌号码="_s).text(a));
        QVERIFY(c.next());
        QCOMPARE(c.money(u"合计"_s).toString(), a);
    }
}

// The report range is half-open: from midnight of the first day up to, but not including, midnight
// of the day after the last. The four bills sit one second on either side of both bounds, so only
// "2" (exactly 2009-01-31 00:00:00) and "3" (2009-02-28 23:59:59) fall inside.
void TestDatabaseLayer::dateBoundsTakeTheWholeLastDay()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addBill(db, u"1"_s, QDateTime(QDate(2009, 1, 30), QTime(23, 59, 59)));
    addBill(db, u"2"_s, QDateTime(QDate(2009, 1, 31), QTime(0, 0, 0)));
    addBill(db, u"3"_s, QDateTime(QDate(2009, 2, 28), QTime(23, 59, 59)));
    addBill(db, u"4"_s, QDateTime(QDate(2009, 3, 1), QTime(0, 0, 1)));

    // A report for 2009-01-31 .. 2009-02-28 runs from the first day up to the day after the last.
    Cursor c = db.query(Statement(u"select 结帐单号 from 结帐管理 where 结帐时间>="_s)
                            .date(QDate(2009, 1, 31))
                            .sql(u" and 结帐时间<"_s)
                            .date(QDate(2009, 2, 28).addDays(1))
                            .sql(u" order by 结帐单号"_s));
    QStringList found;
    while (c.next())
        found << c.text(u"结帐单号"_s);
    // 结帐单号 orders as text, so "2" precedes "3".
    QCOMPARE(found, (QStringList{u"2"_s, u"3"_s}));

    // commission rows carry the day alone
    db.execute(Statement::insert(u"服务生提成"_s, {{u"编号"_s, SqlValue::text(u"01"_s)},
                                                   {u"结帐时间"_s, SqlValue::date(QDate(2009, 2, 28))},
                                                   {u"提成金额"_s, SqlValue::money(Money::fromUnits(5))}}));
    // A row holding only the day 2009-02-28 must pass the same half-open test: it is at least
    // 2009-02-28 and below 2009-03-01, so exactly one row counts.
    const QVariant n = db.scalar(Statement(u"select count(*) from 服务生提成 where 结帐时间>="_s)
                                     .date(QDate(2009, 2, 28))
                                     .sql(u" and 结帐时间<"_s)
                                     .date(QDate(2009, 3, 1)));
    QCOMPARE(n.toLongLong(), 1);
}

void TestDatabaseLayer::awkwardTextIsStoredAndFoundVerbatim()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // The text mixes a single quote, double quotes, a semicolon, an SQL comment marker and a drop
    // statement. Because the value is bound rather than pasted into the SQL, it must come back
    // unchanged and leave the table standing.
    const QString awkward = u"O'Neil \"老王\" #1; drop table 会员管理 -- 备注"_s;
    db.execute(Statement::insert(u"会员管理"_s, {{u"会员卡号"_s, SqlValue::text(awkward)},
                                                 {u"会员姓名"_s, SqlValue::text(awkward)}}));
    Cursor exact = db.query(Statement(u"select * from 会员管理 where 会员卡号="_s).text(awkward));
    QVERIFY(exact.next());
    QCOMPARE(exact.text(u"会员姓名"_s), awkward);
    // The exact match finds one row and no more.
    QVERIFY(!exact.next());

    // The LIKE pattern is itself bound text with % wildcards, so its "#1; drop" part is matched as
    // characters inside the stored name.
    Cursor like = db.query(Statement(u"select * from 会员管理 where "_s)
                               .column(u"会员管理"_s, u"会员姓名"_s)
                               .sql(u" like "_s)
                               .text(u"%#1; drop%"_s));
    QVERIFY(like.next());
    QCOMPARE(like.text(u"会员卡号"_s), awkward);
    QCOMPARE(count(db, u"会员管理"_s), 1); // the table is still there, with its one row
}

// 手牌号码 is the declared key and is compared as text. A leading zero or a different letter case
// makes a distinct tag, and only an exact repeat is refused.
void TestDatabaseLayer::secondTagWithTheSameNumberIsRefused()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    auto addTag = [&](const QString &number) {
        db.execute(Statement::insert(u"手牌管理"_s, {{u"手牌号码"_s, SqlValue::text(number)},
                                                     {u"所属包厢"_s, SqlValue::text(u"大厅"_s)},
                                                     {u"手牌状态"_s, SqlValue::text(u"可用"_s)}}));
    };
    addTag(u"01"_s);
    addTag(u"1"_s); // tag numbers are text: "01" and "1" are two tags
    addTag(u"a1"_s);
    addTag(u"A1"_s);
    // The repeated "01" must throw DbError. The count of 4 that follows shows the refused insert
    // left no row behind.
    QVERIFY_THROWS_EXCEPTION(DbError, addTag(u"01"_s));
    QCOMPARE(count(db, u"手牌管理"_s), 4);
}

void TestDatabaseLayer::failedTransactionLeavesNothingBehind()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    try {
        Transaction tx(db);
        addBill(db, u"9"_s, QDateTime::currentDateTime());
        addLine(db, u"A1"_s, u"5"_s);
        // This throws before commit is reached. Leaving the try block destroys tx without a
        // commit, which rolls back the bill and the line written inside it, so both tables count
        // 0.
        db.execute(Statement(u"update 没有的表 set x=1"_s)); // fails half way
        tx.commit();
        QFAIL("the failing statement did not throw");
    } catch (const DbError &) {
    }
    QCOMPARE(count(db, u"结帐管理"_s), 0);
    QCOMPARE(count(db, u"手牌消费"_s), 0);

    {
        Transaction tx(db);
        addBill(db, u"10"_s, QDateTime::currentDateTime());
        tx.commit();
    }
    QCOMPARE(count(db, u"结帐管理"_s), 1);

    // A transaction left without commit (an early return, an exception) rolls back.
    {
        Transaction tx(db);
        addBill(db, u"11"_s, QDateTime::currentDateTime());
    }
    QCOMPARE(count(db, u"结帐管理"_s), 1);

    // One begun inside another joins it: its commit commits nothing yet, and the outer one's
    // rollback takes its writes too.
    {
        Transaction outer(db);
        {
            Transaction inner(db);
            addBill(db, u"12"_s, QDateTime::currentDateTime());
            inner.commit();
        }
        // Inside the still-open outer transaction the connection already sees bill 12, so the
        // count is 2 even though nothing has been committed.
        QCOMPARE(count(db, u"结帐管理"_s), 2);
    }
    // The outer transaction ends without commit, so bill 12, which the inner one "committed", is
    // gone too and the count is back to 1.
    QCOMPARE(count(db, u"结帐管理"_s), 1);
    // A joined one left without commit dooms the outer: it rolls back whatever the outer wrote.
    try {
        Transaction outer(db);
        addBill(db, u"13"_s, QDateTime::currentDateTime());
        {
            Transaction inner(db);
            addBill(db, u"14"_s, QDateTime::currentDateTime());
        }
        // The commit of a doomed outer transaction must throw DbError. If it did not, QFAIL would
        // be reached. Bills 13 and 14 are both rolled back.
        outer.commit();
        QFAIL("a doomed transaction committed");
    } catch (const DbError &) {
    }
    QCOMPARE(count(db, u"结帐管理"_s), 1);
    // And the connection is itself again: the next transaction begins and commits.
    {
        // After the doomed transaction, a fresh one must begin and commit normally, taking the
        // count from 1 to 2.
        Transaction tx(db);
        addBill(db, u"15"_s, QDateTime::currentDateTime());
        tx.commit();
    }
    QCOMPARE(count(db, u"结帐管理"_s), 2);
}

// The subtraction and the point increase are written as arithmetic inside one UPDATE. Each
// connection therefore changes the value the other left, not a value it read earlier. Card 8001
// goes 100 − 170 = −70, then −70 − 0.5 = −70.5, and its points go 500 + 170 + 170 = 840.
void TestDatabaseLayer::balanceChangesByOneAtomicStatement()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    db.execute(Statement::insert(u"会员管理"_s, {{u"会员卡号"_s, SqlValue::text(u"8001"_s)},
                                                 {u"卡内金额"_s, SqlValue::money(Money::fromUnits(100))},
                                                 {u"当前积分"_s, SqlValue::integer(500)}}));
    // A second connection to the same database, standing in for another counter.
    const Database other = t.openAnother(u"second-counter"_s);
    const auto pay = [](const Database &on, const QString &amount) {
        return on.execute(Statement(u"update 会员管理 set 卡内金额=卡内金额-"_s)
                              .money(*Money::parse(amount))
                              .sql(u", 当前积分=当前积分+"_s)
                              .integer(170)
                              .sql(u" where 会员卡号="_s)
                              .text(u"8001"_s));
    };
    // execute returns the number of affected rows: one card matched each time.
    QCOMPARE(pay(db, u"170"_s), 1);
    QCOMPARE(pay(other, u"0.5"_s), 1);
    Cursor c = db.query(Statement(u"select * from 会员管理 where 会员卡号="_s).text(u"8001"_s));
    QVERIFY(c.next());
    QCOMPARE(c.money(u"卡内金额"_s).toString(), u"-70.5"_s);
    QCOMPARE(c.integer(u"当前积分"_s), 840);
}

void TestDatabaseLayer::typedValuesReadBack()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // Only whole seconds are used, so the value can compare equal after being stored as text.
    const QDateTime at(QDate(2026, 12, 9), QTime(8, 7, 6));
    db.execute(Statement::insert(u"手牌消费"_s, {{u"手牌号码"_s, SqlValue::text(u"A1"_s)},
                                                 {u"打折率"_s, SqlValue::real(0.88)},
                                                 {u"数量"_s, SqlValue::integer(3)},
                                                 {u"消费时间"_s, SqlValue::dateTime(at)}}));
    Cursor c = db.query(Statement(u"select * from 手牌消费"_s));
    QVERIFY(c.next());
    QCOMPARE(c.dateTime(u"消费时间"_s), at);
    QCOMPARE(c.real(u"打折率"_s), 0.88);
    QCOMPARE(c.integer(u"数量"_s), 3);
    // 服务生姓名 was not in the insert, so it reads as null.
    QVERIFY(c.isNull(u"服务生姓名"_s));

    // The test database must start with at least one 管理员 row whose 免单 reads true.
    Cursor op = db.query(Statement(u"select * from 管理员"_s));
    QVERIFY(op.next());
    QVERIFY(op.boolean(u"免单"_s));
    // With no where clause, every 管理员 row is updated. 撤单 is untouched, so it still reads true
    // afterwards.
    db.execute(Statement(u"update 管理员 set 免单="_s).boolean(false));
    Cursor op2 = db.query(Statement(u"select * from 管理员"_s));
    QVERIFY(op2.next());
    QVERIFY(!op2.boolean(u"免单"_s));
    QVERIFY(op2.boolean(u"撤单"_s));
}

// The select names a column that does not exist, so query must throw a DbError carrying the
// driver's own message.
void TestDatabaseLayer::failureCarriesDriverTextAndStatement()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    try {
        t.db().query(Statement(u"select 没有的列 from 手牌管理 where 手牌号码="_s).text(u"A1"_s));
        QFAIL("a broken select did not throw");
    } catch (const DbError &e) {
        QVERIFY(!e.driverText().isEmpty());
        // statement() gives the SQL with the bound value written in as a quoted literal, so the
        // failing statement can be read as it ran.
        QVERIFY(e.statement().contains(u"手牌号码='A1'"_s));
    }
}

// Each counter learns the row number of its own insert, even when another counter inserts
// in between; an update or a delete by that number touches that row alone.
void TestDatabaseLayer::rowsAreInsertedUpdatedAndDeletedByRowNumber()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    const Database other = t.openAnother(u"other-counter"_s);
    // Builds the column/value pairs for one 会员类型 row; rate 1 is passed as a double.
    const auto type = [](const QString &name, double rate) {
        return QList<std::pair<QString, SqlValue>>{{u"类型名称"_s, SqlValue::text(name)}, {u"打折率"_s, SqlValue::real(rate)}};
    };
    // The inserts alternate between the two connections. Each insert must return the id of its own
    // row, not the most recent id on the database.
    const qint64 gold = db.insert(u"会员类型"_s, type(u"金卡"_s, 0.8));
    const qint64 silver = other.insert(u"会员类型"_s, type(u"银卡"_s, 0.9));
    const qint64 ordinary = db.insert(u"会员类型"_s, type(u"普通"_s, 1));
    QVERIFY(gold != silver && silver != ordinary && gold != ordinary);
    // The id that the other connection got must find the 银卡 row when used from db.
    QCOMPARE(db.scalar(Statement(u"select 类型名称 from 会员类型 where id="_s).integer(silver)).toString(), u"银卡"_s);

    const Statement rename = Statement::update(u"会员类型"_s, {{u"类型名称"_s, SqlValue::text(u"白金卡"_s)}, {u"打折率"_s, SqlValue::real(0.7)}},
                                               u"id"_s, SqlValue::integer(gold));
    // Statement::update puts one placeholder per set column, in the order given, and the key
    // placeholder last.
    QCOMPARE(rename.preparedText(), u"update 会员类型 set 类型名称 = ?, 打折率 = ? where id = ?"_s);
    QCOMPARE(db.execute(rename), 1);
    QCOMPARE(db.execute(Statement::remove(u"会员类型"_s, u"id"_s, SqlValue::integer(silver))), 1);

    QStringList left;
    Cursor c = db.query(Statement(u"select * from 会员类型 order by id"_s));
    while (c.next())
        left << c.text(u"类型名称"_s) + u'/' + QString::number(c.real(u"打折率"_s));
    // order by id puts 白金卡 before 普通. QString::number prints 0.7 as "0.7" and 1.0 as "1".
    QCOMPARE(left, (QStringList{u"白金卡/0.7"_s, u"普通/1"_s}));
}

// A NUL pasted into a box ends the text on PostgreSQL; no control character means anything in
// a stored name or remark, while tabs and line ends do.
void TestDatabaseLayer::controlCharactersOfTypedTextAreDropped()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // The typed text holds a NUL, U+0001 and U+007F, which must be dropped, and a tab and a line
    // feed, which must be kept.
    QString typed = u"张三"_s;
    typed += QChar(0);
    typed += u"\u0001备注\t第二行\n结束\u007f"_s;
    db.execute(Statement::insert(u"会员类型"_s, {{u"类型名称"_s, SqlValue::text(typed)}}));
    QCOMPARE(db.scalar(Statement(u"select 类型名称 from 会员类型"_s)).toString(), u"张三备注\t第二行\n结束"_s);
}

// Collects a record's column names in order, so that the two readers' columns can be compared as
// whole lists.
QStringList fieldNames(const QSqlRecord &record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// On SQLite the data layer reads through SQLite's own interface (db/NativeSqlite.h). What it reads
// must be what Qt's driver reads from the same rows, type for type, for every conversion behind
// it to hold; and values read that way, bound again, find their row.
void TestDatabaseLayer::sqliteValuesReadAsQtsDriverReadsThem()
{
    TestDatabase t(u"sqlite"_s);
    const Database &db = t.db();
#if VESK_NATIVE_SQLITE
    QVERIFY(NativeSqlite::handleOf(db.handle())); // the system's Qt driver links our SQLite
#endif
    // One column for each SQLite storage class the data layer reads: TEXT, INTEGER, REAL and BLOB.
    // Dates, times and flags are stored in TEXT and INTEGER columns.
    db.executeScript(u"create table 样品 (名称 TEXT, 数目 INTEGER, 比率 REAL, 金额 INTEGER, 图像 BLOB, "
                     "日期 TEXT, 时间 TEXT, 标志 INTEGER);"_s);
    const QString chinese = u"足浴 🀄 \"贵宾\" 二号"_s; // a character beyond 16 bits too
    const Money most = *Money::parse(u"922337203685.4775"_s);
    const QDateTime at(QDate(2026, 2, 28), QTime(23, 59, 59));
    // Holds the seven typed values in column order from 名称 to 标志, with the blob kept apart,
    // because the blob is passed to query as a stored value rather than as a SqlValue.
    struct Written
    {
        QList<SqlValue> values;
        QByteArray blob;
    };
    // Three rows: one of nulls and invalid date and time values; one of upper extremes with a blob
    // that starts with a NUL; and one of lower extremes, with year 1 and year 26 dates and a
    // one-byte zero blob.
    const QList<Written> rows{
        {{SqlValue::null(), SqlValue::null(), SqlValue::null(), SqlValue::null(), SqlValue::date(QDate()),
          SqlValue::dateTime(QDateTime()), SqlValue::null()},
         QByteArray()},
        {{SqlValue::text(chinese), SqlValue::integer(std::numeric_limits<qint64>::max()), SqlValue::real(0.1),
          SqlValue::money(most), SqlValue::date(at.date()), SqlValue::dateTime(at), SqlValue::boolean(true)},
         QByteArray("\0\xff\x01 二", 7)},
        {{SqlValue::text(QString()), SqlValue::integer(std::numeric_limits<qint64>::min()), SqlValue::real(-1e300),
          SqlValue::money(-most), SqlValue::date(QDate(1, 1, 1)), SqlValue::dateTime(at.addYears(-2000)),
          SqlValue::boolean(false)},
         QByteArray(1, '\0')},
    };
    // Each row twice: bound by the data layer, then by Qt's driver with the same stored forms.
    const QString columns = u"insert into 样品 (名称, 数目, 比率, 金额, 日期, 时间, 标志, 图像) values ("_s;
    // Each row is inserted twice, first by the data layer and then by Qt, so the table ends with 6
    // rows in which rows 2k and 2k+1 are twins.
    for (const Written &row : rows) {
        Statement insert(columns);
        QSqlQuery byQt(db.handle());
        QVERIFY(byQt.prepare(columns + u"?, ?, ?, ?, ?, ?, ?, ?)"_s));
        for (int i = 0; i < row.values.size(); ++i) {
            // Each value is followed by ", ". The blob's closing "?)" is appended after the loop,
            // giving 8 placeholders, the same as Qt's prepared text.
            insert.value(row.values.at(i)).sql(u", "_s);
            // db.bindValue produces the form the data layer would bind, so Qt stores the same
            // forms from the same values.
            byQt.bindValue(i, db.bindValue(row.values.at(i)));
        }
        db.query(insert.sql(u"?)"_s), {row.blob}); // the blob as a stored value
        // The blob takes the last position, index 7, after the seven typed values.
        byQt.bindValue(int(row.values.size()), row.blob);
        QVERIFY(byQt.exec());
    }

    // Ordering by rowid keeps insert order, so each data-layer row is directly followed by its Qt
    // twin.
    const QString all = u"select * from 样品 order by rowid"_s;
    QSqlQuery theirs(db.handle());
    QVERIFY(theirs.exec(all));
    Cursor mine = db.query(Statement(all));
    QCOMPARE(fieldNames(mine.record()), fieldNames(theirs.record()));
    QList<QVariantList> read;
    while (theirs.next()) {
        QVERIFY(mine.next());
        QVariantList values;
        for (int i = 0; i < theirs.record().count(); ++i) {
            // raw() is the value as read, before any conversion. Its type, its nullness and its
            // value must all match what Qt's driver reads.
            const QVariant m = mine.raw(i), q = theirs.value(i);
            QCOMPARE(m.metaType(), q.metaType());
            QCOMPARE(m.isNull(), q.isNull());
            QCOMPARE(m, q);
            QCOMPARE(mine.isNull(theirs.record().fieldName(i)), theirs.isNull(i));
            values << m;
        }
        read << values;
    }
    QVERIFY(!mine.next());
    QCOMPARE(read.size(), 2 * rows.size());
    // Each pair of twins must read identically, which shows that binding through the data layer
    // stores what binding through Qt stores.
    for (qsizetype i = 0; i < read.size(); i += 2) {
        for (qsizetype c = 0; c < read.at(i).size(); ++c) {
            QCOMPARE(read.at(i).at(c).metaType(), read.at(i + 1).at(c).metaType());
            QCOMPARE(read.at(i).at(c), read.at(i + 1).at(c));
        }
    }

    Cursor back = db.query(Statement(all));
    // The third row read is the data-layer copy of the extremes row, rows.at(1).
    QVERIFY(back.next() && back.next() && back.next());
    QCOMPARE(back.text(u"名称"_s), chinese);
    QCOMPARE(back.integer(u"数目"_s), std::numeric_limits<qint64>::max());
    QCOMPARE(back.real(u"比率"_s), 0.1);
    QCOMPARE(back.money(u"金额"_s), most);
    QCOMPARE(back.raw(u"图像"_s).toByteArray(), rows.at(1).blob);
    QCOMPARE(back.dateTime(u"时间"_s), at);
    QVERIFY(back.boolean(u"标志"_s));
    // Two steps further is the data-layer copy of rows.at(2), which holds the lower extremes.
    QVERIFY(back.next() && back.next());
    QCOMPARE(back.integer(u"数目"_s), std::numeric_limits<qint64>::min());
    QCOMPARE(back.money(u"金额"_s), -most);

    // Each row's values as read, bound again exactly as they are, find that row and its twin.
    for (const QVariantList &values : std::as_const(read)) {
        // "is" instead of "=" lets a bound null match a stored null, so even the all-null row
        // finds itself. Each row and its twin match, giving 2.
        const Statement same(u"select count(*) from 样品 where 名称 is ? and 数目 is ? and 比率 is ? and 金额 is ? "
                             "and 图像 is ? and 日期 is ? and 时间 is ? and 标志 is ?"_s);
        Cursor found = db.query(same, values);
        QVERIFY(found.next());
        QCOMPARE(found.raw(0).toLongLong(), 2);
    }
}

void TestDatabaseLayer::sqliteFailuresAreTheFaultsQtsDriverGave_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("fault");
    const QString newType = u"insert into 会员类型 (类型名称) values ('金卡')"_s;
    // The test inserts A1 before running this statement, so the insert breaks the key. The
    // expected fault is Other.
    QTest::newRow("unique key") << QString() << u"insert into 手牌管理 (手牌号码) values ('A1')"_s << int(DbFault::Other);
    QTest::newRow("no such table") << QString() << u"select * from 没有的表"_s << int(DbFault::MissingTable);
    // With query_only on, SQLite refuses any write on that connection.
    QTest::newRow("read-only") << u"pragma query_only=1"_s << newType << int(DbFault::ReadOnly);
    // This value is a marker, not SQL: the test turns it into a write lock held by another
    // connection.
    QTest::newRow("locked by another counter") << u"another counter writes"_s << newType << int(DbFault::Locked);
}

// A failing statement is told to the operator as it was when Qt's driver ran it.
void TestDatabaseLayer::sqliteFailuresAreTheFaultsQtsDriverGave()
{
    QFETCH(QString, before);
    QFETCH(QString, statement);
    QFETCH(int, fault);
    TestDatabase t(u"sqlite"_s);
    // The A1 tag that the unique-key row collides with.
    t.db().execute(Statement::insert(u"手牌管理"_s, {{u"手牌号码"_s, SqlValue::text(u"A1"_s)}}));
    const Database other = t.openAnother(u"writer"_s);
    {
    // waits a second for a file another counter holds
    const Database db = Database::open(t.connectionString(), t.baseDir(), u"impatient"_s, 1);
    // begin immediate takes the write lock on the other connection. The one-second connection then
    // gives up on its insert and must report Locked.
    if (before == u"another counter writes"_s)
        QVERIFY(QSqlQuery(other.handle()).exec(u"begin immediate"_s));
    else if (!before.isEmpty())
        QVERIFY(QSqlQuery(db.handle()).exec(before));

    // Qt's driver runs the statement first on the same connection. Its error text is the source of
    // the expected fault and message.
    QSqlQuery theirs(db.handle());
    QVERIFY(!theirs.exec(statement));
    const DbError expected = DbError::failure(u"数据库操作失败"_s, theirs.lastError().text(), statement);
    // Tells the driver that no more data will be fetched from Qt's query before the data layer
    // runs the same text.
    theirs.finish();
    try {
        db.execute(Statement(statement));
        QFAIL("the statement did not fail");
    } catch (const DbError &e) {
        QCOMPARE(int(e.fault()), fault); // what this row sets out to provoke
        QCOMPARE(e.fault(), expected.fault());
        QCOMPARE(e.message(), expected.message());
        QCOMPARE(e.statement(), statement);
    }
    }
    // Removing the connection comes after the block, so the Database that used it is already
    // destroyed.
    Database::remove(u"impatient"_s);
    // Ends the transaction opened in the locked row. In the other rows no transaction is open and
    // the result is not checked.
    QSqlQuery(other.handle()).exec(u"rollback"_s);
}

// A cursor still being read when its transaction commits, or when its connection closes: the
// commit goes through, and closing releases the file (statements left on the handle would keep
// it open), so that a backup can take its place and be read.
void TestDatabaseLayer::aCursorLeftOpenHoldsUpNeitherCommitNorClose()
{
    TestDatabase t(u"sqlite"_s);
    const Database &db = t.db();
    const QString path = db.filePath();
    const QString tagged = u"select count(*) from 手牌管理 where 手牌号码 like 'Z%'"_s;
    db.close(); // checkpointed: the file alone is the delivered database
    const QString spare = t.baseDir() + u"/备份.mdb"_s;
    // The copy is taken before any Z tag exists, so the backup counts 0 of them.
    QVERIFY(QFile::copy(path, spare));

    // db is used again after close, and these inserts must still go through.
    for (const QString &tag : {u"Z1"_s, u"Z2"_s, u"Z3"_s})
        db.execute(Statement::insert(u"手牌管理"_s, {{u"手牌号码"_s, SqlValue::text(tag)}}));
    Cursor reading = db.query(Statement(u"select 手牌号码 from 手牌管理 where 手牌号码 like 'Z%' order by 手牌号码"_s));
    // The cursor stays positioned on Z1 while the transaction below commits.
    QVERIFY(reading.next());
    {
        Transaction tx(db);
        db.execute(Statement(u"update 手牌管理 set 手牌状态='使用' where 手牌号码="_s).text(u"Z3"_s));
        tx.commit();
    }
    {
        // A separate connection must see the committed update and all three Z tags, so the commit
        // reached the file even though the cursor was still open.
        const Database other = t.openAnother(u"another-counter"_s);
        QCOMPARE(other.scalar(Statement(u"select 手牌状态 from 手牌管理 where 手牌号码='Z3'"_s)).toString(), u"使用"_s);
        QCOMPARE(other.scalar(Statement(tagged)).toInt(), 3);
    }
    // The connection holds cached statements when it is closed below.
    QVERIFY(StatementCache::cachedCount(db.connectionName()) > 0);

    db.close();
    QVERIFY(!reading.next()); // its statement went with the connection
    Database::remove(u"another-counter"_s);
    // SQLite removes the log when the file's last connection closes.
    QVERIFY(!QFileInfo::exists(path + u"-wal"_s));
    // The file can be removed and replaced by the backup only once no connection holds it.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(spare, path));
    QCOMPARE(db.scalar(Statement(tagged)).toInt(), 0); // opened again, on the backup
}

// This defines main for the test object. Slots defined further down are still found through the
// moc-generated code included at the end.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
// The stored form compares as text and is read back by the reports: always "yyyy-MM-dd hh:mm:ss",
// zero-padded, whatever the date.
void TestDatabaseLayer::storedDateTimeTextIsTheFixedForm()
{
    // The values are midnight, a time with 999 ms that the text form drops, year 99 (which must
    // pad to "0099"), year 9999, and the negative year −45.
    const QList<QDateTime> values = {QDateTime(QDate(2026, 12, 9), QTime(0, 0)),
                                     QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59, 999)),
                                     QDateTime(QDate(99, 7, 4), QTime(8, 5, 3)),
                                     QDateTime(QDate(9999, 12, 31), QTime(12, 0, 1)),
                                     QDateTime(QDate(-45, 3, 15), QTime(1, 2, 3))};
    for (const QDateTime &v : values) {
        // The expected text is Qt's own formatting with the same pattern, checked for every value
        // including year −45.
        QCOMPARE(DateTimeText::dateTime(v), v.toString(u"yyyy-MM-dd hh:mm:ss"_s));
        QCOMPARE(DateTimeText::date(v.date()), v.date().toString(u"yyyy-MM-dd"_s));
        // Only positive years are parsed back. The milliseconds are subtracted because the text
        // keeps whole seconds: 23:59:59.999 reads back as 23:59:59.
        if (v.date().year() > 0)
            QCOMPARE(DateTimeText::parseDateTime(DateTimeText::dateTime(v)), v.addMSecs(-v.time().msec()));
    }
    // An invalid date-time or date becomes an empty string.
    QCOMPARE(DateTimeText::dateTime(QDateTime()), QString());
    QCOMPARE(DateTimeText::date(QDate()), QString());
}

#include "tst_database.moc"

// Statements: holes are bound, never pasted; the display form carries the delimiters.
#include "db/Dialect.h"
#include "session/Startup.h"
#include "db/DbError.h"
#include "db/Refusal.h"
#include "db/Statement.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each slot builds a Statement by chaining sql, text, date and column calls, then compares its
// prepared text, its bound values or its display form with a literal.
class TestStatement : public QObject
{
    Q_OBJECT
private slots:
    void holesBecomePlaceholders();
    void displayUsesTheKindsDelimiters_data();
    void displayUsesTheKindsDelimiters();
    void operatorTypedColumnIsCheckedBeforeAnythingRuns();
    void knownColumnIsQuoted();
    void insertQuotesEveryColumn();
    void textsBuiltOnceServeEveryCall();
};

void TestStatement::holesBecomePlaceholders()
{
    Statement st;
    // Each text() call adds a bound value and puts a ? in the prepared text. The quote pair in the
    // user name therefore stays inside the first value and never joins the SQL around it.
    st.sql(u"select * from 管理员 where 用户名="_s).text(u"a' or '1'='1"_s).sql(u" and 密码="_s).text(u"x"_s);
    QCOMPARE(st.preparedText(), u"select * from 管理员 where 用户名=? and 密码=?"_s);
    QCOMPARE(st.values().size(), 2);
    QCOMPARE(st.values().at(0).textValue(), u"a' or '1'='1"_s);
}

void TestStatement::displayUsesTheKindsDelimiters_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // Startup::placeOf turns the kind setting into a place. "a" gives double quotes around text
    // and # around dates, and "s" gives single quotes for both. "S" and "0" give no delimiters at
    // all.
    QTest::newRow("local file") << u"a"_s
                                << u"select * from 结帐管理 where 手牌号码=\"A8\" and 结帐时间>=#2009-01-31#"_s;
    QTest::newRow("server") << u"s"_s
                            << u"select * from 结帐管理 where 手牌号码='A8' and 结帐时间>='2009-01-31'"_s;
    QTest::newRow("upper-case S is no server") << u"S"_s
                                               << u"select * from 结帐管理 where 手牌号码=A8 and 结帐时间>=2009-01-31"_s;
    QTest::newRow("missing setting") << u"0"_s
                                     << u"select * from 结帐管理 where 手牌号码=A8 and 结帐时间>=2009-01-31"_s;
}

void TestStatement::displayUsesTheKindsDelimiters()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    Statement st;
    st.sql(u"select * from 结帐管理 where 手牌号码="_s)
        .text(u"A8"_s)
        .sql(u" and 结帐时间>="_s)
        .date(QDate(2009, 1, 31));
    // placeOf yields an optional. For the last two rows, the expected strings show both quotes
    // built from it as empty.
    const std::optional<DatabasePlace> place = Startup::placeOf(kind);
    QCOMPARE(st.display(SqlTextQuote(place), SqlDateQuote(place)), expected);
}

void TestStatement::operatorTypedColumnIsCheckedBeforeAnythingRuns()
{
    Statement st(u"select * from 会员管理 where "_s);
    try {
        // column() checks the name against the table's known columns before anything is appended.
        // A name carrying a second statement is not one of them, so it throws UnknownColumnError.
        st.column(u"会员管理"_s, u"会员卡号; drop table 会员管理"_s);
        QFAIL("an unknown column name was accepted");
    } catch (const UnknownColumnError &e) {
        // The error keeps the refused name exactly as typed, both in column() and inside its
        // message text.
        QCOMPARE(e.column(), u"会员卡号; drop table 会员管理"_s);
        QVERIFY(e.text().contains(u"会员卡号; drop table 会员管理"_s));
    }
    // nothing of the refused name reached the statement
    QCOMPARE(st.preparedText(), u"select * from 会员管理 where "_s);
    // An unknown table is refused as well, even on a statement with no text yet.
    QVERIFY_THROWS_EXCEPTION(UnknownColumnError, Statement().column(u"没有的表"_s, u"会员卡号"_s));
}

void TestStatement::knownColumnIsQuoted()
{
    Statement st(u"select * from 会员管理 where "_s);
    // The blanks the operator typed around the name are dropped, so " 会员姓名 " comes out bare.
    st.column(u"会员管理"_s, u" 会员姓名 "_s).sql(u" like "_s).text(u"%张%"_s);
    QCOMPARE(st.preparedText(), u"select * from 会员管理 where 会员姓名 like ?"_s);
    // display() puts the given delimiter around each text value in place of its ?, here a single
    // quote.
    QCOMPARE(st.display(u"'"_s, u"'"_s), u"select * from 会员管理 where 会员姓名 like '%张%'"_s);
    // the schema's spelling is used, whatever case the operator typed
    QCOMPARE(Statement().column(u"结帐明细"_s, u"id"_s).preparedText(), u"ID"_s);
}

void TestStatement::insertQuotesEveryColumn()
{
    const Statement st = Statement::insert(u"sysinfo"_s, {{u"name"_s, SqlValue::text(u"店"_s)},
                                                           {u"add"_s, SqlValue::text(u"路"_s)}});
    // Only the column add comes out in double quotes, since ADD is an SQL keyword; name stays
    // bare.
    QCOMPARE(st.preparedText(), u"insert into sysinfo (name, \"add\") values (?, ?)"_s);
    QCOMPARE(st.values().size(), 2);
}

// The texts of inserts, updates and insert-or-add are built once per names and kept: a later call
// with the same names carries its own values, other names or another kind get their own text, and
// what a caller adds to a statement stays its own.
void TestStatement::textsBuiltOnceServeEveryCall()
{
    // Each call builds the same two-column insert with other values, so every call after the first
    // should reuse the kept text.
    const auto tag = [](const QString &number, qint64 count) {
        return Statement::insert(u"手牌管理"_s, {{u"手牌号码"_s, SqlValue::text(number)}, {u"数量"_s, SqlValue::integer(count)}});
    };
    const QString text = u"insert into 手牌管理 (手牌号码, 数量) values (?, ?)"_s;
    const Statement first = tag(u"A1"_s, 1);
    Statement second = tag(u"B2"_s, 2);
    QCOMPARE(second.preparedText(), text);
    // The first statement still shows A1 and 1 after the second was built, so a later call does
    // not overwrite the values of an earlier one.
    QCOMPARE(first.display(u"'"_s, u"'"_s), u"insert into 手牌管理 (手牌号码, 数量) values ('A1', 1)"_s);
    QCOMPARE(second.display(u"'"_s, u"'"_s), u"insert into 手牌管理 (手牌号码, 数量) values ('B2', 2)"_s);
    // Appending to second changes only its own copy of the text. A fresh insert with the same
    // names still gets the plain text.
    second.sql(u" returning id"_s);
    QCOMPARE(second.preparedText(), text + u" returning id"_s);
    QCOMPARE(tag(u"C3"_s, 3).preparedText(), text);

    // Fewer names, or the same names in another order, each get their own text, and the list order
    // decides the column order.
    const Statement fewer = Statement::insert(u"手牌管理"_s, {{u"手牌号码"_s, SqlValue::text(u"A1"_s)}});
    QCOMPARE(fewer.preparedText(), u"insert into 手牌管理 (手牌号码) values (?)"_s);
    const Statement turned = Statement::insert(u"手牌管理"_s, {{u"数量"_s, SqlValue::integer(1)}, {u"手牌号码"_s, SqlValue::text(u"A1"_s)}});
    QCOMPARE(turned.preparedText(), u"insert into 手牌管理 (数量, 手牌号码) values (?, ?)"_s);
    const auto update = [](const QString &key) {
        return Statement::update(u"手牌管理"_s, {{u"数量"_s, SqlValue::integer(5)}}, key, SqlValue::integer(7));
    };
    // The key column is part of what picks the text. Keying on 数量 gives "where 数量 = ?" rather than
    // reusing the text keyed on id.
    QCOMPARE(update(u"id"_s).preparedText(), u"update 手牌管理 set 数量 = ? where id = ?"_s);
    QCOMPARE(update(u"数量"_s).preparedText(), u"update 手牌管理 set 数量 = ? where 数量 = ?"_s);

    // The same names on two kinds, and a column moved from the keys to the amounts.
    const auto add = [](DbKind kind, const QList<std::pair<QString, SqlValue>> &keys,
                        const QList<std::pair<QString, SqlValue>> &amounts) {
        // Builds an insert-or-add for one database kind and returns only its prepared text.
        return Dialect(kind).insertOrAdd(u"营业项目汇总"_s, keys, amounts).preparedText();
    };
    const QList<std::pair<QString, SqlValue>> item{{u"消费项目"_s, SqlValue::text(u"茶水"_s)}};
    const QList<std::pair<QString, SqlValue>> sold{{u"数量"_s, SqlValue::integer(1)}};
    // On Sqlite the keys become the conflict target, and each amount is added to the stored value,
    // with coalesce reading a null as 0.
    QCOMPARE(add(DbKind::Sqlite, item, sold),
             u"insert into 营业项目汇总 (消费项目, 数量) values (?, ?) on conflict (消费项目) do update set "
             "数量 = coalesce(营业项目汇总.数量, 0) + excluded.数量"_s);
    QVERIFY(add(DbKind::SqlServer, item, sold).startsWith(u"merge "_s));
    // Moving 数量 from the amounts to the keys leaves the insert part equal, but the conflict clause
    // differs. The two calls must therefore not share a kept text.
    QCOMPARE(add(DbKind::Sqlite, item + sold, {}).section(u" on conflict"_s, 0, 0),
             add(DbKind::Sqlite, item, sold).section(u" on conflict"_s, 0, 0));
    QVERIFY(add(DbKind::Sqlite, item + sold, {}) != add(DbKind::Sqlite, item, sold));
}

// QTEST_GUILESS_MAIN is enough because these checks show no widgets.
QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"

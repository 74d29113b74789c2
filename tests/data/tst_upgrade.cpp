// Upgrading a venue's database in place: a database of version 1 with members, an open bill and
// a year of settled bills reaches the program's version with every row and sum as it was; a
// failing step, a declined question and a newer database change nothing; two counters starting
// at once upgrade it once.
#include "app/SharedConnection.h"
#include "data/Backup.h"
#include "data/DeliveredDatabase.h"
#include "data/Upgrade.h"
#include "db/Schema.h"
#include "db/StatementCache.h"
#include "db/Transaction.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What versions 2 and 3 added, taken away again: a database as the first release left it.
const QStringList AddedIndexes{u"ix_t05_6"_s, u"ix_t06_5"_s, u"ix_t06_6"_s, u"ix_t06_7"_s, u"ix_t06_8"_s,
                               u"ix_t12_3"_s, u"ix_t12_4"_s, u"ix_t14_3"_s, u"ix_t14_4"_s};

void run(const Database &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        QFAIL(qPrintable(sql));
}

void makeVersion1(const Database &db)
{
    for (const QString &index : AddedIndexes)
        run(db, u"drop index "_s + index);
    // Early builds of the first release had these, since replaced.
    run(db, u"create index ix_t05_1 on 结帐管理 (状态, 结帐时间, 实收金额)"_s);
    run(db, u"create index ix_t06_1 on 结帐明细 (状态, 消费项目, 消费数量, 消费金额)"_s);
    run(db, u"drop table 押金记录"_s);
    run(db, u"alter table 手牌开单 drop column 押金方式"_s);
    run(db, u"drop table 结帐支付"_s);
    run(db, u"drop table 支付方式"_s);
    run(db, u"drop table 密码错误"_s);
    run(db, u"drop table 数据库版本"_s);
    run(db, u"drop table 项目汇总"_s);
    run(db, u"drop table 提成汇总"_s);
    run(db, u"alter table 会员类型 drop column 透支额度"_s);
    run(db, u"alter table sysinfo drop column 抹零限额"_s);
    run(db, u"alter table sysinfo drop column 撤单授权"_s);
    run(db, u"alter table sysinfo drop column 删单授权分钟"_s);
    for (const char *column : {"类别", "起步时长", "起步价格", "计费单位", "单位价格", "进位分钟", "封顶金额", "过夜时间", "过夜费"})
        run(db, u"alter table 计费设置 drop column "_s + QString::fromUtf8(column));
    // The log, the shifts and the shift each record of money carries (their indexes first: a column
    // an index names cannot go). 结帐支付 and 押金记录 went above, whole.
    for (const char *index : {"ix_t05_7", "ix_t14_5"})
        run(db, u"drop index "_s + QString::fromLatin1(index));
    for (const char *table : {"结帐管理", "会员充值", "挂账记录"})
        run(db, u"alter table "_s + QString::fromUtf8(table) + u" drop column 班次"_s);
    for (const char *table : {"操作日志", "班次", "计费时段"})
        run(db, u"drop table "_s + QString::fromUtf8(table));
    run(db, u"alter table 管理员 drop column 换牌并单"_s);
    run(db, u"alter table 管理员 drop column 查看日志"_s);
}

QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 30, 15));
}

SqlValue money(const char *text)
{
    return SqlValue::money(*Money::parse(QString::fromLatin1(text)));
}

// Members with balances (one below zero), their recharges, an open bill on a tag and a year of
// settled bills with their details and commissions.
void addVenueRows(const Database &db)
{
    auto insert = [&db](const QString &table, const QList<std::pair<QString, SqlValue>> &values) {
        db.execute(Statement::insert(table, values));
    };
    using T = SqlValue;
    insert(
        u"会员类型"_s,
        {{u"类型名称"_s, T::text(u"金卡"_s)}, {u"打折率"_s, T::real(0.8)}, {u"初始积分"_s, T::integer(100)}});
    insert(u"会员类型"_s, {{u"类型名称"_s, T::text(u"银卡"_s)}, {u"打折率"_s, T::real(0.95)}});
    const QList<std::tuple<const char *, const char *, const char *>> members{
        {"8001", "金卡", "1234.5678"}, {"8002", "银卡", "-20"}, {"8003", "金卡", "0.0001"}};
    for (const auto &[card, type, balance] : members) {
        insert(u"会员管理"_s, {{u"会员卡号"_s, T::text(QString::fromLatin1(card))},
                               {u"会员姓名"_s, T::text(u"会员"_s + QString::fromLatin1(card))},
                               {u"会员类型"_s, T::text(QString::fromUtf8(type))},
                               {u"当前状态"_s, T::text(u"可用"_s)},
                               {u"卡内金额"_s, money(balance)},
                               {u"当前积分"_s, T::integer(57)},
                               {u"登记日期"_s, T::date(QDate(2023, 3, 8))}});
        insert(u"会员充值"_s, {{u"会员卡号"_s, T::text(QString::fromLatin1(card))},
                               {u"充值金额"_s, money("500")},
                               {u"奖励金额"_s, money("50.5")},
                               {u"充值日期"_s, T::dateTime(at(2023, 3, 8))}});
    }
    insert(u"手牌管理"_s, {{u"手牌号码"_s, T::text(u"A01"_s)}, {u"手牌状态"_s, T::text(u"占用"_s)}});
    insert(u"手牌管理"_s, {{u"手牌号码"_s, T::text(u"a01"_s)}, {u"手牌状态"_s, T::text(u"空闲"_s)}});
    insert(u"手牌开单"_s, {{u"手牌号码"_s, T::text(u"A01"_s)},
                           {u"主手牌号"_s, T::text(u"A01"_s)},
                           {u"押金金额"_s, money("100")},
                           {u"进店时间"_s, T::dateTime(at(2024, 2, 1, 20))}});
    for (const char *price : {"38", "12.5"}) {
        insert(u"手牌消费"_s, {{u"手牌号码"_s, T::text(u"A01"_s)},
                               {u"主手牌号"_s, T::text(u"A01"_s)},
                               {u"项目名"_s, T::text(u"足浴"_s)},
                               {u"单价"_s, money(price)},
                               {u"打折率"_s, T::real(0.88)},
                               {u"数量"_s, T::integer(2)},
                               {u"合计"_s, money(price)},
                               {u"状态"_s, T::text(u"未结帐"_s)},
                               {u"消费时间"_s, T::dateTime(at(2024, 2, 1, 21))}});
    }
    int bill = 0;
    for (const QDateTime &when : {at(2023, 1, 15), at(2023, 7, 1), at(2024, 1, 10)}) {
        const QString number = QString::number(++bill);
        insert(u"结帐管理"_s, {{u"结帐单号"_s, T::text(number)},
                               {u"手牌号码"_s, T::text(u"B0"_s + number)},
                               {u"结帐时间"_s, T::dateTime(when)},
                               {u"消费金额"_s, money("288.88")},
                               {u"实收金额"_s, money("254.2144")},
                               {u"结帐方式"_s, T::text(u"会员卡"_s)},
                               {u"会员卡号"_s, T::text(u"8001"_s)},
                               {u"状态"_s, T::text(u"已结帐"_s)}});
        insert(u"结帐明细"_s, {{u"单据号"_s, T::text(number)},
                               {u"消费项目"_s, T::text(u"足浴"_s)},
                               {u"消费单价"_s, money("144.44")},
                               {u"消费数量"_s, T::integer(2)},
                               {u"消费金额"_s, money("288.88")},
                               {u"消费时间"_s, T::dateTime(when)},
                               {u"状态"_s, T::text(u"已结"_s)}});
        insert(u"服务生提成"_s, {{u"编号"_s, T::text(u"07"_s)},
                                 {u"结帐时间"_s, T::date(when.date())},
                                 {u"提成金额"_s, money("15.5")},
                                 {u"单据号"_s, T::text(number)}});
    }
    // Bills as the first release settled them: from the card, in cash, and one given away.
    const QList<std::tuple<const char *, const char *, const char *, const char *>> settled{
        {"4", "卡内扣除", "已结", "100"}, {"5", "现金支付", "已结", "30.5"}, {"6", "现金支付", "免单", "0"}};
    for (const auto &[number, way, state, received] : settled) {
        insert(u"结帐管理"_s, {{u"结帐单号"_s, T::text(QString::fromLatin1(number))},
                               {u"结帐时间"_s, T::dateTime(at(2024, 1, 20))},
                               {u"实收金额"_s, money(received)},
                               {u"结帐方式"_s, T::text(QString::fromUtf8(way))},
                               {u"状态"_s, T::text(QString::fromUtf8(state))},
                               {u"营业员"_s, T::text(u"收银员甲"_s)}});
    }
}

QString valueText(const Cursor &c, const ColumnDef &column)
{
    if (c.isNull(column.name))
        return u"NULL"_s;
    switch (column.kind) {
    case ColumnKind::Money:
        return c.money(column.name).toString();
    case ColumnKind::DateTime:
        return c.dateTime(column.name).toString(Qt::ISODate);
    case ColumnKind::Date:
        return c.date(column.name).toString(Qt::ISODate);
    case ColumnKind::Boolean:
        return c.boolean(column.name) ? u"true"_s : u"false"_s;
    case ColumnKind::Factor:
        return QString::number(c.real(column.name));
    case ColumnKind::Integer:
    case ColumnKind::RowNumber:
        return QString::number(c.integer(column.name));
    case ColumnKind::Text:
        return c.text(column.name);
    }
    return {};
}

// Every row of every table of version 1, in the columns version 1 has, read as the program reads
// them, and the sum of every money column.
QStringList rowsOfVersion1(const Database &db)
{
    QStringList all;
    for (const TableDef &table : Schema::tablesOf(1)) {
        QStringList rows;
        Cursor c = db.query(Statement(u"select * from "_s + quoteIdentifier(table.name)));
        while (c.next()) {
            QStringList row;
            for (const ColumnDef &column : table.columns)
                row << valueText(c, column);
            rows << table.name + u": "_s + row.join(u" | "_s);
        }
        rows.sort();
        all << rows;
        for (const ColumnDef &column : table.columns) {
            if (column.kind == ColumnKind::Money)
                all << u"sum %1.%2 = %3"_s.arg(
                    table.name, column.name,
                    db.moneyFrom(
                          db.scalar(Statement(u"select sum("_s + column.name + u") from "_s + table.name)))
                        .toString());
        }
    }
    return all;
}

QStringList indexNames(const Database &db)
{
    const QString sql =
        db.kind() == DbKind::Sqlite
            ? u"select name from sqlite_master where type = 'index' and name like 'ix_%'"_s
            : u"select indexname from pg_indexes where schemaname = 'public' and indexname like 'ix_%'"_s;
    QStringList names;
    Cursor c = db.query(Statement(sql));
    while (c.next())
        names << c.raw(0).toString();
    names.sort();
    return names;
}

// The tables, columns and indexes as the database itself states them: for every column its type,
// whether it may be empty and its default, in the table's order; for every index its table,
// columns and uniqueness.
QStringList definitions(const Database &db)
{
    QStringList defs;
    auto add = [&](const QString &sql) {
        Cursor c = db.query(Statement(sql));
        while (c.next())
            defs << c.raw(0).toString();
    };
    if (db.kind() == DbKind::Sqlite) {
        add(u"select m.name || '.' || c.name || ' ' || c.type || ' notnull=' || c.\"notnull\" || ' default=' || "
            "coalesce(c.dflt_value, '-') || ' pk=' || c.pk "
            "from sqlite_master m, pragma_table_info(m.name) c where m.type = 'table' "
            "order by m.name, c.cid"_s);
        add(u"select 'index ' || l.name || ' on ' || m.name || ' unique=' || l.\"unique\" || ' (' || "
            "(select group_concat(i.name, ', ') from (select name from pragma_index_info(l.name) order by seqno) i) "
            "|| ')' from sqlite_master m, pragma_index_list(m.name) l where m.type = 'table' "
            "order by m.name, l.name"_s);
    } else {
        add(u"select table_name || '.' || column_name || ' ' || data_type || "
            "coalesce('(' || numeric_precision || ',' || numeric_scale || ')', '') || "
            "coalesce(' precision ' || datetime_precision, '') || ' nullable=' || is_nullable || "
            "' default=' || coalesce(column_default, '-') "
            "from information_schema.columns where table_schema = 'public' "
            "order by table_name, ordinal_position"_s);
        add(u"select indexdef from pg_indexes where schemaname = 'public' order by indexname"_s);
    }
    return defs;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList copiesBeside(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    return info.dir().entryList({info.fileName() + u".before-upgrade-*"_s}, QDir::Files);
}

// Everything a start-up could have changed: the definitions and rows, on SQLite also the bytes of
// the closed file.
struct Unchanged
{
    QStringList defs, rows;
    QByteArray bytes;
    static Unchanged of(const Database &db)
    {
        Unchanged u{definitions(db), rowsOfVersion1(db), {}};
        if (db.kind() == DbKind::Sqlite) {
            db.close(); // data.mdb alone holds everything now
            u.bytes = fileHash(db.filePath());
        }
        return u;
    }
};

void compareUnchanged(const Database &db, const Unchanged &before)
{
    const Unchanged after = Unchanged::of(db);
    QCOMPARE(after.defs, before.defs);
    QCOMPARE(after.rows, before.rows);
    QCOMPARE(after.bytes, before.bytes);
}

StartupSettings settingsOf(const TestDatabase &t)
{
    StartupSettings s;
    s.connectionString = t.connectionString();
    return s;
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void aVersion1DatabaseReachesTheProgramsVersionKeepingEveryRow_data() { TestDatabase::addKindRows(); }
    void aVersion1DatabaseReachesTheProgramsVersionKeepingEveryRow();
    void aFailingStepLeavesTheDatabaseAsItWas_data() { TestDatabase::addKindRows(); }
    void aFailingStepLeavesTheDatabaseAsItWas();
    void aStartThatCannotGoOnChangesNothing_data();
    void aStartThatCannotGoOnChangesNothing();
    void twoCountersStartingAtOnceUpgradeOnce_data() { TestDatabase::addKindRows(); }
    void twoCountersStartingAtOnceUpgradeOnce();
    void definitionsRenderPerKind_data();
    void definitionsRenderPerKind();
};

void TestUpgrade::aVersion1DatabaseReachesTheProgramsVersionKeepingEveryRow()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    makeVersion1(db);
    addVenueRows(db);
    for (const bool settles : {true, false}) {
        db.execute(Statement::insert(u"管理员"_s, {{u"用户名"_s, SqlValue::text(settles ? u"收银"_s : u"库管"_s)},
                                                   {u"收银结算"_s, SqlValue::boolean(settles)}}));
    }
    QCOMPARE(Upgrade::storedVersion(db), 1);
    QVERIFY(DeliveredDatabase::missingTables(db).isEmpty()); // a database of its version opens
    const QStringList rowsBefore = rowsOfVersion1(db);
    QVERIFY(rowsBefore.contains(u"sum 会员管理.卡内金额 = 1214.5679"_s));

    ScriptedPrompt prompt;
    prompt.confirmAnswers = {true};
    QVERIFY(upgradeSharedDatabase(db, settingsOf(t), t.baseDir(), prompt));
    QCOMPARE(prompt.shown, QStringList{Upgrade::question(db.kind())});
    QCOMPARE(prompt.shown.first().contains(u"备份"_s), kind == u"sqlite"_s);

    QCOMPARE(rowsOfVersion1(db), rowsBefore);
    QCOMPARE(Upgrade::storedVersion(db), Upgrade::programVersion());
    QVERIFY(DeliveredDatabase::missingTables(db).isEmpty());
    QCOMPARE(db.scalar(Statement(u"select count(*) from 数据库版本"_s)).toInt(), 1);
    // The reports' all-time figures were built from the history it held.
    QCOMPARE(db.scalar(Statement(u"select 消费数量 || ' ' || 消费金额 from 项目汇总 where 消费项目 = '足浴'"_s)),
             db.scalar(Statement(u"select sum(消费数量) || ' ' || sum(消费金额) from 结帐明细 where 消费项目 = '足浴'"_s)));
    QCOMPARE(db.scalar(Statement(u"select count(*) from 提成汇总"_s)).toInt(), 1);
    // The bills settled before payments were recorded have the one payment each was.
    {
        QStringList payments;
        Cursor c = db.query(Statement(u"select * from 结帐支付 order by 单据号"_s));
        while (c.next())
            payments << u"%1 %2 %3 %4 %5"_s.arg(c.text(u"单据号"_s), c.text(u"支付方式"_s), c.text(u"类别"_s),
                                               c.money(u"金额"_s).toString(), c.text(u"营业员"_s));
        QCOMPARE(payments, (QStringList{u"4 会员卡 会员卡 100 收银员甲"_s, u"5 现金 现金 30.5 收银员甲"_s}));
    }
    // Upgraded, it is the database the program makes today, definition for definition.
    {
        TestDatabase fresh(kind);
        QCOMPARE(definitions(db), definitions(fresh.db()));
        QStringList declared;
        for (const IndexDef &index : Schema::indexes())
            declared << index.name;
        declared.sort();
        QCOMPARE(indexNames(fresh.db()), declared);
        // The payment methods the step delivers are those a new database starts with.
        const auto methods = [](const Database &d) {
            QStringList rows;
            Cursor c = d.query(Statement(u"select * from 支付方式 order by 排序"_s));
            while (c.next())
                rows << u"%1 %2 %3 %4"_s.arg(c.text(u"名称"_s), c.text(u"类别"_s))
                            .arg(c.boolean(u"启用"_s))
                            .arg(c.integer(u"排序"_s));
            return rows;
        };
        QCOMPARE(methods(db), methods(fresh.db()));
        QCOMPARE(methods(db).size(), 7);
    }
    // The new columns read their defaults in the rows already there, as money.
    Cursor types = db.query(Statement(u"select 透支额度 from 会员类型"_s));
    int typeRows = 0;
    for (; types.next(); ++typeRows)
        QCOMPARE(types.money(u"透支额度"_s), Money());
    QCOMPARE(typeRows, 2);
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 抹零限额 from sysinfo"_s))), Money::fromUnits(1));
    QCOMPARE(db.scalar(Statement(u"select 押金方式 from 手牌开单"_s)).toString(), u"现金"_s);
    // Whoever could settle may now move guests between tags, and only administrators read the log.
    for (const auto &[name, moves] : {std::pair{u"收银"_s, true}, std::pair{u"库管"_s, false}}) {
        QCOMPARE(db.booleanFrom(db.scalar(Statement(u"select 换牌并单 from 管理员 where 用户名="_s).text(name))), moves);
        QCOMPARE(db.booleanFrom(db.scalar(Statement(u"select 查看日志 from 管理员 where 用户名="_s).text(name))), false);
    }
    QVERIFY(db.booleanFrom(db.scalar(Statement(u"select 查看日志 from 管理员 where 用户名='超级管理员'"_s))));
    db.execute(Statement(u"insert into 会员类型 (类型名称) values ('新卡')"_s));
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 透支额度 from 会员类型 where 类型名称 = '新卡'"_s))),
             Money());

    if (kind == u"sqlite"_s) {
        // The copy beside the file is the database as it was, whole.
        const QStringList copies = copiesBeside(db.filePath());
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first().startsWith(u"data.mdb.before-upgrade-1-"_s));
        const QString copy = QFileInfo(db.filePath()).dir().filePath(copies.first());
        QCOMPARE(Backup::checkDatabaseFile(copy), QString());
        {
            const Database kept = Database::open(u"Provider=SQLite;Data Source="_s + copy, {}, u"kept"_s);
            QCOMPARE(Upgrade::storedVersion(kept), 1);
            QCOMPARE(rowsOfVersion1(kept), rowsBefore);
        }
        Database::remove(u"kept"_s);
    }

    // The next start finds nothing to do and asks nothing.
    const Unchanged upgraded = Unchanged::of(db);
    ScriptedPrompt second;
    QVERIFY2(upgradeSharedDatabase(db, settingsOf(t), t.baseDir(), second),
             qPrintable(second.shown.join(u'\n')));
    QVERIFY(second.shown.isEmpty());
    compareUnchanged(db, upgraded);
    if (kind == u"sqlite"_s)
        QCOMPARE(copiesBeside(db.filePath()).size(), 1);
}

void TestUpgrade::aFailingStepLeavesTheDatabaseAsItWas()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    makeVersion1(t.db());
    addVenueRows(t.db());
    const Unchanged before = Unchanged::of(t.db());

    // The program's step with one more change at its end that the database refuses, after every
    // table, column and index was made.
    QList<Upgrade::Step> steps = Upgrade::steps();
    steps.last().changes.append(Upgrade::Change::fill(u"会员管理"_s, u"没有的字段"_s, SqlValue::integer(1)));
    QString message, details;
    try {
        Upgrade::run(t.connectionString(), t.baseDir(), at(2024, 5, 6, 7), steps);
        QFAIL("the failing step was not reported");
    } catch (const Upgrade::Failed &e) {
        message = e.text();
        details = e.details();
    }
    QVERIFY2(message.startsWith(u"数据库升级失败，数据库没有改动。"_s), qPrintable(message));
    // The failed statement and the driver's words go behind the details button.
    QVERIFY2(!message.contains(u"没有的字段"_s), qPrintable(message));
    QVERIFY2(details.contains(u"没有的字段"_s), qPrintable(details));
    compareUnchanged(t.db(), before);
    QCOMPARE(Upgrade::storedVersion(t.db()), 1);
    if (kind == u"sqlite"_s) {
        const QString copy = t.db().filePath() + u".before-upgrade-1-20240506-073015"_s;
        QVERIFY2(message.contains(QDir::toNativeSeparators(copy)), qPrintable(message));
        QCOMPARE(Backup::checkDatabaseFile(copy), QString());
    }
}

void TestUpgrade::aStartThatCannotGoOnChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("version"); // the database's
    QTest::addColumn<bool>("answer"); // to the question, when it is asked
    QTest::addColumn<QString>("shown");
    for (const QString &kind : TestDatabase::availableKinds()) {
        const DbKind k = kind == u"sqlite"_s ? DbKind::Sqlite : DbKind::PostgreSql;
        QTest::addRow("%s, upgrade declined", qPrintable(kind)) << kind << 1 << false << Upgrade::question(k);
        const int program = Upgrade::programVersion();
        QTest::addRow("%s, newer database", qPrintable(kind))
            << kind << program + 1 << true << Upgrade::tooNewMessage(program + 1, program);
    }
}

void TestUpgrade::aStartThatCannotGoOnChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, version);
    QFETCH(bool, answer);
    QFETCH(QString, shown);
    TestDatabase t(kind);
    if (version == 1)
        makeVersion1(t.db());
    else
        t.db().execute(Statement(u"update 数据库版本 set 版本 = "_s).value(SqlValue::integer(version)));
    addVenueRows(t.db());
    const Unchanged before = Unchanged::of(t.db());

    ScriptedPrompt prompt;
    prompt.confirmAnswers = {answer};
    {
        const Database shared = t.openAnother(u"shared"_s);
        QVERIFY(!upgradeSharedDatabase(shared, settingsOf(t), t.baseDir(), prompt));
    }
    QCOMPARE(prompt.shown, QStringList{shown});
    QVERIFY(!QSqlDatabase::contains(u"shared"_s)); // the run ends with the connection closed
    compareUnchanged(t.db(), before);
    if (kind == u"sqlite"_s)
        QVERIFY(copiesBeside(t.db().filePath()).isEmpty());
    if (version > Upgrade::programVersion()) // an upgrade started anyway (another counter's, say) refuses it as well
        QVERIFY_THROWS_EXCEPTION(Upgrade::Failed,
                                 Upgrade::run(t.connectionString(), t.baseDir(), at(2024, 1, 1)));
    compareUnchanged(t.db(), before);
}

void TestUpgrade::twoCountersStartingAtOnceUpgradeOnce()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    makeVersion1(t.db());
    addVenueRows(t.db());
    const QStringList rowsBefore = rowsOfVersion1(t.db());

    struct Counter
    {
        Upgrade::Result result;
        QString failure;
    };
    Counter first, second;
    auto counter = [&t](Counter &c, QDateTime now) {
        return QThread::create([&t, &c, now] {
            try {
                c.result = Upgrade::run(t.connectionString(), t.baseDir(), now);
            } catch (const Upgrade::Failed &e) {
                c.failure = e.text();
            }
        });
    };
    std::unique_ptr<QThread> a(counter(first, at(2024, 3, 1, 9)));
    std::unique_ptr<QThread> b(counter(second, at(2024, 3, 1, 10)));
    bool met = false;
    {
        // A third counter holds what an upgrade waits for while both start, so that they meet.
        const Database holder = t.openAnother(u"holder"_s);
        Transaction hold(holder);
        if (const QString lock = holder.dialect().upgradeLock(); !lock.isEmpty())
            run(holder, lock);
        a->start();
        b->start();
        QThread::msleep(500);
        met = !a->isFinished() && !b->isFinished();
        hold.commit();
    }
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    QVERIFY(met); // both waited for the holder
    // Statements this connection prepared before the tables changed are prepared again, as the
    // start-up does for the shared connection after an upgrade.
    StatementCache::forget(t.db().connectionName());
    QCOMPARE(first.failure, QString());
    QCOMPARE(second.failure, QString());
    // One of them upgraded from 1, the other found the program's version once it held the database.
    QCOMPARE(int(first.result.changed()) + int(second.result.changed()), 1);
    const Upgrade::Result &did = first.result.changed() ? first.result : second.result;
    const Upgrade::Result &found = first.result.changed() ? second.result : first.result;
    QCOMPARE(did.from, 1);
    QCOMPARE(found.from, Upgrade::programVersion());
    QCOMPARE(found.copy, QString());
    QCOMPARE(Upgrade::storedVersion(t.db()), Upgrade::programVersion());
    QCOMPARE(t.db().scalar(Statement(u"select count(*) from 数据库版本"_s)).toInt(), 1);
    QCOMPARE(rowsOfVersion1(t.db()), rowsBefore);
}

void TestUpgrade::definitionsRenderPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("money");      // a column of money with the default 1
    QTest::addColumn<QString>("permission"); // a permission: never empty, off
    QTest::addColumn<QString>("reordered");  // ix_t06_5, which keeps rows in the order added
    QTest::addColumn<QString>("tags");       // 手牌管理: a row number and a key
    const QString tail = u"  所属包厢 %1,\n  手牌状态 %1,\n  所在位置 %1,\n  包厢性质 %1\n)"_s;
    QTest::newRow("sqlite") << int(DbKind::Sqlite)
                            << u"ALTER TABLE sysinfo ADD COLUMN 抹零限额 INTEGER DEFAULT 10000"_s
                            << u"ALTER TABLE 管理员 ADD COLUMN 免单 INTEGER NOT NULL DEFAULT 0"_s
                            << u"CREATE INDEX IF NOT EXISTS ix_t06_5 ON 结帐明细 (消费项目)"_s
                            << u"CREATE TABLE 手牌管理 (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                               "  手牌号码 TEXT NOT NULL UNIQUE,\n"_s + tail.arg(u"TEXT"_s);
    QTest::newRow("postgresql")
        << int(DbKind::PostgreSql) << u"ALTER TABLE sysinfo ADD COLUMN 抹零限额 numeric(19,4) DEFAULT 1.0000"_s
        << u"ALTER TABLE 管理员 ADD COLUMN 免单 boolean NOT NULL DEFAULT false"_s
        << u"CREATE INDEX IF NOT EXISTS ix_t06_5 ON 结帐明细 (消费项目, id)"_s
        << u"CREATE TABLE 手牌管理 (\n  id serial PRIMARY KEY,\n  手牌号码 text NOT NULL UNIQUE,\n"_s +
               tail.arg(u"text"_s);
    QTest::newRow("sqlserver")
        << int(DbKind::SqlServer) << u"ALTER TABLE sysinfo ADD 抹零限额 money DEFAULT 1.0000"_s
        << u"ALTER TABLE 管理员 ADD 免单 bit NOT NULL DEFAULT 0"_s
        << u"IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ix_t06_5' AND object_id = "
           "OBJECT_ID(N'结帐明细')) CREATE INDEX ix_t06_5 ON 结帐明细 (消费项目, id)"_s
        << u"CREATE TABLE 手牌管理 (\n  id int IDENTITY(1,1) PRIMARY KEY,\n"
           "  手牌号码 nvarchar(50) COLLATE Chinese_PRC_BIN2 NOT NULL UNIQUE,\n"_s +
               tail.arg(u"nvarchar(255)"_s);
}

void TestUpgrade::definitionsRenderPerKind()
{
    // SQL Server is not started by the tests; what it would be sent is held to this. The other
    // two kinds are held to what their databases report back (definitions()).
    QFETCH(int, kind);
    QFETCH(QString, money);
    QFETCH(QString, permission);
    QFETCH(QString, reordered);
    QFETCH(QString, tags);
    const Dialect d{DbKind(kind)};
    QCOMPARE(d.addColumn(u"sysinfo"_s, *Schema::column(u"sysinfo"_s, u"抹零限额"_s)), money);
    QCOMPARE(d.addColumn(u"管理员"_s, *Schema::column(u"管理员"_s, u"免单"_s)), permission);
    const auto ix = std::find_if(Schema::indexes().cbegin(), Schema::indexes().cend(),
                                 [](const IndexDef &i) { return i.name == u"ix_t06_5"_s; });
    QCOMPARE(d.createIndexIfMissing(*ix), reordered);
    QCOMPARE(d.createTable(*Schema::table(u"手牌管理"_s)), tags);
}

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"

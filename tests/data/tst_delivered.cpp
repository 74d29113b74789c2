// The delivered database: every table and column the program uses, the starting rows,
// and creation that refuses to touch a database that already has the tables.
#include "data/DeliveredDatabase.h"
#include "data/Upgrade.h"
#include "db/PasswordHash.h"
#include "db/Schema.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlField>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Hashes the whole file with SHA-256, so two equal hashes mean no byte changed. A file that cannot
// be opened hashes to an empty array, so two missing files would also compare equal; callers check
// that the file exists before comparing.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Counts the rows of one table as a 64-bit number. The name goes through quoteIdentifier before it
// is joined into the statement, because table names such as 单据号 are used both as table and as
// column names in these tests.
qint64 count(const Database &db, const QString &table)
{
    return db.scalar(Statement(u"select count(*) from "_s + quoteIdentifier(table))).toLongLong();
}

} // namespace

// Each slot with a matching _data slot runs once per row that TestDatabase::addKindRows adds, and
// QFETCH(QString, kind) picks the database kind for that run. The two createAt slots have no rows
// and work only on SQLite files in a temporary folder.
class TestDelivered : public QObject
{
    Q_OBJECT
private slots:
    void everyTableHasExactlyItsColumns_data() { TestDatabase::addKindRows(); }
    void everyTableHasExactlyItsColumns();
    void deliveredRows_data() { TestDatabase::addKindRows(); }
    void deliveredRows();
    void anEarlierVersionsDatabaseGetsTheProgramsTables_data() { TestDatabase::addKindRows(); }
    void anEarlierVersionsDatabaseGetsTheProgramsTables();
    void creationRefusesADatabaseWithTheTables_data() { TestDatabase::addKindRows(); }
    void creationRefusesADatabaseWithTheTables();
    void createAtMakesANewFileAndRefusesAnExistingOne();
    void createAtLeavesNoFileWhenItFails();
    void aRowLeftOutReadsTheDeclaredDefaults_data() { TestDatabase::addKindRows(); }
    void aRowLeftOutReadsTheDeclaredDefaults();
};

// The columns the driver reports for each stored table must equal the declared columns in the same
// order, compared in lower case so drivers that fold case differently still match. An extra,
// missing or reordered column fails the comparison for that table.
void TestDelivered::everyTableHasExactlyItsColumns()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    // The declaration must hold exactly 33 tables, so adding or dropping a table in Schema also
    // means changing this number.
    QCOMPARE(Schema::tables().size(), 33);
    for (const TableDef &table : Schema::tables()) {
        const QSqlRecord rec = t.db().handle().record(table.name);
        QStringList stored, known;
        for (int i = 0; i < rec.count(); ++i)
            stored << rec.fieldName(i).toLower();
        for (const ColumnDef &c : table.columns)
            known << c.name.toLower();
        QCOMPARE(stored, known);
    }
}

// Checks the starting rows of a new database: one bill counter row at 0, one sysinfo row, at least
// two billing settings and two item types, the four history and member tables empty, one version
// row, and one operator.
void TestDelivered::deliveredRows()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    QCOMPARE(count(db, u"单据号"_s), 1);
    QCOMPARE(db.scalar(Statement(u"select 单据号 from 单据号"_s)).toLongLong(), 0);
    QCOMPARE(count(db, u"sysinfo"_s), 1);
    QVERIFY(count(db, u"计费设置"_s) >= 2);
    QVERIFY(count(db, u"商品项目类型"_s) >= 2);
    for (const QString &empty : {u"手牌管理"_s, u"结帐管理"_s, u"会员管理"_s, u"启动记录"_s})
        QCOMPARE(count(db, empty), 0);
    // The program's version, and the delivered row's limit of wiped-off change (money: 10000 on SQLite).
    QCOMPARE(count(db, u"数据库版本"_s), 1);
    // A freshly created database must already carry the program's own version, so opening it right
    // after creation finds nothing to upgrade.
    QCOMPARE(Upgrade::storedVersion(db), Upgrade::programVersion());
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 抹零限额 from sysinfo"_s))), Money::fromUnits(1));

    QCOMPARE(count(db, u"管理员"_s), 1);
    Cursor op = db.query(Statement(u"select * from 管理员"_s));
    QVERIFY(op.next());
    QCOMPARE(op.text(u"用户名"_s), u"超级管理员"_s);
    // Every Boolean column of 管理员 is counted as one permission. Each must be true for the
    // delivered operator, and their number must equal PermissionCount, so a Boolean column added
    // to the table without changing PermissionCount fails here.
    int permissions = 0;
    for (const ColumnDef &c : Schema::table(u"管理员"_s)->columns) {
        if (c.kind == ColumnKind::Boolean) {
            QVERIFY2(op.boolean(c.name), qPrintable(c.name));
            ++permissions;
        }
    }
    QCOMPARE(permissions, PermissionCount);
    // The default password is one character long. The stored text must differ from it, so it is
    // not kept as given, yet PasswordHash::verify must accept it against the stored value.
    const QString stored = op.text(u"密码"_s);
    QCOMPARE(DeliveredDatabase::defaultOperatorPassword().size(), 1);
    QVERIFY(stored != DeliveredDatabase::defaultOperatorPassword());
    QVERIFY(PasswordHash::verify(DeliveredDatabase::defaultOperatorPassword(), stored));
}

// The shop name is changed before the refused creation, so afterwards the test can see that the
// existing row was kept, not deleted and written again with delivered values. The error text must
// contain 已经有.
void TestDelivered::creationRefusesADatabaseWithTheTables()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    db.execute(Statement(u"update sysinfo set name="_s).text(u"老店"_s));
    try {
        DeliveredDatabase::create(db);
        QFAIL("a second creation was accepted");
    } catch (const DbError &e) {
        QVERIFY(e.text().contains(u"已经有"_s));
    }
    // Still one operator and one counter row: the refused creation neither added a second set of
    // starting rows nor emptied the tables.
    QCOMPARE(count(db, u"管理员"_s), 1);
    QCOMPARE(count(db, u"单据号"_s), 1);
    QCOMPARE(db.scalar(Statement(u"select name from sysinfo"_s)).toString(), u"老店"_s);
}

// A bare file name is created under the given folder. The second call names the now-existing file
// by its full path and must throw DbError; the unchanged hash shows the refusal wrote nothing into
// it.
void TestDelivered::createAtMakesANewFileAndRefusesAnExistingOne()
{
    QTemporaryDir dir;
    DeliveredDatabase::createAt(u"data.mdb"_s, dir.path());
    const QString path = dir.filePath(u"data.mdb"_s);
    QVERIFY(QFile::exists(path));
    const QByteArray before = fileHash(path);
    QVERIFY_THROWS_EXCEPTION(DbError, DeliveredDatabase::createAt(path, dir.path()));
    QCOMPARE(fileHash(path), before);

    // Reopening through a connection string with the folder as base shows the new file is a whole
    // delivered database, with its operator row.
    const Database db = Database::open(u"Provider=SQLite;Data Source=data.mdb"_s, dir.path(), u"check"_s);
    QCOMPARE(count(db, u"管理员"_s), 1);
    Database::remove(u"check"_s);
}

// A folder that does not exist makes createAt throw and leaves no file behind. A PostgreSQL
// connection string whose server cannot be reached must also end in DbError.
void TestDelivered::createAtLeavesNoFileWhenItFails()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(DbError, DeliveredDatabase::createAt(u"missing/data.mdb"_s, dir.path()));
    QVERIFY(!QFile::exists(dir.filePath(u"missing/data.mdb"_s)));
    QVERIFY_THROWS_EXCEPTION(
        DbError, DeliveredDatabase::createAt(u"Provider=PostgreSQL;Data Source=/nonexistent;Initial Catalog=x"_s,
                                             dir.path()));
}

// For every table, in declaration order: empty it, insert one row that names only the key column
// (value 'A01'), or use default values when no column is a key, then read that single row back.
void TestDelivered::aRowLeftOutReadsTheDeclaredDefaults()
{
    // What the database made from the declaration does with a row whose columns an insert leaves
    // out: each column reads its declared default, in the column's own kind, or NULL; and a tag's
    // number may be neither empty nor taken twice.
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    for (const TableDef &table : Schema::tables()) {
        const QString name = quoteIdentifier(table.name);
        db.execute(Statement(u"delete from "_s + name));
        // Only the first column marked as key is filled in; any other column gets what the
        // database declares.
        const auto key = std::find_if(table.columns.cbegin(), table.columns.cend(),
                                      [](const ColumnDef &c) { return c.key; });
        const bool keyed = key != table.columns.cend();
        db.execute(keyed ? Statement(u"insert into "_s + name + u" ("_s + key->name + u") values ('A01')"_s)
                         : Statement(u"insert into "_s + name + u" default values"_s));
        Cursor row = db.query(Statement(u"select * from "_s + name));
        QVERIFY(row.next());
        for (const ColumnDef &c : table.columns) {
            const QString where = table.name + u'.' + c.name;
            const QVariant stored = row.raw(c.name);
            const SqlValue &declared = c.defaultValue;
            // Row numbers are generated and the key was given in the insert, so for them only
            // non-NULL is checked, not a declared default.
            if (c.kind == ColumnKind::RowNumber || c.key) {
                QVERIFY2(!stored.isNull(), qPrintable(where));
                continue;
            }
            // NULL-ness must match the declaration before the value is compared by kind. Money and
            // booleans are read back through db.moneyFrom and db.booleanFrom, because each kind of
            // database stores them in its own form.
            QCOMPARE_EQ(stored.isNull(), declared.isNull());
            switch (declared.kind()) {
            case SqlValue::Kind::Null:
                break;
            case SqlValue::Kind::Money:
                QCOMPARE_EQ(db.moneyFrom(stored), declared.moneyValue());
                break;
            case SqlValue::Kind::Integer:
                QCOMPARE_EQ(stored.toLongLong(), declared.integerValue());
                break;
            case SqlValue::Kind::Real:
                QCOMPARE_EQ(stored.toDouble(), declared.realValue());
                break;
            case SqlValue::Kind::Boolean:
                QCOMPARE_EQ(db.booleanFrom(stored), declared.booleanValue());
                break;
            case SqlValue::Kind::Text:
                QCOMPARE_EQ(stored.toString(), declared.textValue());
                break;
            // Any other kind of declared default fails by name, so a new kind of default needs its
            // own case here before its columns can pass.
            default:
                QFAIL(qPrintable(u"a default this test does not read: "_s + where));
            }
        }
        // Exactly one row, because the table was emptied before the insert.
        QVERIFY(!row.next());
        // On the tag table, a second 'A01' and a row without a tag number must both be refused by
        // the database itself, not by program code.
        if (table.name == u"手牌管理"_s) {
            for (const char *again : {"insert into 手牌管理 (手牌号码) values ('A01')",
                                      "insert into 手牌管理 (所属包厢) values ('大厅')"})
                QVERIFY_THROWS_EXCEPTION(DbError, db.execute(Statement(QString::fromUtf8(again))));
            // Tag numbers differing only in case are two tags on every kind.
            db.execute(Statement(u"insert into 手牌管理 (手牌号码) values ('a01')"_s));
        }
    }
    // sysinfo was emptied and refilled from its column defaults, and its wipe-off limit again
    // reads one unit, the same value as the delivered row.
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 抹零限额 from sysinfo"_s))), Money::fromUnits(1));
}

// Expands to a main that runs TestDelivered without a GUI application. The slot defined below it
// is declared in the class, so it still runs.
QTEST_GUILESS_MAIN(TestDelivered)
// A venue's database made before the program kept its own tables opens and gets them; a
// database that lacks the system's tables is not made one by this.
void TestDelivered::anEarlierVersionsDatabaseGetsTheProgramsTables()
{
    // Dropping 密码错误 leaves exactly that one table missing. addProgramTables must add it back.
    QFETCH(QString, kind);
    TestDatabase t(kind);
    t.db().executeScript(u"drop table 密码错误"_s);
    QCOMPARE(DeliveredDatabase::missingTables(t.db()), QStringList({u"密码错误"_s}));
    DeliveredDatabase::addProgramTables(t.db());
    QVERIFY(DeliveredDatabase::missingTables(t.db()).isEmpty());
    // A row written into the new table must survive a second call of addProgramTables. This shows
    // that the call only creates absent tables and does not recreate existing ones.
    t.db().execute(Statement::insert(u"密码错误"_s, {{u"类别"_s, SqlValue::text(u"会员"_s)},
                                                   {u"名称"_s, SqlValue::text(u"8001"_s)},
                                                   {u"时间"_s, SqlValue::dateTime(QDateTime::currentDateTime())}}));
    DeliveredDatabase::addProgramTables(t.db()); // nothing to do a second time
    QCOMPARE(t.db().scalar(Statement(u"select count(*) from 密码错误"_s)).toInt(), 1);

    // On an empty database, addProgramTables must not create the system's tables. missingTables
    // afterwards lists as many tables as Schema::tablesOf(1) holds.
    TestDatabase empty(kind, TestDatabase::Content::Empty);
    DeliveredDatabase::addProgramTables(empty.db());
    QCOMPARE(DeliveredDatabase::missingTables(empty.db()).size(), Schema::tablesOf(1).size());
}

#include "tst_delivered.moc"

#include "Upgrade.h"

#include "data/Backup.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "billing/Payments.h"
#include "queries/Summaries.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace Upgrade {

namespace {

const QString VersionTable = u"数据库版本"_s;

QList<Step> buildSteps()
{
    Step toVersion2{2, {}};
    toVersion2.changes = {
        Change::addTable(u"数据库版本"_s),
        // Databases of the first release made before the program limited password guesses.
        Change::addTable(u"密码错误"_s),
        Change::addColumn(u"会员类型"_s, u"透支额度"_s),
        Change::addColumn(u"sysinfo"_s, u"抹零限额"_s),
        // SQL Server leaves the rows already there NULL where the others give them the default.
        Change::fill(u"sysinfo"_s, u"抹零限额"_s, SqlValue::money(Money::fromUnits(1))),
    };
    // A database of version 1 was made by whichever build of the first release the venue had;
    // indexes were added in the course of it (ix_t05_6, ix_t06_5 to ix_t06_8, ix_t12_3, ix_t12_4,
    // ix_t14_3, ix_t14_4, ix_t18_1). Every index of the schema is made where it is missing, so that
    // every upgraded database has them all; one that is there is left as it is.
    for (const IndexDef &index : Schema::indexes()) {
        if (index.since <= 2)
            toVersion2.changes.append(Change::addIndex(index.name));
    }
    // Two indexes of early builds that ix_t05_6 and ix_t06_8 replaced, each a copy of the start of
    // its successor: they only slowed every checkout down.
    toVersion2.changes.append(Change::dropIndex(u"结帐管理"_s, u"ix_t05_1"_s));
    toVersion2.changes.append(Change::dropIndex(u"结帐明细"_s, u"ix_t06_1"_s));

    // How guests pay: the methods as data, a row per payment of a settled bill, every move of a
    // deposit. And the reports' all-time figures, kept at checkout from now on, built once from
    // the history.
    Step toVersion3{3, {}};
    toVersion3.changes = {Change::addTable(u"支付方式"_s),      Change::addTable(u"结帐支付"_s),
                          Change::addTable(u"押金记录"_s),      Change::addColumn(u"手牌开单"_s, u"押金方式"_s),
                          Change::addTable(Summaries::Items), Change::addTable(Summaries::Commissions)};
    for (const IndexDef &index : Schema::indexes()) {
        if (index.since == 3)
            toVersion3.changes.append(Change::addIndex(index.name));
    }
    toVersion3.changes.append(Change::rebuild(Summaries::Items));
    toVersion3.changes.append(Change::rebuild(Summaries::Commissions));
    const struct
    {
        QString name;
        QString kind;
    } methods[] = {
        {u"现金"_s, u"现金"_s},     {u"会员卡"_s, u"会员卡"_s}, {u"银行卡"_s, u"外部"_s}, {u"微信"_s, u"外部"_s},
        {u"支付宝"_s, u"外部"_s},   {u"团购券"_s, u"券"_s},     {u"挂账"_s, u"挂账"_s},
    };
    int order = 0;
    for (const auto &m : methods) {
        toVersion3.changes.append(Change::addRow(u"支付方式"_s, {{u"名称"_s, SqlValue::text(m.name)},
                                                                   {u"类别"_s, SqlValue::text(m.kind)},
                                                                   {u"启用"_s, SqlValue::boolean(true)},
                                                                   {u"排序"_s, SqlValue::integer(++order)}}));
    }

    // The reports' figures per calendar month, so that a long period adds months instead of
    // every row of it; built once from the history, kept at checkout from now on.
    Step toVersion4{4, {}};
    for (const QString &table : Summaries::monthly())
        toVersion4.changes.append(Change::addTable(table));
    for (const IndexDef &index : Schema::indexes()) {
        if (index.since == 4)
            toVersion4.changes.append(Change::addIndex(index.name));
    }
    for (const QString &table : Summaries::monthly())
        toVersion4.changes.append(Change::rebuild(table));

    // Company accounts: the units and their ledger. And the bills settled before payments were
    // recorded get the one payment each was, so that takings per method cover the whole history.
    Step toVersion5{5, {Change::addTable(u"挂账单位"_s), Change::addTable(u"挂账记录"_s)}};
    for (const IndexDef &index : Schema::indexes()) {
        if (index.since == 5)
            toVersion5.changes.append(Change::addIndex(index.name));
    }
    toVersion5.changes.append(Change::backfill(u"结帐支付"_s));

    // Moving guests and lines between tags and bills is a cashier's work: whoever may settle may
    // move, until the venue says otherwise.
    const Step toVersion6{6, {Change::addColumn(u"管理员"_s, u"换牌并单"_s),
                              Change::copy(u"管理员"_s, u"换牌并单"_s, u"收银结算"_s)}};

    // Cash the owner can account for: the operation log, the counters' shifts and the shift each
    // record of money was written in; reading the log is the administrators' until the venue
    // grants it to others.
    Step toVersion7{7, {Change::addTable(u"操作日志"_s), Change::addTable(u"班次"_s)}};
    for (const QString &table : {u"结帐管理"_s, u"结帐支付"_s, u"押金记录"_s, u"会员充值"_s, u"挂账记录"_s})
        toVersion7.changes.append(Change::addColumn(table, u"班次"_s));
    toVersion7.changes.append(Change::addColumn(u"管理员"_s, u"查看日志"_s));
    toVersion7.changes.append(Change::addColumn(u"sysinfo"_s, u"撤单授权"_s));
    toVersion7.changes.append(Change::addColumn(u"sysinfo"_s, u"删单授权分钟"_s));
    toVersion7.changes.append(Change::fill(u"sysinfo"_s, u"删单授权分钟"_s, SqlValue::integer(10)));
    toVersion7.changes.append(Change::copy(u"管理员"_s, u"查看日志"_s, u"管理员设置"_s));
    for (const IndexDef &index : Schema::indexes()) {
        if (index.since == 7)
            toVersion7.changes.append(Change::addIndex(index.name));
    }

    // Charging by the clock: the billing schemes gain their rules, and their time slots a table.
    Step toVersion8{8, {}};
    for (const QString &column : {u"类别"_s, u"起步时长"_s, u"起步价格"_s, u"计费单位"_s, u"单位价格"_s, u"进位分钟"_s,
                                  u"封顶金额"_s, u"过夜时间"_s, u"过夜费"_s})
        toVersion8.changes.append(Change::addColumn(u"计费设置"_s, column));
    toVersion8.changes.append(Change::fill(u"计费设置"_s, u"类别"_s, SqlValue::text(u"按次"_s)));
    toVersion8.changes.append(Change::addTable(u"计费时段"_s));
    return {toVersion2, toVersion3, toVersion4, toVersion5, toVersion6, toVersion7, toVersion8};
}

bool hasTable(const Database &db, const QString &table)
{
    const QStringList present = db.tableNames();
    return std::any_of(present.cbegin(), present.cend(), [&table](const QString &name) {
        return name.compare(table, Qt::CaseInsensitive) == 0;
    });
}

bool hasColumn(const Database &db, const QString &table, const QString &column)
{
    const QSqlRecord record = db.handle().record(table);
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void runSql(const Database &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        db.fail(u"升级步骤执行失败"_s, q.lastError().text(), sql);
}

const ColumnDef &schemaColumn(const QString &table, const QString &column)
{
    const ColumnDef *c = Schema::column(table, column);
    if (!c)
        throw DbError(u"数据库升级失败"_s, u"本程序不认识字段 "_s + table + u'.' + column);
    return *c;
}

QString failedMessage(const QString &copy, const QString &why)
{
    QString text = u"数据库升级失败，数据库没有改动。"_s;
    if (!copy.isEmpty())
        text += u"\n升级前的备份: "_s + QDir::toNativeSeparators(copy);
    return text + u'\n' + why;
}

// On a database the transaction holds, from the version found there to the target.
Result upgradeHeld(const Database &db, int target, const QDateTime &now, const QList<Step> &steps)
{
    Result result;
    Transaction tx(db);
    // SQLite's transaction already holds the whole file; on a server every counter's upgrade
    // takes the same lock, and the version is read only once it is held.
    if (const QString lock = db.dialect().upgradeLock(); !lock.isEmpty())
        runSql(db, lock);
    result.from = storedVersion(db);
    result.to = result.from;
    if (result.from > target)
        throw Failed(tooNewMessage(result.from, target));
    if (result.from == target)
        return result; // another counter did it meanwhile
    if (db.kind() == DbKind::Sqlite) {
        // Taken while the transaction keeps other writers out, so the copy is the database the
        // steps start from.
        result.copy = copyName(db.filePath(), result.from, now);
        try {
            Backup::backUpFile(db.filePath(), result.copy);
        } catch (const Backup::Failed &e) {
            throw Failed(u"升级前无法备份数据库，没有升级，数据库没有改动。\n"_s + e.text());
        }
    }
    try {
        for (const Step &step : steps) {
            if (step.version <= result.from)
                continue;
            for (const Change &change : step.changes) {
                for (const QString &sql : statementsFor(db, change))
                    runSql(db, sql);
            }
        }
        writeVersion(db, target, now);
        tx.commit();
    } catch (const DbError &e) {
        throw Failed(failedMessage(result.copy, e.message()), e.details());
    }
    result.to = target;
    return result;
}

} // namespace

Change Change::addTable(const QString &table)
{
    return Change{Kind::AddTable, table, {}, {}, {}, {}};
}

Change Change::addColumn(const QString &table, const QString &column)
{
    return Change{Kind::AddColumn, table, column, {}, {}, {}};
}

Change Change::rebuild(const QString &table)
{
    return Change{Kind::Rebuild, table, {}, {}, {}, {}};
}

Change Change::backfill(const QString &table)
{
    return Change{Kind::Backfill, table, {}, {}, {}, {}};
}

Change Change::dropIndex(const QString &table, const QString &name)
{
    return Change{Kind::DropIndex, table, {}, {}, name, {}};
}

Change Change::addIndex(const QString &name)
{
    return Change{Kind::AddIndex, {}, {}, {}, name, {}};
}

Change Change::fill(const QString &table, const QString &column, const SqlValue &value)
{
    return Change{Kind::Fill, table, column, value, {}, {}};
}

Change Change::copy(const QString &table, const QString &column, const QString &from)
{
    return Change{Kind::Copy, table, column, {}, from, {}};
}

Change Change::addRow(const QString &table, const ColumnValues &row)
{
    return Change{Kind::AddRow, table, {}, {}, {}, row};
}

QList<Change> deliveredRows()
{
    QList<Change> rows;
    for (const Step &step : steps()) {
        for (const Change &change : step.changes) {
            if (change.kind == Change::Kind::AddRow)
                rows.append(change);
        }
    }
    return rows;
}

const QList<Step> &steps()
{
    static const QList<Step> all = buildSteps();
    return all;
}

int programVersion()
{
    return steps().last().version;
}

int storedVersion(const Database &db)
{
    if (!hasTable(db, VersionTable))
        return 1;
    const QVariant v = db.scalar(Statement(u"select max(版本) from 数据库版本"_s));
    return v.isNull() ? 1 : v.toInt();
}

void writeVersion(const Database &db, int version, const QDateTime &when)
{
    db.execute(Statement(u"delete from 数据库版本"_s));
    db.execute(Statement::insert(
        VersionTable, {{u"版本"_s, SqlValue::integer(version)}, {u"升级时间"_s, SqlValue::dateTime(when)}}));
}

QStringList statementsFor(const Database &db, const Change &change)
{
    const Dialect d = db.dialect();
    switch (change.kind) {
    case Change::Kind::AddTable: {
        const TableDef *table = Schema::table(change.table);
        if (!table)
            throw DbError(u"数据库升级失败"_s, u"本程序不认识数据表 "_s + change.table);
        if (hasTable(db, table->name))
            return {};
        return {d.createTable(*table)};
    }
    case Change::Kind::AddColumn: {
        const ColumnDef &column = schemaColumn(change.table, change.column);
        if (hasColumn(db, change.table, column.name))
            return {};
        return {d.addColumn(change.table, column)};
    }
    case Change::Kind::AddIndex: {
        const QList<IndexDef> &all = Schema::indexes();
        const auto it = std::find_if(all.cbegin(), all.cend(),
                                     [&change](const IndexDef &ix) { return ix.name == change.index; });
        if (it == all.cend())
            throw DbError(u"数据库升级失败"_s, u"本程序不认识索引 "_s + change.index);
        return {d.createIndexIfMissing(*it)};
    }
    case Change::Kind::Rebuild:
        return Summaries::rebuildStatements(d, change.table);
    case Change::Kind::DropIndex:
        return {d.dropIndexIfExists(change.table, change.index)};
    case Change::Kind::AddRow: {
        const TableDef *table = Schema::table(change.table);
        if (!table)
            throw DbError(u"数据库升级失败"_s, u"本程序不认识数据表 "_s + change.table);
        QString key;
        for (const ColumnDef &c : table->columns) {
            if (c.key)
                key = c.name;
        }
        QStringList columns, values;
        QString keyValue;
        for (const auto &[name, value] : change.row) {
            schemaColumn(change.table, name);
            columns << quoteIdentifier(name);
            values << d.literal(value);
            if (name == key)
                keyValue = d.literal(value);
        }
        if (keyValue.isEmpty())
            throw DbError(u"数据库升级失败"_s, u"预置数据缺少关键字段: "_s + change.table);
        // The values' text is the program's own, rendered as literals: no operator typed it.
        return {u"INSERT INTO "_s + quoteIdentifier(table->name) + u" ("_s + columns.join(u", "_s) + u") SELECT "_s +
                values.join(u", "_s) + u" WHERE NOT EXISTS (SELECT 1 FROM "_s + quoteIdentifier(table->name) +
                u" WHERE "_s + quoteIdentifier(key) + u" = "_s + keyValue + u")"_s};
    }
    case Change::Kind::Backfill:
        return Payments::backfillStatements(d, change.table);
    case Change::Kind::Copy:
        schemaColumn(change.table, change.column);
        schemaColumn(change.table, change.index);
        return {u"UPDATE "_s + quoteIdentifier(change.table) + u" SET "_s + quoteIdentifier(change.column) + u" = "_s +
                quoteIdentifier(change.index)};
    case Change::Kind::Fill: {
        const QString column = quoteIdentifier(change.column);
        return {u"UPDATE "_s + quoteIdentifier(change.table) + u" SET "_s + column + u" = "_s +
                d.literal(change.value) + u" WHERE "_s + column + u" IS NULL"_s};
    }
    }
    return {};
}

QString copyName(const QString &databaseFile, int fromVersion, const QDateTime &now)
{
    return databaseFile + u".before-upgrade-%1-"_s.arg(fromVersion) + now.toString(u"yyyyMMdd-hhmmss"_s);
}

QString question(DbKind kind)
{
    if (kind == DbKind::Sqlite)
        return u"数据库需要升级到新版本，升级前会自动备份。是否继续？"_s;
    return u"数据库需要升级到新版本。是否继续？"_s;
}

QString tooNewMessage(int stored, int program)
{
    return u"数据库的版本(%1)比本程序的版本(%2)新，请使用新版本的程序。数据库没有改动。"_s.arg(stored).arg(
        program);
}

Failed::Failed(const QString &message, QString details) : Refusal(message), m_details(std::move(details)) {}

Result run(const QString &connectionString, const QString &baseDir, const QDateTime &now,
           const QList<Step> &steps)
{
    const int target = steps.isEmpty() ? 1 : steps.last().version;
    const QString name = u"vesk-upgrade-"_s + QUuid::createUuid().toString(QUuid::Id128);
    Result result;
    std::exception_ptr failure;
    try {
        const Database db = Database::open(connectionString, baseDir, name);
        result = upgradeHeld(db, target, now, steps);
    } catch (const DbError &e) {
        failure = std::make_exception_ptr(Failed(failedMessage({}, e.message()), e.details()));
    } catch (...) {
        failure = std::current_exception();
    }
    Database::remove(name); // only once no handle of it is left
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace Upgrade

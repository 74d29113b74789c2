/*
 * Creates the database a venue starts with, and checks what an existing one lacks. create runs, in
 * one transaction, the table and index statements rendered from Schema for the database's dialect,
 * the bundled delivered.sql (with SQL Server's keyword column bracketed), the delivered upgrade
 * rows, the default operator and the version record. missingTables, missingColumns and shortfall
 * compare a database against the tables of its own stored version, matching names without case.
 * createAt turns a path or connection string into a connection of its own name and removes a file
 * it created when creation fails.
 */
#include "DeliveredDatabase.h"

#include "data/Upgrade.h"
#include "db/PasswordHash.h"
#include "db/Schema.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A missing resource throws DbError, so a create that reads it fails inside its transaction.
QString resourceText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(u"缺少数据库定义: "_s + path);
    return QString::fromUtf8(f.readAll());
}

// Replaces every occurrence of the quoted word anywhere in the script text, not only where it
// names a column.
QString adaptForKind(QString script, DbKind kind)
{
    // The delivered rows are written once, for SQLite and PostgreSQL; SQL Server
    // wants its keyword column in brackets.
    if (kind == DbKind::SqlServer)
        script.replace(u"\"add\""_s, u"[add]"_s);
    return script;
}

// Every Boolean column of 管理员 in the schema is set true, so the delivered operator holds each flag
// the schema declares, including any added later. The password is stored hashed.
void insertDeliveredOperator(const Database &db)
{
    QList<std::pair<QString, SqlValue>> values{
        {u"用户名"_s, SqlValue::text(DeliveredDatabase::defaultOperatorName())},
        {u"密码"_s, SqlValue::text(PasswordHash::hash(DeliveredDatabase::defaultOperatorPassword()))},
    };
    for (const ColumnDef &c : Schema::table(u"管理员"_s)->columns) {
        if (c.kind == ColumnKind::Boolean)
            values.append({c.name, SqlValue::boolean(true)});
    }
    db.execute(Statement::insert(u"管理员"_s, values));
}

// The fixed name lets createAt remove exactly this connection once creation ends.
const QString CreateConnection = u"vesk-create-database"_s;

} // namespace

namespace DeliveredDatabase {

QString defaultOperatorPassword()
{
    return u"1"_s;
}

QString defaultOperatorName()
{
    return u"超级管理员"_s;
}

// Tables come from the program's current version; indexes come from the full index list,
// unfiltered by version.
QStringList schemaStatements(DbKind kind)
{
    const Dialect d(kind);
    QStringList statements;
    for (const TableDef &table : Schema::tablesOf(Upgrade::programVersion()))
        statements << d.createTable(table);
    for (const IndexDef &index : Schema::indexes())
        statements << d.createIndex(index);
    return statements;
}

QString schemaScript(DbKind kind)
{
    // Two statements "A" and "B" become "A;\n\nB;\n".
    return schemaStatements(kind).join(u";\n\n"_s) + u";\n"_s;
}

QByteArray deliveredIni()
{
    QFile f(u":/data/system.ini"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool holdsTables(const Database &db)
{
    const QStringList present = db.tableNames();
    // Checks against every table in Schema::tables(); one match in any case is enough.
    for (const TableDef &t : Schema::tables()) {
        for (const QString &name : present) {
            if (name.compare(t.name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

namespace {

// The tables and columns a database of its own version holds: a backup of an earlier version is
// whole without what the program added since, which its upgrade adds at the next start.
QList<TableDef> tablesOfItsVersion(const Database &db)
{
    int version = Upgrade::programVersion();
    try {
        // An unreadable version leaves programVersion in place, so every table of the current
        // version is required.
        version = Upgrade::storedVersion(db);
    } catch (const DbError &) { // a version that cannot be read holds the database to every table
    }
    return Schema::tablesOf(version);
}

// The first few names, and how many there are when that is not all of them.
QString someOf(const QStringList &names, qsizetype shown, const QString &unit)
{
    // With seven names and shown 5, gives the first five joined by ", " followed by " 等 7 个数据表".
    QString text = names.mid(0, shown).join(u", "_s);
    if (names.size() > shown)
        text += u" 等 %1 %2"_s.arg(names.size()).arg(unit);
    return text;
}

} // namespace

QStringList missingTables(const Database &db)
{
    const QStringList present = db.tableNames();
    QStringList missing;
    for (const TableDef &t : tablesOfItsVersion(db)) {
        const bool found = std::any_of(present.cbegin(), present.cend(), [&t](const QString &name) {
            return name.compare(t.name, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            missing.append(t.name);
    }
    return missing;
}

QList<TableDef> missingColumns(const Database &db)
{
    const QStringList present = db.tableNames();
    QList<TableDef> lacking;
    for (const TableDef &t : tablesOfItsVersion(db)) {
        const auto found = std::find_if(present.cbegin(), present.cend(), [&t](const QString &name) {
            return name.compare(t.name, Qt::CaseInsensitive) == 0;
        });
        if (found == present.cend())
            continue;
        // The record is read under the database's own spelling of the table name, found above.
        const QSqlRecord has = db.handle().record(*found);
        TableDef missing{t.name, {}};
        for (const ColumnDef &c : t.columns) {
            bool there = false;
            for (int i = 0; i < has.count() && !there; ++i)
                there = has.fieldName(i).compare(c.name, Qt::CaseInsensitive) == 0;
            if (!there)
                missing.columns.append(c);
        }
        if (!missing.columns.isEmpty())
            lacking.append(missing);
    }
    return lacking;
}


QString shortfall(const Database &db)
{
    // Long lists are cut: at most five tables per line and four columns per table.
    const qsizetype tablesShown = 5;
    const qsizetype columnsShown = 4;
    QStringList lines;
    if (const QStringList tables = missingTables(db); !tables.isEmpty())
        lines << u"缺少数据表: "_s + someOf(tables, tablesShown, u"个数据表"_s);
    QStringList lacking;
    for (const TableDef &t : missingColumns(db)) {
        QStringList columns;
        for (const ColumnDef &c : t.columns)
            columns << c.name;
        lacking << t.name + u"("_s + someOf(columns, columnsShown, u"列"_s) + u")"_s;
    }
    if (!lacking.isEmpty())
        lines << u"缺少列: "_s + someOf(lacking, tablesShown, u"个数据表"_s);
    return lines.join(u'\n');
}


void addProgramTables(const Database &db)
{
    // The tables the program keeps beyond the system's own; the schema scripts create them last.
    static const QStringList programTables = {u"密码错误"_s};
    const QStringList missing = missingTables(db);
    QStringList wanted;
    for (const QString &table : programTables) {
        if (missing.contains(table))
            wanted << table;
    }
    // Proceeds only when every missing table is a program table: missing {密码错误} creates it, but
    // missing {密码错误, another} is two against one and returns, as does an empty wanted list.
    if (wanted.isEmpty() || missing.size() > wanted.size())
        return;
    const Dialect d = db.dialect();
    Transaction tx(db);
    for (const QString &table : wanted) {
        db.executeScript(d.createTable(*Schema::table(table)));
        // Only the indexes declared for this table are created with it.
        for (const IndexDef &index : Schema::indexes()) {
            if (index.table == table)
                db.executeScript(d.createIndex(index));
        }
    }
    tx.commit();
}

void create(const Database &db)
{
    // The check comes first, so a database that already holds any of the tables is left untouched.
    if (holdsTables(db))
        throw DbError(u"目标数据库中已经有本系统的数据表,没有做任何改动."_s);
    {
        Transaction tx(db);
        db.executeScript(schemaScript(db.kind()));
        db.executeScript(adaptForKind(resourceText(u":/data/delivered.sql"_s), db.kind()));
        for (const Upgrade::Change &row : Upgrade::deliveredRows()) {
            for (const QString &sql : Upgrade::statementsFor(db, row))
                db.executeScript(sql + u";\n"_s);
        }
        insertDeliveredOperator(db);
        Upgrade::writeVersion(db, Upgrade::programVersion(), QDateTime::currentDateTime());
        tx.commit();
    }
    // ANALYZE runs after the commit, outside the transaction; SQL Server is skipped and the result
    // is not checked.
    if (db.kind() != DbKind::SqlServer) {
        QSqlQuery q(db.handle());
        q.exec(u"analyze"_s);
    }
}

void createAt(const QString &target, const QString &baseDir)
{
    // A target whose parse yields a kind is taken as a connection string; anything else is a
    // SQLite path resolved against baseDir.
    const bool isConnectionString = ConnectionString::parse(target).kind().has_value();
    QString connection = target;
    QString createdFile;
    if (!isConnectionString) {
        const QString path = QDir(baseDir).absoluteFilePath(target);
        // An empty file is created only when none exists; createdFile remembers it, so a failure
        // removes only a file this call made.
        if (!QFileInfo::exists(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                throw DbError(u"无法创建数据库文件: "_s + QDir::toNativeSeparators(path), f.errorString());
            f.close();
            createdFile = path;
        }
        connection = ConnectionString::compose({{u"Provider"_s, u"SQLite"_s}, {u"Data Source"_s, path}});
    }
    try {
        // The failure is held until db has been destroyed, because the connection can be removed
        // only once no handle to it remains; it is then rethrown to the outer catch, which deletes
        // the created file.
        std::exception_ptr failure;
        {
            const Database db = Database::open(connection, baseDir, CreateConnection);
            try {
                create(db);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        Database::remove(CreateConnection); // only once no handle of it is left
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        if (!createdFile.isEmpty())
            QFile::remove(createdFile);
        throw;
    }
}

} // namespace DeliveredDatabase

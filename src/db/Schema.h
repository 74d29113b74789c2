#pragma once
// What the program knows of its tables: every column and the kind of value it holds.
// The data layer reads money and date-time columns by it; search boxes check typed
// column names against it; the upgrade of an older database adds what it lacks from it.
//
// Versions: a database records the version of its tables in 数据库版本 (a database without that
// table is of version 1). Every table and column says the version it arrived in (`since`), so
// that a database of an earlier version is held only to what that version had.

#include <QList>
#include <QString>
#include <QStringList>

enum class ColumnKind { Text, Integer, Money, Factor, DateTime, Date, Boolean, RowNumber };

struct ColumnDef
{
    QString name;
    ColumnKind kind;
    int since = 1; // the database version that added the column
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    int since = 1; // the database version that added the table
};

// An index of the delivered tables. On the servers an index whose rows must come back in the
// order they were added ends with the table's row number; SQLite's indexes end with it anyway.
struct IndexDef
{
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;
    bool endsWithRowNumber = false;
};

namespace Schema {

// The twenty tables, in the order the delivered database creates them.
const QList<TableDef> &tables();
// The indexes, in the order the delivered database creates them.
const QList<IndexDef> &indexes();
// The tables a database of that version holds.
QList<TableDef> tablesOf(int version);
const TableDef *table(const QString &name);
// The column of the table with that name (ASCII letters compared without case), or null.
const ColumnDef *column(const QString &table, const QString &name);
bool isMoneyColumn(const QString &table, const QString &name);
// The table's row-number column ("id" or "ID"); empty for a table without one.
QString rowNumberColumn(const QString &table);

} // namespace Schema

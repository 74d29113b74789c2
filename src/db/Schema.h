#pragma once
// What the program knows of its tables, declared once: every column with the kind of value it
// holds and its default, the tables' unique keys, and the indexes. The dialect renders the tables
// and indexes for each database kind from it when a database is made or upgraded; the data layer
// reads money and date-time columns by it; search boxes check typed column names against it.
//
// Versions: a database records the version of its tables in 数据库版本 (a database without that
// table is of version 1). Every table and column says the version it arrived in (`since`), so
// that a database of an earlier version is held only to what that version had.

#include "db/SqlValue.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class ColumnKind { Text, Integer, Money, Factor, DateTime, Date, Boolean, RowNumber };

struct ColumnDef
{
    QString name;
    ColumnKind kind;
    int since = 1; // the database version that added the column
    // What a row gets when an insert leaves the column out; NULL for none. Unless a column says
    // otherwise, numbers and money start at nought, rates at one and permissions off.
    SqlValue defaultValue = {};
    // The column names its row: never empty, never the same in two rows (a tag's number).
    bool key = false;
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
    int since = 1; // the database version that added the index
};

namespace Schema {

// The tables, in the order the delivered database creates them.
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

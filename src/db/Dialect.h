#pragma once
// What differs between the database kinds in the statements the program writes: locking the
// rows a transaction reads, cutting a result into pages, where NULLs sort, learning the row
// number an insert gave, and the definitions an upgrade adds to a database. Rules and grids write
// their statements through it and never test the kind themselves.

#include "db/ConnectionString.h"
#include "db/Schema.h"
#include "db/SqlValue.h"
#include "db/Statement.h"

#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>
#include <optional>
#include <utility>

class Dialect
{
public:
    explicit Dialect(DbKind kind) : m_kind(kind) {}

    DbKind kind() const { return m_kind; }

    // A "select ... from" whose rows stay locked against other counters' writes until the
    // transaction ends: lockedTable() names the table, forUpdate() ends the statement.
    // PostgreSQL locks with "for update", SQL Server with the table hint "with (updlock,
    // rowlock)"; SQLite's transactions hold the whole file from their start, so it adds nothing.
    QString lockedTable(const QString &table) const;
    QString forUpdate() const;

    // What follows the "order by" of a select to read `count` rows after the first `offset`.
    QString page(qint64 offset, int count) const;

    // Whether rows whose order column is NULL come before every other row in an "order by" in
    // that direction (none of the kinds shares "nulls first/last"). SQLite and SQL Server sort
    // NULL below every value, so first in ascending and last in descending order; PostgreSQL
    // sorts it above every value, so the other way round.
    bool nullsSortFirst(Qt::SortOrder order) const;

    // An insert that gives back the row number of the row it made, as its one result column,
    // when returnsRowNumber(); SQLite's is the connection's last row number, read by the driver
    // from the statement that inserted.
    // Each is this connection's own insert, whatever other counters insert meanwhile.
    Statement insertReturningRowNumber(const QString &table, const QList<std::pair<QString, SqlValue>> &values,
                                       const QString &rowNumberColumn) const;
    bool returnsRowNumber() const;

    // Adds the amounts to the row of the table with those key values, made when there is none;
    // an amount still NULL there counts as nought. Two counters adding to one key at once both
    // count: the table has a unique index over the key columns. A key holding NULL matches no row
    // and makes one of its own.
    Statement insertOrAdd(const QString &table, const QList<std::pair<QString, SqlValue>> &keys,
                          const QList<std::pair<QString, SqlValue>> &amounts) const;

    // The first day of the calendar month of a date or date-time column, as a date: how a
    // summary built in SQL keys its months as the program keys them. column is SQL text written
    // by the program.
    QString monthOf(const QString &column) const;

    // The statement that makes a transaction wait until no other counter's upgrade of the
    // database runs, held until the transaction ends; empty for SQLite, whose transactions hold
    // the whole file from their start.
    QString upgradeLock() const;

    // Definitions, rendered from the schema's declaration when a database is made or upgraded.
    // The column types: money INTEGER ten-thousandths on SQLite, numeric(19,4) on PostgreSQL,
    // money on SQL Server; date-times TEXT "yyyy-MM-dd hh:mm:ss" on SQLite.
    QString columnType(ColumnKind kind) const;
    // A column as it stands in a table's definition: name, type, NOT NULL and UNIQUE for a key
    // and for permissions, and its default.
    QString columnDefinition(const ColumnDef &column) const;
    // A constant as it stands in a definition (a column's default), in the form the kind stores
    // it: money of 1 is 10000 on SQLite and 1.0000 on the servers.
    QString literal(const SqlValue &value) const;
    QString createTable(const TableDef &table) const;
    // A column added to an existing table, with its declared default; rows already there read the
    // default on SQLite and PostgreSQL, NULL on SQL Server unless the column is never empty (an
    // upgrade fills them).
    QString addColumn(const QString &table, const ColumnDef &column) const;
    QString createIndex(const IndexDef &index) const;
    // The same, made only when no index of that name exists.
    QString createIndexIfMissing(const IndexDef &index) const;
    // An index the program no longer uses, dropped where it exists.
    QString dropIndexIfExists(const QString &table, const QString &index) const;

private:
    Statement buildInsertOrAdd(const QString &table, const QList<std::pair<QString, SqlValue>> &keys,
                               const QList<std::pair<QString, SqlValue>> &amounts) const;

    DbKind m_kind;
};

// The delimiters that stand around text and dates in the SQL text the operator is shown, by where
// system.ini keeps the data: the local file's (" and #), a server's (' and '); none when it names
// neither place.
QString SqlTextQuote(std::optional<DatabasePlace> place);
QString SqlDateQuote(std::optional<DatabasePlace> place);

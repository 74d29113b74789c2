#pragma once
// Bringing a venue's database to the version of this program's tables in place, keeping every
// row. The database records its version in the one row of 数据库版本; a database without that
// table is of version 1, the first release. The upgrade is a list of steps in version order, each
// a few declared changes (a table, a column with its kind and default, an index, a new column's
// value in the rows already there), rendered per database kind by the dialect and skipped where
// the database already has them.
//
// All steps and the new version row are written in one transaction, so a failure leaves the
// database as it was. The embedded file is first copied beside itself
// (data.mdb.before-upgrade-<version>-<yyyyMMdd-hhmmss>, taken by SQLite as a backup is). On
// PostgreSQL the transaction first takes a lock every counter's upgrade takes, so a second counter
// starting meanwhile waits and then finds the work done.

#include "db/Database.h"
#include "db/Records.h"
#include "db/Refusal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Upgrade {

// One declared change of a step.
struct Change
{
    enum class Kind
    {
        AddTable,
        AddColumn,
        AddIndex,
        DropIndex,
        Fill,
        Rebuild,
        AddRow,
        Backfill,
        Copy
    };

    Kind kind = Kind::AddTable;
    QString table;
    QString column; // AddColumn, Fill, Copy: a column of the table in the schema
    SqlValue value; // Fill: what rows holding NULL there get
    QString index;  // AddIndex: an index of the schema; DropIndex: an index of the table; Copy: the column copied
    ColumnValues row; // AddRow: the row's values, its key column among them

    // The table as the schema defines it, when the database lacks it.
    static Change addTable(const QString &table);
    // The column as the schema defines it (name, kind, default), when the table lacks it.
    static Change addColumn(const QString &table, const QString &column);
    // The index of the schema with that name, when no index of that name exists.
    static Change addIndex(const QString &name);
    // An index of the table the program no longer has, where it exists.
    static Change dropIndex(const QString &table, const QString &name);
    // A summary table made again from the rows it sums (queries/Summaries.h).
    static Change rebuild(const QString &table);
    // Every row whose column is NULL gets the value.
    static Change fill(const QString &table, const QString &column, const SqlValue &value);
    // Every row's column gets the value of another column of the row: a permission that grew out
    // of another is held by whoever held that one. Runs once, with the step that adds the column.
    static Change copy(const QString &table, const QString &column, const QString &from);
    // A delivered row, when the table has no row with the same value in its key column (a row the
    // venue renamed is a row of its own, and the delivered one comes back beside it). A new
    // database gets these rows too (deliveredRows()), so upgraded and new databases start alike.
    static Change addRow(const QString &table, const ColumnValues &row);
    // The rows of the table that releases before it existed never wrote, made from the history
    // they kept (Payments::backfillStatements()).
    static Change backfill(const QString &table);
};

struct Step
{
    int version = 0; // the version a database has after this step
    QList<Change> changes;
};

// The program's steps, in version order; the last one's version is the program's.
const QList<Step> &steps();
// The rows the steps deliver (Change::addRow), in order: what a new database gets after the rows
// of the first release.
QList<Change> deliveredRows();
// The version of the tables this program works on.
int programVersion();

// The version a database holds: its row of 数据库版本, 1 without that table. Throws DbError.
int storedVersion(const Database &db);
// Writes the database's one version row. Throws DbError.
void writeVersion(const Database &db, int version, const QDateTime &when);

// The statements that make the change on this database: nothing when it already has what the
// change adds. Throws DbError.
QStringList statementsFor(const Database &db, const Change &change);

// Where the embedded file is copied before its upgrade from that version.
QString copyName(const QString &databaseFile, int fromVersion, const QDateTime &now);

// What the operator is asked before anything changes: on a server no copy is made.
QString question(DbKind kind);
// A database of a newer program is not worked on.
QString tooNewMessage(int stored, int program);

// Refused upgrades and failed ones alike; the message says what became of the database, the
// details hold the driver's own words and the statement that failed, when there are any.
class Failed : public Refusal
{
public:
    explicit Failed(const QString &message, QString details = {});
    const QString &details() const { return m_details; }

private:
    QString m_details;
};

struct Result
{
    int from = 0; // the version found once the upgrade held the database
    int to = 0;   // the version the database has now
    QString copy; // where the embedded file was copied first; empty for a server
    bool changed() const { return from != to; }
};

// Brings the database the connection string names to the version of the last of the steps, on a
// connection of its own (so it may run on a thread of its own). A database that another counter
// upgraded meanwhile is left alone (from == to, no copy). Throws Failed: for a database newer
// than the steps, with nothing written; and when a step fails, with the database as it was,
// naming the copy.
Result run(const QString &connectionString, const QString &baseDir, const QDateTime &now,
           const QList<Step> &steps = Upgrade::steps());

} // namespace Upgrade

#pragma once
// Creating the database a venue starts with: the tables, their indexes and
// the delivered rows, for the embedded file or for a server.

#include "db/Database.h"
#include "db/Schema.h"

namespace DeliveredDatabase {

// The password the delivered operator "超级管理员" starts with; the login pre-fills it.
QString defaultOperatorPassword();
QString defaultOperatorName();

// The tables of the program's version and their indexes, rendered for the kind from the schema's
// declaration, each statement without its closing semicolon; and the same as one script.
QStringList schemaStatements(DbKind kind);
QString schemaScript(DbKind kind);
// The system.ini shipped beside the executable.
QByteArray deliveredIni();

// True when the database already holds any of the system's tables.
bool holdsTables(const Database &db);
// The program's tables the database lacks for its own version (Upgrade::storedVersion), in the
// order they are created; empty for a database of this program, of this version or an earlier
// one. A file that is no database at all lacks every table of the first version.
QStringList missingTables(const Database &db);
// Of the program's tables of the database's own version that the database has, each with the
// columns of that version it lacks (names compared as the data layer compares them, ASCII letters
// without case), in the order the tables are created; tables it lacks altogether are
// missingTables(). Empty when every table it has is whole.
QList<TableDef> missingColumns(const Database &db);
// What the database lacks of the program's tables and of their columns, one line for each
// ("缺少数据表: …", "缺少列: 表(列, …)"); empty when it lacks nothing. A table that exists but lacks
// a column would fail the first statement that names it. Long lists are cut to their first names,
// so that a file of another program still reads as a few lines.
QString shortfall(const Database &db);
// A database that holds the system's tables of its version but lacks the program's own (密码错误)
// gets those, with their indexes, in one transaction. A database without the system's tables is
// left alone. A database of version 1 gets them from its upgrade (data/Upgrade.h) at start-up.
// Throws DbError.
void addProgramTables(const Database &db);
// Creates tables, indexes and delivered rows, and records the program's version, in one
// transaction. Throws DbError, and refuses a database that already holds the tables.
void create(const Database &db);

// Creates a delivered database at a SQLite path or at the server a connection string
// names. Refuses, changing nothing, when the target already holds the tables. Throws DbError.
void createAt(const QString &target, const QString &baseDir);

} // namespace DeliveredDatabase

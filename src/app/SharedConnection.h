#pragma once
// Opening the shared connection at start-up, telling the operator when it fails.

#include "session/Startup.h"

#include <optional>

class Prompt;

// The message shown when the database named in system.ini cannot be opened.
QString connectionFailedMessage();
// The message shown when it opens but lacks tables or columns of this program (another program's,
// a damaged one, or a file that is no database), with what it lacks (DeliveredDatabase::shortfall).
QString notOurDatabaseMessage(const QString &shortfall);

// Opens the shared connection; on failure shows connectionFailedMessage() and returns nothing.
// A database of an earlier version passes when it has the tables of its own version.
std::optional<Database> openSharedConnection(const StartupSettings &settings, const QString &appDir,
                                             Prompt &prompt);

// Brings the shared database to the program's version before anything reads it: a database of an
// earlier version is upgraded (data/Upgrade.h) after one question, on a thread of its own behind
// a waiting window; a newer one is refused. True when the run can go on with the database; else
// the operator was told (or said No), nothing was changed, and the shared connection is closed.
bool upgradeSharedDatabase(const Database &db, const StartupSettings &settings, const QString &appDir,
                           Prompt &prompt);

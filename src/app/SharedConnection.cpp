/*
 * Opens and vets the shared database connection at start-up, then brings its database to the
 * program's version, telling the operator through Prompt, with no parent window, at each failure.
 * openSharedConnection() returns the Database only when it opened and DeliveredDatabase::shortfall
 * finds nothing missing. upgradeSharedDatabase() then compares the stored and program versions.
 * Every failure after the connection opened removes it by name before returning.
 */
#include "SharedConnection.h"

#include "data/DeliveredDatabase.h"
#include "data/Upgrade.h"
#include "db/StatementCache.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"
#include "widgets/RunAside.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

QString connectionFailedMessage()
{
    return u"数据库连接失败,请选择数据库."_s;
}

QString notOurDatabaseMessage(const QString &shortfall)
{
    return u"所选的数据库不是本系统的数据库,请选择数据库.\n"_s + shortfall;
}

std::optional<Database> openSharedConnection(const StartupSettings &settings, const QString &appDir,
                                             Prompt &prompt)
{
    std::optional<Database> db;
    try {
        db = Startup::openShared(settings, appDir);
    } catch (const DbError &) {
        prompt.message(nullptr, connectionFailedMessage(), Prompt::Icon::Warning);
        return std::nullopt;
    }
    // Any file opens; only a database with this program's tables and their columns can be worked
    // on, so another one goes the same way back to the database settings as a database that does
    // not open.
    QString missing;
    try {
        missing = DeliveredDatabase::shortfall(*db);
    } catch (const DbError &e) {
        // The connection is removed before the error and its details are shown.
        Database::remove(db->connectionName());
        prompt.message(nullptr, e.message(), Prompt::Icon::Error, e.details());
        return std::nullopt;
    }
    // An empty shortfall means no table or column is missing.
    if (missing.isEmpty())
        return db;
    Database::remove(db->connectionName());
    prompt.message(nullptr, notOurDatabaseMessage(missing), Prompt::Icon::Warning);
    return std::nullopt;
}

bool upgradeSharedDatabase(const Database &db, const StartupSettings &settings, const QString &appDir,
                           Prompt &prompt)
{
    // Removes the connection and returns false, so each refusal below is a single return.
    const auto endRun = [&db] {
        Database::remove(db.connectionName());
        return false;
    };
    int stored = 0;
    // If reading the stored version fails, the run ends and the initial 0 is never compared.
    if (!guard(prompt, nullptr, [&] { stored = Upgrade::storedVersion(db); }))
        return endRun();
    const int program = Upgrade::programVersion();
    if (stored == program)
        return true;
    // A database newer than the program, for example stored 5 against program 4, is refused rather
    // than used.
    if (stored > program) {
        prompt.message(nullptr, Upgrade::tooNewMessage(stored, program), Prompt::Icon::Warning);
        return endRun();
    }
    // The question is worded by database kind; answering No ends the run with nothing changed.
    if (!prompt.confirm(nullptr, Upgrade::question(db.kind())))
        return endRun();
    try {
        // Upgrade::run is handed the connection string rather than db, and it runs behind the
        // waiting window.
        runAside(nullptr, u"正在升级数据库,请稍候..."_s,
                 [&] { Upgrade::run(settings.connectionString, appDir, QDateTime::currentDateTime()); });
    } catch (const Upgrade::Failed &e) {
        prompt.message(nullptr, e.text(), Prompt::Icon::Error, e.details());
        return endRun();
    }
    // Statements prepared before the tables changed are prepared again.
    StatementCache::forget(db.connectionName());
    return true;
}

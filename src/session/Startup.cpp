/*
 * Prepares the program's first start and opens its database. It picks the folder for system.ini
 * and the data, and writes the delivered system.ini and embedded database when they are missing.
 * readSettings turns the ini's keys into StartupSettings. deliverDatabaseOnFirstStart and
 * openShared both work from those settings.
 */
#include "Startup.h"

#include "data/DeliveredDatabase.h"
#include "db/ConnectionString.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Startup {

QString systemIniPath(const QString &appDir)
{
    return QDir(appDir).filePath(u"system.ini"_s);
}

QString dataFolder(const QString &programDir)
{
    const QFileInfo dir(programDir);
    // Root may write under /usr, but an installed program's data never belongs there.
    const bool installed = dir.absoluteFilePath().startsWith(u"/usr/"_s) || !dir.isWritable();
    if (!installed)
        return programDir;
    // AppDataLocation is a per-user folder; mkpath also creates any missing parent folders.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}

void deliverDatabaseOnFirstStart(const StartupSettings &settings, const QString &appDir)
{
    const std::optional<DbKind> kind = ConnectionString::parse(settings.connectionString).kind();
    // Only a local SQLite file is delivered: a server place, or any other connection kind
    // including one that does not parse to a kind, returns at once.
    if (settings.place == DatabasePlace::Server || kind != DbKind::Sqlite)
        return;
    const QString file = ConnectionString::parse(settings.connectionString).value(u"Data Source"_s).trimmed();
    // A relative Data Source is looked up against appDir; an empty name or a file already there
    // leaves everything as it is.
    if (file.isEmpty() || QFileInfo::exists(QDir(appDir).absoluteFilePath(file)))
        return;
    DeliveredDatabase::createAt(file, appDir);
}

bool deliverSystemIniIfMissing(const QString &appDir)
{
    const QString path = systemIniPath(appDir);
    if (QFileInfo::exists(path))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial system.ini; the file is readable and writable by its owner only.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(DeliveredDatabase::deliveredIni());
    return f.commit();
}

std::optional<DatabasePlace> placeOf(const QString &abc)
{
    if (abc == u"a"_s)
        return DatabasePlace::LocalFile;
    if (abc == u"s"_s)
        return DatabasePlace::Server;
    return std::nullopt;
}

StartupSettings readSettings(const IniFile &ini)
{
    StartupSettings s;
    s.softname = ini.read(u"KT270"_s, u"softname"_s);
    s.memo = ini.read(u"KT270"_s, u"memo"_s);
    s.tel = ini.read(u"KT270"_s, u"tel"_s);
    s.web = ini.read(u"KT270"_s, u"web"_s);
    s.company = ini.read(u"KT270"_s, u"Company"_s);
    s.place = placeOf(ini.read(u"part1"_s, u"abc"_s));
    s.connectionString = ini.read(u"part1"_s, u"csaccess"_s);
    // With abc "s", the server string cs replaces csaccess, which was read first in every case.
    if (s.place == DatabasePlace::Server)
        s.connectionString = ini.read(u"part1"_s, u"cs"_s);
    return s;
}

Database openShared(const StartupSettings &settings, const QString &appDir)
{
    return Database::open(settings.connectionString, appDir, QString::fromLatin1(SharedConnection));
}

} // namespace Startup

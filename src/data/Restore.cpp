#include "Restore.h"
#include "session/OperationLog.h"

#include "data/Backup.h"
#include "db/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

namespace Restore {

Refused::Refused(const QString &message) : Refusal(message) {}

QString keptName(const QString &databaseFile, const QDateTime &now)
{
    return databaseFile + u".before-restore-"_s + now.toString(u"yyyyMMdd-hhmmss"_s);
}

QString doneMessage(const QString &kept)
{
    return u"数据恢复成功，需要重新启动软件！\n原来的数据库保存为: "_s + shown(kept);
}

void checkEmbedded(const Database &db)
{
    if (db.kind() != DbKind::Sqlite)
        throw Refused(u"数据库在服务器上,本程序只恢复本机的数据库文件.请用服务器的工具恢复"
                      "(PostgreSQL: pg_restore 或 psql)."_s);
}

namespace {

// The entry goes into the copy that is about to become the database, before it does, on a
// connection of its own: the program's connection stays closed until the program starts again.
// A backup of a release before the log has none (its upgrade adds it). The restore goes on
// whatever becomes of the entry: the operator must be told that it succeeded.
void logInto(const QString &file, const OperationLog::Entry &entry)
{
    const QString name = u"vesk-restore-log-"_s + QUuid::createUuid().toString(QUuid::Id128);
    try {
        const Database copy = Database::open(u"Provider=SQLite;Data Source="_s + file, QString(), name);
        if (copy.tableNames().contains(u"操作日志"_s))
            OperationLog::write(copy, entry);
        copy.close();
    } catch (const DbError &e) {
        qWarning("the restore was not logged: %s", e.what());
    }
    Database::remove(name);
}

} // namespace

QString restore(const Database &db, const QString &chosen, const QDateTime &now, const QString &operatorName)
{
    checkEmbedded(db);
    const QString target = db.filePath();
    const QFileInfo chosenInfo(chosen);
    if (!chosenInfo.isFile())
        throw Refused(u"没有恢复: 找不到文件 "_s + shown(chosen));
    if (chosenInfo.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        throw Refused(u"没有恢复: 所选文件就是正在使用的数据库."_s);
    if (const QString problem = Backup::checkDatabaseFile(chosen); !problem.isEmpty())
        throw Refused(u"没有恢复: 所选文件不是本程序的数据库备份,数据库没有改变.\n"_s + problem);

    // Closing checkpoints the log into data.mdb. SQLite removes the log when its last connection
    // closes: one still there belongs to another program working on this file, whose data
    // would be cut from under it.
    db.close();
    if (QFileInfo::exists(target + u"-wal"_s))
        throw Refused(u"没有恢复: 数据库正被其他收银台或程序使用.请先关闭它们,再恢复."_s);

    const QString folder = QFileInfo(target).absolutePath();
    const QString part = target + u".restore-"_s + QUuid::createUuid().toString(QUuid::Id128);
    if (!DurableFile::copy(chosen, part))
        throw Refused(u"没有恢复: 无法在 "_s + shown(folder) + u" 写入文件,数据库没有改变."_s);
    if (const QString problem = Backup::checkDatabaseFile(part); !problem.isEmpty()) {
        QFile::remove(part);
        throw Refused(u"没有恢复: 复制的文件没有通过检查,数据库没有改变.\n"_s + problem);
    }
    QString kept = keptName(target, now);
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = keptName(target, now) + u"-%1"_s.arg(n);
    logInto(part, {OperationLog::Action::Restored, operatorName, now, {}, {}, {},
                   u"从 %1 恢复, 原数据库保存为 %2"_s.arg(shown(chosen), shown(kept))});
    if (!DurableFile::copy(target, kept)) {
        QFile::remove(part);
        throw Refused(u"没有恢复: 无法保存原来的数据库,数据库没有改变."_s);
    }
    // The copies are on the disk before the name changes: a power cut leaves data.mdb old or new, whole.
    if (!DurableFile::replace(part, target)) {
        QFile::remove(part);
        QFile::remove(kept);
        throw Refused(u"没有恢复: 无法替换 "_s + shown(target) + u",数据库没有改变."_s);
    }
    // A shared-memory index of the replaced file describes nothing of the new one.
    QFile::remove(target + u"-shm"_s);
    return kept;
}

} // namespace Restore

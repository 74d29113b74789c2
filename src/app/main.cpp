/*
 * The program's entry point. Two command-line switches create a blank card file or a database
 * without a display. Otherwise it sets up the Qt application, builds the RunState through
 * startRun() and hands it to the login window. The login's runEnded quits the event loop, and
 * nextOperatorRequested starts a detached second copy of the program for the next operator.
 */
#include "app/LgUt.h"
#include "app/ScreenRegistry.h"
#include "app/SharedConnection.h"
#include "card/CardReader.h"
#include "data/DeliveredDatabase.h"
#include "session/Startup.h"
#include "widgets/Guard.h"
#include "widgets/Icons.h"
#include "widgets/Prompt.h"
#include "widgets/Translations.h"

#include <QApplication>
#include <QProcess>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

int createDatabase(const QString &target)
{
    try {
        // The current directory is passed as the second argument. A DbError exits with 1 and its
        // text on stderr; success exits with 0.
        DeliveredDatabase::createAt(target, QDir::currentPath());
    } catch (const DbError &e) {
        QTextStream(stderr) << u"建立数据库失败: "_s << e.text() << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << u"已建立数据库: "_s << target << Qt::endl;
    return 0;
}

// Reads system.ini, opens the shared connection (offering the database settings when
// that fails), brings its database to the program's version and reads the shop's name and
// telephone. Nothing when the start-up ends there (the upgrade was declined or refused).
std::optional<RunState> startRun(const QString &appDir, Prompt &prompt)
{
    RunState run;
    run.appDir = appDir;
    // The result marks a first start, and the database is delivered only then; guard keeps a
    // delivery failure from ending the start-up.
    const bool firstStart = Startup::deliverSystemIniIfMissing(appDir);
    run.ini = IniFile(Startup::systemIniPath(appDir));
    run.settings = Startup::readSettings(run.ini);
    if (firstStart)
        guard(prompt, nullptr, [&] { Startup::deliverDatabaseOnFirstStart(run.settings, appDir); });
    // When opening fails, the database settings screen is offered instead, and the start-up still
    // goes on to the login window.
    if (std::optional<Database> db = openSharedConnection(run.settings, appDir, prompt)) {
        run.db = *db;
        // A declined or refused upgrade returns nothing, and main then exits with 0 without
        // showing any window.
        if (!upgradeSharedDatabase(run.db, run.settings, appDir, prompt))
            return std::nullopt;
    } else {
        ScreenRegistry::openDatabaseSettingsAtStart(run.ini, run.settings.place, prompt);
    }
    // The login's "启动IC读卡器" option is off unless the venue switches its reader on here.
    run.startCardReader = run.ini.read(u"card"_s, u"StartReader"_s) == u"1"_s;
    // Under guard, so if reading fails the shop's name and telephone stay as they were.
    guard(prompt, nullptr, [&] { std::tie(run.shopName, run.shopTel) = Login::shopInfo(run.db); });
    return run;
}

} // namespace

static int createBlankCard(const QString &path)
{
    // Exits with 1 when the card file cannot be made, and 0 otherwise.
    if (!CardReader::createBlankCard(path)) {
        QTextStream(stderr) << u"无法建立卡文件: "_s << path << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << u"已建立空白会员卡: "_s << path << Qt::endl;
    return 0;
}

int main(int argc, char *argv[])
{
    // These need no window, so they run without a display.
    for (int i = 1; i < argc; ++i) {
        // The first of the two switches found decides. A QCoreApplication is made instead of a
        // QApplication, so no display is needed; a switch with no file after it exits with 2.
        if (std::strcmp(argv[i], "--create-blank-card") == 0) {
            QCoreApplication core(argc, argv);
            if (i + 1 >= argc) {
                QTextStream(stderr) << u"用法: vesk --create-blank-card 卡文件"_s << Qt::endl;
                return 2;
            }
            return createBlankCard(QString::fromLocal8Bit(argv[i + 1]));
        }
        if (std::strcmp(argv[i], "--create-database") == 0) {
            QCoreApplication core(argc, argv);
            if (i + 1 >= argc) {
                QTextStream(stderr) << u"用法: vesk --create-database 数据库文件或连接字符串"_s << Qt::endl;
                return 2;
            }
            return createDatabase(QString::fromLocal8Bit(argv[i + 1]));
        }
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"vesk"_s);
    QApplication::setApplicationName(u"vesk"_s);
    QGuiApplication::setDesktopFileName(u"vesk"_s);
    QApplication::setWindowIcon(Icons::application());
    Translations::installQtChinese(app);
    QtPrompt prompt;
    // The data folder is derived from the executable's own folder.
    std::optional<RunState> run = startRun(Startup::dataFolder(QCoreApplication::applicationDirPath()), prompt);
    if (!run)
        return 0;
    TLgFm login(std::move(*run), prompt);
    // Queued, so quitting happens only after the login's own signal handling has returned.
    QObject::connect(&login, &TLgFm::runEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&login, &TLgFm::nextOperatorRequested, &app, [] {
        // The new copy starts with no arguments, in the executable's folder, and runs on
        // independently of this process.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QCoreApplication::applicationDirPath());
    });
    login.show();
    return app.exec();
}

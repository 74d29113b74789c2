// How quickly the operation log answers at venue scale: a million entries over five years on the
// embedded database, read through the real screen "操作日志查询" (offscreen): one day, one day of
// one action, one month. Usage: bench_log [entries] [runs]
#include "SilentPrompt.h"

#include "admin/CzRzUt.h"
#include "card/CardReader.h"
#include "data/DeliveredDatabase.h"
#include "db/IniFile.h"
#include "db/Transaction.h"
#include "session/OperationLog.h"
#include "session/RunState.h"
#include "widgets/DataGrid.h"
#include "widgets/PeriodPicker.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The fixed last day anchors both the filled history and the periods searched below, so every case
// falls inside the data whatever day the bench runs on.
const QDate LastDay(2026, 12, 12);

// Entries spread evenly over five years up to LastDay, the actions in the proportions of a busy
// counter (mostly logins, reduced bills and deleted lines).
void fill(const Database &db, int entries)
{
    // The action list comes from the log itself, so the dropdown on the screen offers the same
    // texts the entries carry.
    const QStringList actions = OperationLog::actions();
    const QStringList operators{u"收银员甲"_s, u"收银员乙"_s, u"收银员丙"_s, u"店长"_s};
    const QDateTime first(LastDay.addYears(-5), QTime(0, 0));
    // The span runs from midnight five years before LastDay to its last second. Entry done is
    // stamped span * done / entries seconds after the start, so a million entries sit about 158 s
    // apart and the last lands just short of the end; the qint64 span keeps the product from
    // overflowing int.
    const qint64 span = first.secsTo(QDateTime(LastDay, QTime(23, 59, 59)));
    for (int done = 0; done < entries;) {
        Transaction tx(db);
        // A commit every 20,000 inserts keeps each transaction bounded: a million entries make 50
        // commits.
        for (int i = 0; i < 20000 && done < entries; ++i, ++done) {
            // Every sixth entry walks through all the actions in turn, so each has rows; the other
            // five in six take done % 4, one of the first four actions, which therefore must
            // exist. For done = 6, 42 % 6 is 0 and the action is index 1; for done = 7, 49 % 6 is
            // 1 and the action is index 3.
            const QString action = actions.at((done * 7) % 6 == 0 ? (done / 6) % actions.size() : done % 4);
            // Hand numbers cycle A000 to A299, amounts 0 to 499 units, and the note carries the
            // entry's index.
            OperationLog::write(db, {action, operators.at(done % operators.size()),
                                     first.addSecs(span * done / entries), u"A%1"_s.arg(done % 300, 3, 10, QChar(u'0')),
                                     QString::number(done), Money::fromUnits(done % 500),
                                     u"第 %1 条: 一些说明文字"_s.arg(done)});
        }
        tx.commit();
    }
}

// Sorts its own copy and takes the upper middle element: with 9 runs, index 4. An empty list gives
// 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the screen is created and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument converts to 0.
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1'000'000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 9;
    QTextStream out(stdout);
    // The delivered database is created in a temporary directory that is deleted when dir goes out
    // of scope at the end of main.
    QTemporaryDir dir;
    DeliveredDatabase::createAt(u"data.mdb"_s, dir.path());
    {
        // Opened under the connection name "bench", which Database::remove drops at the end; the
        // inner block ends db and the screen before that.
        const Database db = Database::open(u"Provider=SQLite;Data Source=data.mdb"_s, dir.path(), u"bench"_s);
        QElapsedTimer filling;
        filling.start();
        fill(db, entries);
        out << "filled " << entries << " entries in " << filling.elapsed() / 1000.0 << " s\n";

        RunState run;
        run.db = db;
        run.appDir = dir.path();
        run.ini = IniFile(dir.path() + u"/system.ini"_s);
        run.CurrentOperator = u"超级管理员"_s;
        run.permissions = Permissions::all();
        SilentPrompt prompt;
        const std::unique_ptr<ReaderDevice> device = makeReaderDevice(run.ini, dir.path());
        CardReader reader(*device, prompt);
        // The screen gets the filled database, a session holding every permission, a prompt that
        // answers nothing and a card reader built from the ini in the temporary directory.
        const ScreenContext ctx{db, SessionView(run), prompt, reader};
        TCzRzFm screen(ctx);
        screen.show();
        // The widgets are looked up by object name, so the names here must match the ones the
        // screen gives its children.
        auto *grid = screen.findChild<DataGrid *>(u"logGrid"_s);
        auto *picker = screen.findChild<PeriodPicker *>(u"periodPicker"_s);
        auto *actions = screen.findChild<QComboBox *>(u"actionBox"_s);
        auto *search = screen.findChild<QPushButton *>(u"searchButton"_s);

        // Prints a markdown table header; one row follows per case.
        out << "\n| 操作日志查询, " << entries << " entries | rows | first rows painted, median (min–max) | with the count |\n|---|---|---|---|\n";
        const struct
        {
            QString name;
            Period period;
            QString action;
        } cases[] = {
            {u"one day"_s, Period::day(LastDay.addDays(-100)), u"全部"_s},
            {u"one day, 撤单"_s, Period::day(LastDay.addDays(-100)), OperationLog::Action::CancelBill},
            {u"one month"_s, Period(LastDay.addDays(-130), LastDay.addDays(-100)), u"全部"_s},
        };
        for (const auto &c : cases) {
            // The period and action are set once per case, so every run repeats the same search.
            picker->setPeriod(c.period);
            actions->setCurrentText(c.action);
            QList<double> painted, counted;
            qint64 rows = 0;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                // The painted time covers the click and a forced synchronous repaint of the grid;
                // counted reads the same timer after totalCount(), so it includes the count on top
                // of the paint.
                search->click();
                grid->repaint();
                painted << t.nsecsElapsed() / 1e6;
                // Overwritten each run: the row count printed is the last run's.
                rows = grid->totalCount();
                counted << t.nsecsElapsed() / 1e6;
            }
            // Only the painted times get a minimum and maximum; the count column shows its median
            // alone.
            const auto [lo, hi] = std::minmax_element(painted.cbegin(), painted.cend());
            out << "| " << c.name << " | " << rows << " | " << QString::number(median(painted), 'f', 1) << " ms ("
                << QString::number(*lo, 'f', 1) << "–" << QString::number(*hi, 'f', 1) << ") | "
                << QString::number(median(counted), 'f', 1) << " ms |\n";
        }
    }
    Database::remove(u"bench"_s);
    return 0;
}

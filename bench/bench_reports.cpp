// The report screens at venue scale: each statement the query and report screens run, for one
// day, one month and all time, through the program's data layer and its grids, next to the same
// statement run by the sqlite3 C API on the same file, with the query plan SQLite chose for it.
// Prints markdown; see bench/README.md.
//
// Usage: bench_reports [--runs N] [--history-years N] [--plans]
//   --runs N   runs of each statement (default 7; statements over a second run 3 times)
//   --history-years N   on the venue with its history lengthened to N years (10, 20, ...)
//   --plans    print EXPLAIN QUERY PLAN of every statement after the table
#include "RawSqlite.h"
#include "SilentPrompt.h"
#include "Venue.h"

#include "db/AsideRead.h"
#include "db/ConnectionString.h"
#include "db/DurableFile.h"
#include "queries/BillHistory.h"
#include "queries/Commissions.h"
#include "queries/DayReport.h"
#include "queries/ItemCount.h"
#include "queries/Turnover.h"
#include "card/CardReader.h"
#include "card/ReaderDevice.h"
#include "queries/ItemCountUt.h"
#include "session/RunState.h"
#include "widgets/DataGrid.h"
#include "widgets/PeriodPicker.h"
#include "widgets/ScreenContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Progress and errors go to stderr, leaving stdout to the markdown report alone.
QTextStream err(stderr);

// Milliseconds per run of one measured action.
struct Stats
{
    QList<double> ms;

    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        const qsizetype n = s.size();
        // A true median: the middle two values are averaged on an even count, so 1, 2, 3, 4 gives
        // 2.5. An empty list gives 0.
        return n == 0 ? 0 : n % 2 ? s.at(n / 2) : (s.at(n / 2 - 1) + s.at(n / 2)) / 2;
    }
    // min and max need at least one run; cell checks for that before calling them.
    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double max() const { return *std::max_element(ms.begin(), ms.end()); }
};

// Precision falls as the value grows: 123.4 prints "123", 12.34 prints "12.3", 1.234 prints
// "1.23".
QString figure(double v)
{
    if (v >= 100)
        return QString::number(v, 'f', 0);
    if (v >= 10)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'f', 2);
}

// For example "12.3 ms (11.9–13.0)". A single run drops the range, and a row with no runs, such as
// a raw column never measured, gives an empty cell.
QString cell(const Stats &s)
{
    if (s.ms.isEmpty())
        return {};
    QString text = figure(s.median()) + u" ms"_s;
    if (s.ms.size() > 1)
        text += u" ("_s + figure(s.min()) + u"–"_s + figure(s.max()) + u")"_s;
    return text;
}

// One first run decides how many more: a statement over a second runs three times in all.
// afterwards, when given, runs untimed after each run.
Stats measure(int runs, const std::function<void()> &action, const std::function<void()> &afterwards = {})
{
    // afterwards runs after the elapsed time is taken, so its cost stays out of the figures.
    Stats s;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        action();
        s.ms.append(double(t.nsecsElapsed()) / 1e6);
        if (afterwards)
            afterwards();
        // Only the first run can cut the count: runs = 7 with a first run of 1,500 ms becomes 3 in
        // all, while runs already below 3 stay as they are.
        if (i == 0 && s.ms.first() > 1000)
            runs = std::min(runs, 3);
    }
    return s;
}

// What the raw connection runs: the statement's text with its values bound as the data layer
// binds them on SQLite.
void bindAll(RawStatement &raw, const Database &db, const Statement &st)
{
    // SQLite numbers its parameters from 1; values are bound in the order the statement lists
    // them.
    int hole = 1;
    for (const SqlValue &v : st.values()) {
        const QVariant bound = db.bindValue(v);
        // The value is first converted as the data layer binds it; integers go to the 64-bit bind,
        // doubles to the real bind and every other type as text.
        if (bound.isNull())
            raw.bindNull(hole);
        else if (bound.typeId() == QMetaType::LongLong || bound.typeId() == QMetaType::Int)
            raw.bind(hole, bound.toLongLong());
        else if (bound.typeId() == QMetaType::Double)
            raw.bind(hole, bound.toDouble());
        else
            raw.bind(hole, bound.toString());
        ++hole;
    }
}

// One row of the printed table: the screen, the statement, the span, the target text, both sets of
// timings, the rows read and the query plan.
struct Row
{
    QString report;
    QString what;
    QString span;
    QString target;
    Stats vesk;
    Stats raw;
    // Both builders set rows to 0; the measured actions overwrite it with the last run's count.
    qint64 rows = -1;
    QString plan;
};

QString planOf(RawSqlite &raw, const Database &db, const QString &sql, const Statement &values)
{
    // The same text with explain query plan in front, bound with the same values, so SQLite plans
    // exactly what the raw column ran.
    RawStatement st(raw.handle(), u"explain query plan "_s + sql);
    bindAll(st, db, values);
    QStringList lines;
    // Column 3 of EXPLAIN QUERY PLAN output is the plan step's detail text; the steps are joined
    // with "; ".
    while (st.step())
        lines << st.text(3);
    st.reset();
    return lines.join(u"; "_s);
}

// A statement read to its end through the data layer (Cursor, every column as the program reads
// it) and through the raw connection (every column stepped over).
Row statementRow(const QString &report, const QString &what, const QString &span, const QString &target,
                 const Database &db, RawSqlite &raw, const Statement &st, int runs)
{
    // The data layer and the raw connection are timed on the same statement with the same bound
    // values, one after the other.
    Row r{report, what, span, target, {}, {}, 0, {}};
    err << report << u": "_s << what << u", "_s << span << Qt::endl;
    r.vesk = measure(runs, [&] {
        // Every column of every row is fetched, so the time covers reading the whole result, not
        // only stepping through it; the row count is the last run's.
        Cursor c = db.query(st);
        const int columns = c.record().count();
        qint64 n = 0;
        while (c.next()) {
            for (int i = 0; i < columns; ++i)
                (void)c.raw(i);
            ++n;
        }
        r.rows = n;
    });
    // Prepared once, before timing; each run rebinds, steps every row, reads every column as text
    // and resets for the next.
    RawStatement rs(raw.handle(), st.preparedText());
    r.raw = measure(runs, [&] {
        bindAll(rs, db, st);
        qint64 n = 0;
        while (rs.step()) {
            for (int i = 0; i < rs.columnCount(); ++i)
                (void)rs.text(i);
            ++n;
        }
        rs.reset();
    });
    // The plan is of the statement as run, with its values bound.
    r.plan = planOf(raw, db, st.preparedText(), st);
    return r;
}

// A report grid opened over the statement until its first rows are shown, as the screen opens
// it (count and footer sums included), next to raw SQLite counting the result and reading the
// same first block in the grid's order.
Row gridRow(const QString &report, const QString &what, const QString &span, const QString &target,
            const Database &db, RawSqlite &raw, const Statement &st, const QList<GridColumn> &columns,
            bool footer, const QString &gridOrder, const QString &orderField, int runs, bool aside = false)
{
    // The data layer side opens a real DataGrid; the raw side rebuilds by hand the count and first
    // page the grid needs.
    Row r{report, what, span, target, {}, {}, 0, {}};
    err << report << u": "_s << what << u", "_s << span << u" (grid)"_s << Qt::endl;
    DataGrid grid;
    grid.setDatabase(db);
    grid.setColumns(columns);
    // As a report screen has it: the first rows come at once, the totals when they are read.
    grid.setTotalsAside(aside);
    // With the footer on, the grid also computes the footer's sums, which the raw count below
    // mirrors.
    grid.setFooterVisible(footer);
    r.vesk = measure(
        runs,
        [&] {
            // Setting the query is what loads the grid; gridOrder is passed as given, empty for
            // the statement's own order.
            grid.setQuery(st, gridOrder);
            // Aside, the timed figure is the rows already loaded; otherwise it is the full count,
            // so reading it is part of the timing.
            r.rows = aside ? grid.loadedRowCount() : grid.totalCount();
        },
        // the totals read aside end before the next run
        [&] { r.rows = aside ? grid.totalCount() : r.rows; });
    // One sum per summed column when the footer shows: recordColumns gives "select count(*),
    // sum(实收金额), sum(消费金额) from (…) as t".
    QStringList sums;
    if (footer) {
        for (const GridColumn &c : columns) {
            if (c.summed)
                sums << u", sum("_s + c.field + u")"_s;
        }
    }
    const QString inner = st.preparedText();
    RawStatement count(raw.handle(),
                       u"select count(*)"_s + sums.join(QString()) + u" from ("_s + inner + u") as t"_s);
    // orderField carries a tie-breaker, such as "结帐时间, id", so the page is one fixed set of 256
    // rows; only column 0 of each is read.
    RawStatement page(raw.handle(),
                      u"select * from ("_s + inner + u") as t order by "_s + orderField + u" limit 256"_s);
    // Count and first page in one timed run, each rebound and reset, as the grid needs both before
    // it shows.
    r.raw = measure(runs, [&] {
        bindAll(count, db, st);
        count.step();
        count.reset();
        bindAll(page, db, st);
        while (page.step())
            (void)page.text(0);
        page.reset();
    });
    // The plan recorded is the page's; the count's plan is not printed.
    r.plan = planOf(raw, db,
                    u"select * from ("_s + inner + u") as t order by "_s + orderField + u" limit 256"_s, st);
    return r;
}

// One markdown row per Row, in the order they were measured.
void printRows(QTextStream &out, const QList<Row> &rows)
{
    out << u"| screen | statement | span | target | rows | vesk: median (min–max) | raw SQLite: median (min–max) | vesk / raw |"_s
        << Qt::endl;
    out << u"|---|---|---|---|---|---|---|---|"_s << Qt::endl;
    for (const Row &r : rows) {
        QString ratio;
        // The ratio appears only when both sides were timed and the raw median is above zero: 12
        // ms against 8 ms prints "1.50×". Rows without a raw side, such as 营业日报, leave it blank.
        if (!r.vesk.ms.isEmpty() && !r.raw.ms.isEmpty() && r.raw.median() > 0)
            ratio = QString::number(r.vesk.median() / r.raw.median(), 'f', 2) + u"×"_s;
        out << u"| "_s << r.report << u" | "_s << r.what << u" | "_s << r.span << u" | "_s << r.target
            << u" | "_s << r.rows << u" | "_s << cell(r.vesk) << u" | "_s << cell(r.raw) << u" | "_s << ratio
            << u" |"_s << Qt::endl;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Only set when the caller has not chosen a platform, so the screens can also be run visibly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 7;
    int years = Venue::Size::full().years;
    bool plans = false;
    const QStringList args = app.arguments();
    // A flag that needs a value is ignored when it comes last; unknown arguments are ignored.
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--runs"_s && i + 1 < args.size())
            runs = args.at(++i).toInt();
        else if (args.at(i) == u"--history-years"_s && i + 1 < args.size())
            years = args.at(++i).toInt();
        else if (args.at(i) == u"--plans"_s)
            plans = true;
    }
    QTextStream out(stdout);
    try {
        Venue::Place venue = Venue::ensure(Venue::Kind::Sqlite, Venue::DefaultSeed, Venue::Size::full(), &err);
        // A history length other than the full size's own gives a lengthened venue instead of the
        // cached one.
        if (years != Venue::Size::full().years)
            venue = Venue::lengthened(venue, Venue::Size::full(), years, &err);
        // The program's connection turns the file to WAL: it works on a copy, as the counter
        // bench does, and leaves the cached venue as it was made.
        QTemporaryDir dir(QDir(Venue::cacheDir()).filePath(u"reports-XXXXXX"_s));
        const QString work = dir.filePath(u"data.mdb"_s);
        err << u"copying the venue"_s << Qt::endl;
        // Flushed before anything is timed, so that no statement runs beside the disk's writing.
        if (!DurableFile::copy(venue.path, work))
            throw std::runtime_error("cannot copy the venue");
        // The copy gets owner read and write whatever mode the cached file had, since the
        // program's connection writes to it.
        QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // An empty base directory: the Data Source is already a full path.
        const Database db = Database::open(
            ConnectionString::compose({{u"Provider"_s, u"SQLite"_s}, {u"Data Source"_s, work}}), {},
            u"bench"_s);
        // The same statements on the same connection: its cache as warm as the program left it.
        RawSqlite raw(db);

        // Day and month end on the day before the last day, all time covers years years up to the
        // last day. If the last day is the 12th, the day is the 11th and the month runs from the
        // 12th of the month before to the 11th.
        const QDate last = venue.lastDay;
        const Period day = Period::day(last.addDays(-1));
        const Period month(last.addDays(-1).addMonths(-1).addDays(1), last.addDays(-1));
        const Period all(last.addYears(-years), last);
        const QList<std::pair<QString, Period>> spans = {
            {u"one day"_s, day}, {u"one month"_s, month}, {u"all time"_s, all}};
        // One day and one month share the 300 ms target; all time has a second.
        const auto target = [](const QString &span) {
            return span == u"one day"_s ? u"< 300 ms"_s : span == u"one month"_s ? u"< 300 ms"_s : u"< 1 s"_s;
        };

        // Two summed columns, so the footer and the raw count each sum two fields.
        const QList<GridColumn> recordColumns = GridColumns(Turnover::Table)
                                                    .rowNumber()
                                                    .add(u"结帐单号"_s, 90)
                                                    .add(u"顾客姓名"_s, 90)
                                                    .add(u"结帐方式"_s, 80)
                                                    .add(u"结帐时间"_s, 140)
                                                    .add(u"营业员"_s, 80)
                                                    .summed(u"实收金额"_s, 80)
                                                    .summed(u"消费金额"_s, 80);
        // No summed columns: these grids run with the footer off.
        const QList<GridColumn> itemColumns = GridColumns(ItemCount::Table)
                                                  .add(u"消费项目"_s, 160)
                                                  .computed(ItemCount::Quantity, ColumnKind::Integer, 90)
                                                  .computed(ItemCount::Amount, ColumnKind::Money, 90);
        const QList<GridColumn> detailColumns = GridColumns(BillHistory::Details)
                                                    .rowNumber()
                                                    .add(u"单据号"_s, 80)
                                                    .add(u"消费项目"_s, 120)
                                                    .summed(u"消费单价"_s, 70)
                                                    .add(u"消费数量"_s, 60)
                                                    .summed(u"消费金额"_s, 70)
                                                    .add(u"消费时间"_s, 140);
        const QList<GridColumn> totalColumns =
            GridColumns(Commissions::Table)
                .add(u"编号"_s, 80)
                .computed(Commissions::Total, ColumnKind::Money, 90, {}, true);
        // One summed column, 提成金额, for the footer and the raw count.
        const QList<GridColumn> commissionColumns = GridColumns(Commissions::Table)
                                                        .rowNumber()
                                                        .add(u"编号"_s, 60)
                                                        .add(u"姓名"_s, 80)
                                                        .add(u"结帐时间"_s, 90)
                                                        .add(u"单据号"_s, 80)
                                                        .summed(u"提成金额"_s, 80);

        QList<Row> rows;
        // Per span: turnover, its records grid, the grouped items read whole and as a grid, the
        // details grid and the commission totals; 营业日报 is added for the day and the month only.
        for (const auto &[span, period] : spans) {
            rows << statementRow(u"营业额查询"_s, u"turnover: sum(实收金额) of settled bills"_s, span,
                                 target(span), db, raw, Turnover::sum(period), runs);
            rows << gridRow(u"营业额查询"_s, u"settled bills: count, sums, first rows"_s, span, u"< 100 ms"_s,
                            db, raw, Turnover::records(period), recordColumns, true, u"结帐时间"_s,
                            u"结帐时间, id"_s, runs);
            rows << statementRow(u"营业项目统计"_s, u"items of the period, grouped (every row)"_s, span,
                                 target(span), db, raw, ItemCount::period(db, period), runs);
            rows << gridRow(u"营业项目统计"_s, u"items of the period: count, first rows"_s, span,
                            u"< 100 ms"_s, db, raw, ItemCount::period(db, period), itemColumns, false, QString(),
                            u"消费项目"_s, runs);
            rows << gridRow(u"历史消费明细查询"_s, u"settled details: count, sums, first rows"_s, span,
                            u"< 100 ms"_s, db, raw, BillHistory::details(period), detailColumns, true,
                            u"消费时间"_s, u"消费时间, ID"_s, runs);
            rows << statementRow(u"服务生提成统计"_s, u"commission per waiter (every row)"_s, span,
                                 target(span), db, raw, Commissions::totals(period), runs);
            if (span != u"all time"_s) {
                // Every statement of the report read to its end, as the screen asks for them.
                err << u"营业日报: every figure, "_s << span << Qt::endl;
                Row r{u"营业日报"_s, u"every figure (DayReport::compute), rows = settled bills"_s, span,
                      target(span), {}, {}, 0, {}};
                // Times the whole day report; rows holds its settled bill count, and the raw side
                // stays empty.
                r.vesk = measure(runs, [&] { r.rows = DayReport(db).compute(period).bills; });
                rows << r;
            }
        }
        // All-time statements that take no period, measured once rather than per span.
        rows << statementRow(u"营业项目统计"_s, u"items of all time, grouped (every row)"_s, u"all time"_s,
                             u"< 1 s"_s, db, raw, ItemCount::allTime(), runs);
        rows << gridRow(u"营业项目统计"_s, u"items of all time: count, first rows"_s, u"all time"_s,
                        u"< 1 s"_s, db, raw, ItemCount::allTime(), itemColumns, false, QString(),
                        u"消费项目"_s, runs);
        rows << statementRow(u"服务生提成统计"_s, u"commission per waiter, all time (on show)"_s,
                             u"all time"_s, u"< 1 s"_s, db, raw, Commissions::totals(), runs);
        rows << gridRow(u"服务生提成统计"_s, u"per waiter, all time: count, sum, first rows"_s, u"all time"_s,
                        u"< 1 s"_s, db, raw, Commissions::totals(), totalColumns, true, QString(), u"编号"_s,
                        runs);
        rows << gridRow(u"服务生提成明细"_s, u"every row: count, sum, first rows"_s, u"all time"_s,
                        u"< 100 ms"_s, db, raw, Commissions::rows(), commissionColumns, true, QString(),
                        u"id"_s, runs);
        rows << gridRow(u"服务生提成明细"_s, u"编号 = F007: count, sum, first rows"_s, u"all time"_s,
                        u"< 100 ms"_s, db, raw, Commissions::search(u"编号"_s, u"F007"_s), commissionColumns,
                        true, QString(), u"id"_s, runs);
        rows << gridRow(u"历史消费明细查询"_s, u"服务生编号 = F007 and the month"_s, u"one month"_s,
                        u"< 100 ms"_s, db, raw, BillHistory::searchDetails(u"服务生编号"_s, u"F007"_s, month),
                        detailColumns, true, QString(), u"ID"_s, runs);
        rows << gridRow(
            u"历史消费明细查询"_s, u"消费项目 = one item, all time"_s, u"all time"_s, u"< 100 ms"_s, db, raw,
            BillHistory::searchDetails(
                u"消费项目"_s, raw.textOf(u"select 消费项目 from 结帐明细 where ID = 1000"_s), std::nullopt),
            detailColumns, true, QString(), u"ID"_s, runs);
        rows << gridRow(u"历史帐单信息查询"_s, u"every record: count, sums, first rows"_s, u"all time"_s,
                        u"< 100 ms"_s, db, raw, BillHistory::records(), recordColumns, true, QString(),
                        u"id"_s, runs);
        rows << gridRow(u"历史帐单信息查询"_s, u"结帐单号 like %123456%"_s, u"all time"_s, u"< 1 s"_s, db,
                        raw, BillHistory::searchRecords(u"结帐单号"_s, u"123456"_s), recordColumns, true,
                        QString(), u"id"_s, runs);
        rows << gridRow(u"历史帐单信息查询"_s, u"手牌号码 like %A001%"_s, u"all time"_s, u"< 1 s"_s, db, raw,
                        BillHistory::searchRecords(u"手牌号码"_s, u"A001"_s), recordColumns, true, QString(),
                        u"id"_s, runs);
        rows << gridRow(u"历史帐单信息查询"_s, u"顾客姓名 like %张%"_s, u"all time"_s, u"< 1 s"_s, db, raw,
                        BillHistory::searchRecords(u"顾客姓名"_s, u"张"_s), recordColumns, true, QString(),
                        u"id"_s, runs);

        // The long lists as their screens open them: the first rows without waiting for the
        // totals, which are read aside.
        rows << gridRow(u"营业额查询"_s, u"settled bills: first rows, totals aside"_s, u"all time"_s, u"< 100 ms"_s,
                        db, raw, Turnover::records(all), recordColumns, true, u"结帐时间"_s, u"结帐时间, id"_s, runs,
                        true);
        rows << gridRow(u"历史消费明细查询"_s, u"settled details: first rows, totals aside"_s, u"all time"_s,
                        u"< 100 ms"_s, db, raw, BillHistory::details(all), detailColumns, true, u"消费时间"_s,
                        u"消费时间, ID"_s, runs, true);
        rows << gridRow(u"服务生提成明细"_s, u"every row: first rows, totals aside"_s, u"all time"_s, u"< 100 ms"_s,
                        db, raw, Commissions::rows(), commissionColumns, true, QString(), u"id"_s, runs, true);
        rows << gridRow(u"历史帐单信息查询"_s, u"every record: first rows, totals aside"_s, u"all time"_s,
                        u"< 100 ms"_s, db, raw, BillHistory::records(), recordColumns, true, QString(), u"id"_s, runs,
                        true);

        // The screen itself: 营业项目统计 with the period picked, 统计 pressed, until it is
        // painted (the period's items, their count, all time's items and the period's takings).
        {
            RunState run;
            run.db = db;
            run.CurrentOperator = Venue::operatorName();
            run.permissions = Permissions::all();
            SilentPrompt prompt;
            // The reader device is made from the run's ini with the system temporary directory as
            // its folder.
            const std::unique_ptr<ReaderDevice> device = makeReaderDevice(run.ini, QDir::tempPath());
            CardReader reader(*device, prompt);
            // The real screen: pressing 统计 reads the period's items, their count, all time's items
            // and the period's takings.
            TItemCountFm screen(ScreenContext{db, SessionView(run), prompt, reader});
            screen.show();
            // Lets the screen's first show settle before any run is timed.
            QApplication::processEvents();
            for (const auto &[span, period] : {std::pair{u"one month"_s, month}, std::pair{u"all time"_s, all}}) {
                Row r{u"营业项目统计"_s, u"统计 pressed, to the painted screen"_s, span, u"< 100 ms"_s, {}, {}, 1, {}};
                err << r.report << u": "_s << r.what << u", "_s << span << Qt::endl;
                // The period is set once per span; every run presses the same button over it.
                screen.findChild<PeriodPicker *>(u"periodPicker"_s)->setPeriod(period);
                auto *count = screen.findChild<QPushButton *>(u"countButton"_s);
                // Each run times the click, the events it posts and a synchronous repaint, to the
                // screen as painted.
                r.vesk = measure(runs, [&] {
                    count->click();
                    QApplication::processEvents();
                    screen.repaint();
                });
                rows << r;
            }
        }

        // The same long statement on the thread that runs the windows and on a pool thread over
        // its own connection (as a report's totals are read aside): whether the UI thread's
        // vector state slows SQLite down.
        {
            // The all-time details wrapped in one count and two sums, the statement a details
            // footer needs.
            Statement totals(u"select count(*), sum(消费金额), sum(消费单价) from ("_s);
            totals.append(BillHistory::details(all)).sql(u") as t"_s);
            // Through the data layer and raw SQLite on the thread that runs the windows.
            Row here = statementRow(u"历史消费明细查询"_s, u"count and sums, on the UI thread"_s, u"all time"_s,
                                    u"< 1 s"_s, db, raw, totals, runs);
            rows << here;
            Row aside{u"历史消费明细查询"_s, u"count and sums, read aside (own thread and connection)"_s,
                      u"all time"_s, u"< 1 s"_s, {}, {}, 1, {}};
            err << aside.report << u": "_s << aside.what << Qt::endl;
            // A new aside read is built and read in each run, so its cost is part of the time;
            // there is no raw side.
            aside.vesk = measure(runs, [&] { AsideRead(db, totals).row(); });
            rows << aside;
        }

        // Markdown for stdout: a heading, a line naming the venue file, its years, its last day
        // and the runs, then the table.
        out << u"## The report screens at venue scale"_s << Qt::endl << Qt::endl;
        out << u"Venue: "_s << QFileInfo(venue.path).fileName() << u" ("_s << years << u" years), last day "_s
            << last.toString(Qt::ISODate) << u"; the day and month end the day before. "_s << runs
            << u" runs each (3 when over a second)."_s << Qt::endl
            << Qt::endl;
        printRows(out, rows);
        if (plans) {
            out << Qt::endl
                << u"### Query plans (EXPLAIN QUERY PLAN of the statement as the raw column runs it)"_s
                << Qt::endl
                << Qt::endl;
            QSet<QString> seen;
            // Keyed on screen and statement without the span, so a description repeated across
            // spans prints only the first span's plan, the one day's.
            for (const Row &r : rows) {
                const QString key = r.report + r.what;
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                out << u"- "_s << r.report << u", "_s << r.what << u": `"_s << r.plan << u"`"_s << Qt::endl;
            }
        }
        // Reached only on success; the temporary working copy is deleted when dir leaves the try
        // block, on either path.
        Database::remove(u"bench"_s);
    } catch (const DbError &e) {
        err << u"failed: "_s << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        err << u"failed: "_s << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}

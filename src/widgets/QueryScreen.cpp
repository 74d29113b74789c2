/*
 * Implements the shared base of the period reports and searches. setUp() builds the form and then
 * calls declare(), which finds the form's grids and buttons by object name and wires them to
 * search(), print() and reject(). Each show the program asks for resets the search boxes and calls
 * the subclass's load(). load() fills grids through run(), runOrSayNothingFound() or
 * showPeriodRows(). Grid queries, counts, turnover and printing run inside guard(), so a failure
 * reaches the operator through m_ctx.prompt instead of leaving a slot as an exception.
 */
#include "QueryScreen.h"

#include "queries/Turnover.h"
#include "widgets/DataGrid.h"
#include "widgets/Guard.h"
#include "widgets/PeriodPicker.h"
#include "widgets/PrintRows.h"
#include "widgets/Prompt.h"
#include "widgets/ValueLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

// Searches the whole child tree by object name. A missing child logs the screen's and the child's
// names and yields null, so a spec that names something the form lacks shows up in the log.
template <class T> T *formChild(const QObject *screen, const QString &name)
{
    T *child = screen->findChild<T *>(name);
    if (!child)
        qWarning("QueryScreen %s: the form has no %s", qUtf8Printable(screen->objectName()), qUtf8Printable(name));
    return child;
}

} // namespace

// The spec is taken by value and moved in, so a subclass can pass a braced QuerySpec temporary
// without copying its lists.
QueryScreen::QueryScreen(const ScreenContext &context, QuerySpec spec, QWidget *parent)
    : QDialog(parent), m_ctx(context), m_spec(std::move(spec))
{
}

QueryScreen::~QueryScreen() = default;

void QueryScreen::declare()
{
    // OR-ing keeps whatever other state flags the window already has.
    if (m_spec.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    for (const QueryGrid &g : std::as_const(m_spec.grids)) {
        DataGrid *shown = grid(g.name);
        shown->setDatabase(m_ctx.db);
        shown->setColumns(g.columns);
        if (g.footer) {
            // A report over years counts and sums millions of rows: its first rows show at once.
            shown->setTotalsAside(true);
            shown->setFooterVisible(true);
        }
        guard(m_ctx.prompt, shown);
    }
    // Each trigger name is tried first as a line edit, answering Return. Only when no line edit
    // has that name is it looked up as a button, so the warning names a trigger that is neither.
    for (const QString &name : std::as_const(m_spec.searchTriggers)) {
        if (auto *edit = findChild<QLineEdit *>(name))
            connect(edit, &QLineEdit::returnPressed, this, &QueryScreen::search);
        else if (auto *button = formChild<QPushButton>(this, name))
            connect(button, &QPushButton::clicked, this, &QueryScreen::search);
    }
    for (const QueryPrint &p : std::as_const(m_spec.prints)) {
        // The lambda captures the QueryPrint by value, so each button keeps its own template, grid
        // and table after the loop ends. The screen is the connection's context, so the connection
        // goes away with the screen.
        if (auto *button = formChild<QPushButton>(this, p.button))
            connect(button, &QPushButton::clicked, this, [this, p] { print(p); });
    }
    if (auto *button = formChild<QPushButton>(this, m_spec.closeButton))
        connect(button, &QPushButton::clicked, this, &QueryScreen::reject);
}

void QueryScreen::search()
{
    load();
}

void QueryScreen::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show the program asks for clears the value box, refills the column choices
    // and reloads, so restoring the window keeps the operator's results.
    if (!event->spontaneous()) {
        if (!m_spec.searchColumns.isEmpty()) {
            formChild<QLineEdit>(this, u"valueEdit"_s)->clear();
            auto *columns = formChild<QComboBox>(this, u"columnBox"_s);
            columns->clear();
            columns->addItems(m_spec.searchColumns);
            columns->setCurrentIndex(m_spec.searchColumn);
        }
        // Called after the boxes are reset, so load() reads the default column choice and an empty
        // value.
        load();
    }
    QDialog::showEvent(event);
}

DataGrid *QueryScreen::grid(const QString &name) const
{
    return formChild<DataGrid>(this, name);
}

// The statement is made inside the guarded lambda, so an exception while building it is reported
// like one while running it. setQuery is then never reached and the grid keeps its old rows.
bool QueryScreen::run(const QString &name, const std::function<Statement()> &statement, const QString &order)
{
    return guard(m_ctx.prompt, this, [&] { grid(name)->setQuery(statement(), order); });
}

void QueryScreen::runOrSayNothingFound(const QString &name, const std::function<Statement()> &statement)
{
    // The row count is checked only after a successful run. A failed run was already reported by
    // guard(), so the operator never gets both an error and the "nothing found" message.
    if (run(name, statement) && grid(name)->loadedRowCount() == 0)
        m_ctx.prompt.message(this, u"没有找到符合条件的记录"_s);
}

std::optional<Period> QueryScreen::showPeriodRows(const PeriodRows &rows, bool turnoverNow)
{
    // Both labels are emptied first, so a period that cannot be picked or rows that fail to run
    // leave no count or turnover from the previous period.
    auto *count = formChild<QLabel>(this, rows.countLabel);
    setValueText(count, {});
    setValueText(formChild<QLabel>(this, rows.turnoverLabel), {});
    std::optional<Period> period;
    // period() may throw. Under guard() that is reported and nothing is run.
    if (!guard(m_ctx.prompt, this, [&] { period = formChild<PeriodPicker>(this, u"periodPicker"_s)->period(); }))
        return std::nullopt;
    if (run(rows.grid, [&] { return rows.rows(*period); }, rows.order)) {
        DataGrid *shown = grid(rows.grid);
        // Counting can fail, so even the deferred count is read under guard(). It captures the
        // label and grid pointers, not the PeriodRows.
        const auto showCount = [this, count, shown] {
            guard(m_ctx.prompt, this, [&] { setValueText(count, QString::number(shown->totalCount())); });
        };
        // When the grid counts aside, the total is not known yet. The label shows a placeholder
        // until the first totalsShown. The connection is single-shot and has the label as its
        // context, so later totals do not rewrite it, and a destroyed label drops it.
        if (shown->totalsPending()) {
            setValueText(count, u"正在统计..."_s);
            connect(shown, &DataGrid::totalsShown, count, showCount, Qt::SingleShotConnection);
        } else {
            showCount();
        }
    }
    // The turnover depends only on the picked period, so it is shown even when the rows failed to
    // run.
    if (turnoverNow)
        showTurnover(rows.turnoverLabel, *period);
    return period;
}

// The label gets the text only if Turnover::total() returns, and that text is the total's
// toString().
void QueryScreen::showTurnover(const QString &label, const Period &period)
{
    guard(m_ctx.prompt, this, [&] {
        setValueText(formChild<QLabel>(this, label), Turnover(m_ctx.db).total(period).toString());
    });
}

void QueryScreen::print(const QueryPrint &p)
{
    // Prints the rows of the named grid with the spec's template. The table supplies the kinds of
    // the columns the grid does not show.
    guard(m_ctx.prompt, this, [&] { printRows(this, m_ctx.prompt, p.printTemplate, *grid(p.grid), p.table); });
}

#pragma once
// The screen every period report and search over past business is declared with: the grids of
// its form and their columns, the lists its print buttons print, what runs its search and what
// closes it, wired once for all of them. The form (a Designer file) lays each screen out; the
// screen itself says what showing it and searching read.

#include "db/Period.h"
#include "db/Statement.h"
#include "widgets/GridColumns.h"
#include "widgets/ScreenContext.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class DataGrid;

// A grid of the form: its object name, its columns, and whether its footer counts and sums.
struct QueryGrid
{
    QString name{};
    QList<GridColumn> columns{};
    bool footer{false};
};

// A print button of the form and the list it prints over the rows of one of its grids.
struct QueryPrint
{
    QString button{};
    QString grid{};
    QString printTemplate{}; // a template resource
    QString table{};         // gives the kinds of the columns the grid does not show
};

struct QuerySpec
{
    // Every member has an initializer, so a declaration names only what it gives. The form names
    // the screen (its class name) and captions it.
    bool maximized{false};
    QList<QueryGrid> grids{};
    QList<QueryPrint> prints{};
    QString closeButton{};
    // What runs search(): buttons when clicked, line edits on Return.
    QStringList searchTriggers{};
    // The choices of the form's column box ("columnBox") and the one chosen, set again, with the
    // value box ("valueEdit") emptied, every time the screen is shown; none: the form has no box.
    QStringList searchColumns{};
    int searchColumn{0};
};

// The period figures of a report: the grid's rows of the picked period and their count beside
// one label, the turnover of the period beside another.
struct PeriodRows
{
    QString grid{};
    std::function<Statement(const Period &)> rows;
    QString order{}; // the grid's order; empty: its own
    QString countLabel{};
    QString turnoverLabel{};
};

class QueryScreen : public QDialog
{
    Q_OBJECT

public:
    ~QueryScreen() override;

protected:
    QueryScreen(const ScreenContext &context, QuerySpec spec, QWidget *parent = nullptr);

    // Sets the screen's form (Designer's Ui:: class) up and wires it by the declaration; the
    // screen keeps the form.
    template <class Form> std::unique_ptr<Form> setUp()
    {
        auto form = std::make_unique<Form>();
        form->setupUi(this);
        declare();
        return form;
    }
    // What the screen reads when it is shown (each time it is, by the program).
    virtual void load() = 0;
    // What the search triggers run; reading again what showing read unless the screen says
    // otherwise.
    virtual void search();

    DataGrid *grid(const QString &name) const;
    // Runs the statement into the grid, in that order; false when making or running it failed
    // (refused, say), the operator told why and the grid as it was.
    bool run(const QString &grid, const std::function<Statement()> &statement, const QString &order = {});
    // run(), and "没有找到符合条件的记录" when the statement found no row.
    void runOrSayNothingFound(const QString &grid, const std::function<Statement()> &statement);
    // Empties both labels, picks the period and shows its rows and their count; then, unless
    // more is to be shown first, the turnover. Returns the period, or nothing when it could not be
    // picked (the operator was told why).
    std::optional<Period> showPeriodRows(const PeriodRows &rows, bool turnoverNow = true);
    // The turnover of the period beside the label; a turnover that failed leaves it empty: "0"
    // would read as a day without business.
    void showTurnover(const QString &label, const Period &period);

    void showEvent(QShowEvent *event) override;

    ScreenContext m_ctx;

private:
    void declare();
    void print(const QueryPrint &print);

    QuerySpec m_spec;
};

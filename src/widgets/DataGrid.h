#pragma once
// The read-only grid of every list screen, over one select: the view of a ResultModel, whose
// pager reads the rows a block at a time as the view scrolls, and a footer with the count and the
// sums of the whole result.
//
// The rows loaded are a window of the result (see ResultPager): rows are addressed by their index
// in that window (currentRow(), value(), setCurrentRow()). Scrolling above the window's first row
// reads the block before it, which moves every index down by the rows read; what must stay the
// same row across that is kept by its row number, not its index. Ctrl+Home and Ctrl+End read the
// first and the last rows by key.

#include "db/ResultPager.h"
#include "widgets/GridColumns.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class GridCellPainter;
class QKeyEvent;
class QLabel;
class QTimer;
class QTableView;
class ResultModel;

class DataGrid : public QWidget
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDatabase(const Database &db);
    const Database &database() const;
    // Empties the grid; the rows come with the next setQuery() or refresh().
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const;

    // Runs base, a select without "order by" whose result has every column of setColumns(), and
    // shows its first rows with the first row current (ResultPager::setQuery()). Throws DbError;
    // the grid is then empty.
    void setQuery(const Statement &base, const QString &defaultOrderField = {},
                  Qt::SortOrder order = Qt::AscendingOrder);
    // Runs the query again with the same order and keeps the current row: the same row, wherever
    // the new result puts it, or else the row that now stands where it stood
    // (ResultPager::refresh()). Throws DbError, leaving the rows shown as they were.
    void refresh();
    // What a click on the column's header does, ascending or descending. The field must be one of
    // setColumns(); anything else is ignored. Throws DbError, leaving rows and order as they were.
    void sortBy(const QString &field, Qt::SortOrder order);

    // Shows the first row, in the grid's order, whose field holds the value or one after it and
    // makes it current (ResultPager::seek()); true when found. When none does, the last rows
    // show, the last of them current, and false is returned. Throws DbError.
    bool seek(const QString &field, const SqlValue &value);
    // seek() on a text field, where the row found must also begin with the prefix: when it does
    // not, nothing moves and false is returned.
    bool seekPrefix(const QString &field, const QString &prefix);

    // The statement setQuery() was last given; empty before.
    const Statement &query() const;
    // Every row of the query, every column of it, in the order the grid shows them (what a
    // printed list reads); the query itself until it has run.
    Statement orderedQuery() const;

    // The footer (hidden at first) shows the row count under the first visible column and the
    // sums of the summed columns under theirs; the count and the sums are read with every query
    // while it shows.
    void setFooterVisible(bool visible);
    // Reads the footer's count and sums aside (ResultPager::setTotalsAside()): a report over
    // years shows its first rows at once and "正在统计..." under them until the totals come,
    // the window painting meanwhile. Totals that come within a moment show with the rows.
    void setTotalsAside(bool aside);
    // Whether the footer waits for totals read aside.
    bool totalsPending() const;
    // What the footer shows under that column: "共 N 条", a sum or nothing. Kept up to date
    // while the footer is hidden too, except for the sums, which are only read while it shows.
    QString footerText(const QString &field);

    // The number of rows of the whole result (ResultPager::totalCount()). A failed count is
    // reported through queryFailed() and gives the rows loaded.
    qint64 totalCount();
    // The rows loaded: the window of the result the view holds.
    int loadedRowCount() const;

    // The current row's index in the window; -1 when there is no current row.
    int currentRow() const;
    // Makes the row at that index of the window current, reading further blocks after the window
    // as needed to reach it (throws DbError if that fails); a row past the end of the result, or
    // a negative one, leaves no current row.
    void setCurrentRow(int row);

    // The row number of the row at that index of the window; -1 for no such row, and on a grid
    // without a row-number column.
    qint64 rowNumber(int row) const;
    // Makes the row with that row number current, wherever the grid's order puts it, reading the
    // rows around it when it is not loaded. When no row of the result has it, or the grid has no
    // row-number column, nothing moves and false is returned. Throws DbError.
    bool selectRowNumber(qint64 rowNumber);

    // The value at that index of the window, as the database returned it; an invalid QVariant
    // for a row not loaded or a field not among the columns.
    QVariant value(int row, const QString &field) const;
    // The text the grid shows in that cell.
    QString displayText(int row, const QString &field) const;

    // Names the grid and its view, for screen readers. It hides QWidget's function of that
    // name so that a form's generated code, which calls it on the grid, reaches the view that
    // holds the keyboard focus.
    void setAccessibleName(const QString &name);

    QTableView *view() const { return m_view; }

signals:
    // The current row's index changed: another row became current, or the rows read before the
    // window moved the same row down.
    void currentRowChanged(int row);
    // A double click on a row, or Enter with a current row. While nobody listens, Enter is left
    // to the dialog (its default button).
    void rowActivated(int row);
    // A statement that the view or a header click ran failed (the grid read further rows while
    // scrolling, or sorted). Screens show the message, with the details (the driver's words and
    // the statement, DbError::details()) behind the box's details button; the public functions
    // throw instead.
    void queryFailed(const QString &message, const QString &details);
    // Totals read aside came and show in the footer.
    void totalsShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ResultPager &pager() const;
    int columnIndex(const QString &field) const;
    void windowShown(int current);
    void widenToContent();
    void prependBlock();
    void readBeforeWhenAtTop();
    void windowKey(const QKeyEvent *key);
    void headerClicked(int section);
    void updateSortIndicator();
    void showSortIndicator(int section, Qt::SortOrder order);
    void updateFooter();
    QString footerTextAt(int column);
    void reportFailure(const DbError &error);
    int firstVisibleColumn() const;
    void selectRow(int row);
    void reportCurrentRow();
    void pollTotals();

    QTimer *m_totalsPoll = nullptr; // while totals read aside are pending
    QList<int> m_headerHints; // each column's header width, measured when first needed
    bool m_footerVisible = false;
    bool m_wideningFooter = false; // while columns widen to their footer texts
    bool m_quiet = false; // while rows are replaced, the passing current rows are not reported
    int m_reportedRow = -1;

    ResultModel *m_model = nullptr;
    GridCellPainter *m_cells = nullptr;
    QTableView *m_view = nullptr;
    QWidget *m_footer = nullptr;
    QWidget *m_footerStrip = nullptr; // spans the view's viewport, so cells scrolled out are clipped
    QList<QLabel *> m_footerLabels;
};

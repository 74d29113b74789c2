#pragma once
// The rows of one select, for a view that shows them a screenful at a time. Ordering, counting
// and summing are left to the database, and rows are read a block at a time, by key, so that a
// list over half a million bills opens as quickly as one over ten. Every statement runs through
// Database, prepared once per text in the connection's statement cache.
//
// The rows loaded are a window of the result: contiguous in the pager's order, starting at its
// first row unless a seek, a refresh or a jump to the last rows started them further on. Rows are
// addressed by their index in that window. Reading the block before the window moves every index
// down by the rows read; what must stay the same row across that is kept by its row number.
// totalCount() and the sums always speak of the whole result.
//
// A function that reads either changes the window whole or, when it throws DbError, leaves it as
// it was; an Observer is told around every change.

#include "db/AsideRead.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

struct PagedColumn
{
    QString field; // a column of the query's result, spelt as the result names it (ASCII case aside)
    ColumnKind kind = ColumnKind::Text;
    bool summed = false; // its sum is read with the count (Integer, Money and Factor columns only)
};

class ResultPager
{
public:
    // Rows read by one statement, block after block.
    static constexpr int BlockSize = 256;
    // Rows read before a row that a seek or a refresh goes to: more than a screen shows above it.
    static constexpr int RowsBeforeJump = 64;

    // Told before and after the window changes, so that a view over it can follow.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void windowAboutToChange() = 0;
        // The rows are all new; the row at `current` is the one to make current (-1: none).
        virtual void windowChanged(int current) = 0;
        // `count` rows go in at `first`: 0 for the rows before the window, else its end.
        virtual void rowsAboutToBeAdded(int first, int count) = 0;
        virtual void rowsAdded() = 0;
    };

    void setObserver(Observer *observer) { m_observer = observer; }

    void setDatabase(const Database &db) { m_db = db; }
    const Database &database() const { return m_db; }
    // Empties the window; the rows come with the next setQuery(). The observer is not told: a
    // view changes its own columns with these.
    void setColumns(const QList<PagedColumn> &columns);
    // The index of the column with that field; -1 for none.
    int columnIndex(const QString &field) const;

    // Whether the count and the sums are read with every query and refresh, for a footer that
    // shows them. Off, the count is read when first asked for and sums are not read at all.
    // Turning it on with a query running reads them at once; throws DbError, keeping what it had.
    void setTotalsRead(bool read);
    // Reading the totals aside: a query or refresh starts them on a thread of their own, over a
    // connection of their own, reads its rows meanwhile, and waits at most `milliseconds` for
    // them; totals that take longer come later, through takeTotals(), while the window shows.
    // Negative (the default): they are read with the rows, on the calling thread.
    void setTotalsAside(int milliseconds) { m_totalsWait = milliseconds; }
    // Whether totals read aside have not come yet; count and sums are then unknown.
    bool totalsPending() const { return bool(m_pending); }
    // Takes totals read aside once they have come: true when they did now. Throws the DbError
    // their read threw; they are then no longer pending.
    bool takeTotals();

    // Runs base, a select without "order by" whose result has every column, and reads its first
    // rows, the first of them current. An empty order field leaves the order to the row-number
    // column, if the columns have one, else to the columns from left to right. Throws DbError;
    // the window is then empty (and stays so on refresh() until a query succeeds).
    void setQuery(const Statement &base, const QString &orderField = {},
                  Qt::SortOrder order = Qt::AscendingOrder);
    // Runs the query again with the same order around the row at `current`: the same row, found
    // by its row number wherever the new result puts it, or else the row that now stands where it
    // stood (the last row when none comes after it). Returns its index, the row to make current.
    // With no current row the first row is. Without a row-number column the window starts at the
    // first row and reaches the same index. Throws DbError, leaving the window as it was.
    int refresh(int current);
    // The field must be one of the columns; anything else is ignored. The window starts again at
    // the first row. Throws DbError, leaving window and order as they were.
    void sortBy(const QString &field, Qt::SortOrder order);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // What a seek did: whether it found the row, and the row to make current when the window
    // moved (-1 when it did not move).
    struct Found
    {
        bool found = false;
        int row = -1;
    };
    // Goes to the first row, in the pager's order, whose field holds the value or one after it
    // (">= value" in ascending order, "<= value" in descending): the window becomes the block that
    // starts at it and the rows that fill a screen before it, read by key, so the rows before it
    // are never walked. When no row holds the value or one after it, the window becomes the last
    // block, its last row the one to make current, and nothing is found. A NULL holds no value.
    // A field that is not the sort field leaves the order as it is: the row found is the first in
    // that field's ascending order (ties by row number), where the order puts it. Before a query,
    // for a field not among the columns, and without a row-number column (which pages by offset)
    // nothing moves. Throws DbError, leaving the window as it was.
    Found seek(const QString &field, const SqlValue &value);
    // seek() on a text field, where the row found must also begin with the prefix, letter case
    // counting: when the first row at or after the prefix does not, nothing moves.
    Found seekPrefix(const QString &field, const QString &prefix);
    // The index of the row with that row number, wherever the order puts it: among the rows
    // loaded, or else read with the rows around it by key, as seek() does. -1 when no row of the
    // result has it, or without a row-number column; the window then stays. Throws DbError.
    int findRowNumber(qint64 rowNumber);
    // The first block, its first row the one to make current; the last block, its last row.
    // Throw DbError, leaving the window as it was.
    int toFirstRows();
    int toLastRows();

    // Whether the result may have rows before the window's first and after its last.
    bool hasRowsBefore() const { return m_moreBefore; }
    bool hasRowsAfter() const { return m_moreAfter; }
    // Reads the rows after the window (at least `count` of them, while there are) and adds them
    // at its end; without a row-number column, by offset. Returns how many came. Throws DbError.
    int readAfter(int count = BlockSize);
    // Reads the rows after the window up to the one at that index, by one statement.
    void readThrough(int row);
    // Reads the block before the window and adds it at its start; returns how many came.
    int readBefore();
    // After a failure to read them, so that a view does not ask again at every layout.
    void stopReadingAfter() { m_moreAfter = false; }
    void stopReadingBefore() { m_moreBefore = false; }

    // The rows of the window.
    int rowCount() const { return int(m_rows.size()); }
    // The value at that index of the window and that column, as the database returned it; an
    // invalid QVariant outside the window or the columns.
    QVariant value(int row, int column) const;
    // The row number (the first row-number column's value) of the row at that index; -1 for no
    // such row, and without a row-number column.
    qint64 rowNumber(int row) const;

    // The number of rows of the whole result. A first block that holds the whole result is its
    // count; otherwise the database counts when totals are read or when this is first asked after
    // the query ran: counting millions of rows costs what reading them does. Totals pending are
    // waited for. Throws DbError; a failed count is not kept.
    qint64 totalCount();
    // The sum of that column over the whole result, as the database returned it (NULL for no
    // rows); nothing for a column not summed, or while totals are not read.
    std::optional<QVariant> sum(int column) const;

    // The statement setQuery() was last given; empty before.
    const Statement &query() const { return m_base; }
    // Every row of the query, every column of it, in the pager's order (what a printed list
    // reads); the query itself until it has run.
    Statement orderedQuery() const;

private:
    // Rows read to be shown together, in the pager's order, and the one to make current.
    struct Window
    {
        QList<QVariantList> rows;
        bool moreBefore = false;
        bool moreAfter = false;
        int current = -1;
        std::optional<qint64> count; // of the whole result, when read with the rows
    };
    struct Totals
    {
        std::optional<qint64> count; // nothing when not counted
        QVariantList sums;           // by column, invalid where not summed; empty when not read
    };

    // Whether a query ran; nothing is read before.
    bool hasQuery() const { return !m_names.isEmpty(); }
    bool pagesByKey() const { return m_rowNumberColumn >= 0; }
    void resolveNames();
    QString quotedName(int column) const;
    QVariant keyValue(const QVariant &stored) const;
    Totals readTotals() const;
    Statement totalsStatement(QList<int> &summed) const;
    Totals totalsFrom(const QVariantList &row, const QList<int> &summed) const;
    // The totals of a query about to be shown: startTotals() before its rows are read,
    // startedTotals() after, which reads them now, or waits for those read aside, or leaves them
    // pending.
    void startTotals();
    Totals startedTotals();
    Statement select(bool withCount = false) const;
    QString orderClause(Qt::SortOrder order) const;
    QList<QVariantList> readRows(const QString &where, const QVariantList &keys, Qt::SortOrder order,
                                 int count = BlockSize, qint64 offset = 0,
                                 std::optional<qint64> *resultCount = nullptr) const;
    QList<QVariantList> readFrom(const QVariantList &row, Qt::SortOrder order, bool including,
                                 int count = BlockSize) const;
    void addNullsAfter(QList<QVariantList> &rows, Qt::SortOrder order, int count = BlockSize) const;
    Window firstWindow(int rowsWanted = 1) const;
    Window lastWindow() const;
    Window windowAt(const QVariantList &row, QList<QVariantList> after = {}) const;
    bool seeksInOrder(int column) const;
    QList<QVariantList> readAtOrAfter(int column, const QVariant &value) const;
    Found seekRow(const QString &field, const SqlValue &value, const QString *prefix);
    int show(Window window, const Totals *totals);
    void clear();
    void addRows(QList<QVariantList> rows, bool atStart);

    Database m_db;
    QList<PagedColumn> m_columns;
    Statement m_base;
    bool m_ran = false; // setQuery() was called, whether or not it succeeded
    QStringList m_names; // the result's own spelling of each column's field; empty until resolved
    // The first row-number column: it breaks the sort column's ties, so that a row's values in the
    // two are its key in the order. -1 when the columns have none; the pager then reads by offset.
    int m_rowNumberColumn = -1;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_totalsRead = false;
    int m_totalsWait = -1;
    struct Pending
    {
        std::shared_ptr<AsideRead> read;
        QList<int> summed;
        QElapsedTimer started;
    };
    std::optional<Pending> m_pending;
    std::optional<qint64> m_count;
    QVariantList m_sums;
    QList<QVariantList> m_rows;
    bool m_moreBefore = false;
    bool m_moreAfter = false;
    Observer *m_observer = nullptr;
};

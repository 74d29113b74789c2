#include "ResultPager.h"

#include <QSqlRecord>
#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

// Rows are read in blocks, each by a statement of its own that is finished before anything else
// runs, rather than by one forward-only query kept open while the operator scrolls. The whole
// program shares one connection, and a result left open would hold it: the SQL Server driver
// refuses any other statement on a connection with pending results, the PostgreSQL driver reads a
// forward-only result row by row and must drain it before the next statement, and an open SQLite
// read keeps other counters' writes waiting.
//
// A block is found by key, not by offset. The order is the sort column and then the row number,
// which is unique, so a row's values in the two are its place in the order, and the block after
// the window is "where s >= ? and (s > ? or id > ?) order by s, id" from the window's last row
// (the leading range lets the database walk its index on s from the key on); the block before
// the window is the same from its first row in the reverse order. A block costs the same at the
// millionth row as at the first, where an offset costs a walk over every row before it, and rows
// written meanwhile before the key shift nothing: no row shows twice and none is skipped. The
// statements' text is the same for every block, only the bound keys differ, so the statement
// cache prepares each once.
// Columns without a row number (a grouped result) have no such key: the pager reads by offset,
// its window always starts at the first row, and it cannot seek.

namespace {

bool isSummable(const PagedColumn &column)
{
    return column.summed && (column.kind == ColumnKind::Integer || column.kind == ColumnKind::Money ||
                             column.kind == ColumnKind::Factor);
}

bool sameAsciiCaseless(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a.at(i), y = b.at(i);
        if (x != y && (x.unicode() > 127 || y.unicode() > 127 || x.toLower() != y.toLower()))
            return false;
    }
    return true;
}

Qt::SortOrder reversed(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

QVariantList rowOf(const Cursor &cursor, int columns)
{
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(cursor.raw(i));
    return row;
}

} // namespace

void ResultPager::setColumns(const QList<PagedColumn> &columns)
{
    m_columns = columns;
    m_names.clear();
    m_rowNumberColumn = -1;
    for (int i = 0; i < m_columns.size() && m_rowNumberColumn < 0; ++i) {
        if (m_columns.at(i).kind == ColumnKind::RowNumber)
            m_rowNumberColumn = i;
    }
    if (columnIndex(m_sortField) < 0) {
        m_sortField.clear();
        m_sortOrder = Qt::AscendingOrder;
    }
    m_rows.clear();
    m_moreBefore = m_moreAfter = false;
    m_count = 0;
    m_sums.clear();
    m_pending.reset();
}

int ResultPager::columnIndex(const QString &field) const
{
    if (field.isEmpty())
        return -1;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field == field)
            return i;
    }
    return -1;
}

void ResultPager::setTotalsRead(bool read)
{
    if (read == m_totalsRead)
        return;
    m_totalsRead = read;
    m_pending.reset();
    if (read && hasQuery()) {
        const Totals totals = readTotals();
        m_count = totals.count;
        m_sums = totals.sums;
    }
}

void ResultPager::setQuery(const Statement &base, const QString &orderField, Qt::SortOrder order)
{
    m_base = base;
    m_ran = true;
    m_names.clear();
    if (!orderField.isEmpty() && columnIndex(orderField) < 0)
        qWarning("ResultPager: %s is not a column; rows keep their own order", qUtf8Printable(orderField));
    m_sortField = columnIndex(orderField) >= 0 ? orderField : QString();
    m_sortOrder = m_sortField.isEmpty() ? Qt::AscendingOrder : order;
    try {
        resolveNames();
        startTotals();
        Window first = firstWindow();
        const Totals totals = startedTotals();
        show(std::move(first), &totals);
    } catch (const DbError &) {
        m_pending.reset();
        m_names.clear();
        clear();
        throw;
    }
}

int ResultPager::refresh(int current)
{
    if (!m_ran)
        return -1;
    // The current row's values, read before the names may change.
    const QVariantList row = current >= 0 && current < m_rows.size() ? m_rows.at(current) : QVariantList();
    if (m_names.isEmpty()) {
        try {
            resolveNames();
        } catch (const DbError &) {
            clear();
            throw;
        }
    }
    // Totals already pending belong to the rows as they were.
    const std::optional<Pending> before = std::move(m_pending);
    m_pending.reset();
    try {
        startTotals();
        Window window;
        if (!pagesByKey() || row.isEmpty()) {
            window = firstWindow(std::max(current, 0) + 1);
        } else {
            // The row as it is now, wherever its sort value has taken it; when it is gone, its
            // old key still says where it stood, and the window starts with the row after it.
            const QList<QVariantList> now = readRows(quotedName(m_rowNumberColumn) + u" = ?"_s,
                                                     {keyValue(row.at(m_rowNumberColumn))}, m_sortOrder, 1);
            window = windowAt(now.isEmpty() ? row : now.first());
        }
        const Totals totals = startedTotals();
        return show(std::move(window), &totals);
    } catch (const DbError &) {
        m_pending = before;
        throw;
    }
}

void ResultPager::sortBy(const QString &field, Qt::SortOrder order)
{
    if (columnIndex(field) < 0) {
        qWarning("ResultPager: cannot sort by %s, not a column", qUtf8Printable(field));
        return;
    }
    const QString oldField = m_sortField;
    const Qt::SortOrder oldOrder = m_sortOrder;
    m_sortField = field;
    m_sortOrder = order;
    if (!hasQuery())
        return;
    try {
        // The order changes nothing of the count and the sums.
        show(firstWindow(), nullptr);
    } catch (const DbError &) {
        m_sortField = oldField;
        m_sortOrder = oldOrder;
        throw;
    }
}

ResultPager::Found ResultPager::seek(const QString &field, const SqlValue &value)
{
    return seekRow(field, value, nullptr);
}

ResultPager::Found ResultPager::seekPrefix(const QString &field, const QString &prefix)
{
    return seekRow(field, SqlValue::text(prefix), &prefix);
}

ResultPager::Found ResultPager::seekRow(const QString &field, const SqlValue &value, const QString *prefix)
{
    const int column = columnIndex(field);
    if (column < 0 || !hasQuery() || !pagesByKey()) {
        qWarning("ResultPager: cannot seek on %s", qUtf8Printable(field));
        return {};
    }
    QList<QVariantList> found = readAtOrAfter(column, m_db.bindValue(value));
    if (prefix && (found.isEmpty() || !found.first().at(column).toString().startsWith(*prefix)))
        return {};
    if (found.isEmpty())
        return {false, show(lastWindow(), nullptr)};
    const QVariantList row = found.first();
    // A block in the pager's order from the row on is what the window needs after it.
    if (!seeksInOrder(column))
        found.clear();
    return {true, show(windowAt(row, std::move(found)), nullptr)};
}

int ResultPager::findRowNumber(qint64 number)
{
    if (!pagesByKey() || !hasQuery())
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (rowNumber(row) == number)
            return row;
    }
    const QList<QVariantList> found =
        readRows(quotedName(m_rowNumberColumn) + u" = ?"_s, {number}, m_sortOrder, 1);
    if (found.isEmpty())
        return -1;
    return show(windowAt(found.first()), nullptr);
}

int ResultPager::toFirstRows()
{
    return hasQuery() ? show(firstWindow(), nullptr) : -1;
}

int ResultPager::toLastRows()
{
    return hasQuery() && pagesByKey() ? show(lastWindow(), nullptr) : -1;
}

int ResultPager::readAfter(int count)
{
    if (!hasQuery())
        return 0;
    QList<QVariantList> rows;
    if (!pagesByKey())
        rows = readRows({}, {}, m_sortOrder, count, m_rows.size());
    else if (m_rows.isEmpty())
        rows = readRows({}, {}, m_sortOrder, count);
    else
        rows = readFrom(m_rows.last(), m_sortOrder, false, count);
    const int added = int(rows.size());
    m_moreAfter = added == count;
    addRows(std::move(rows), false);
    return added;
}

void ResultPager::readThrough(int row)
{
    // The blocks up to the row are read by one statement, not one after the other.
    if (row >= m_rows.size() && m_moreAfter) {
        const int missing = row - int(m_rows.size()) + 1;
        readAfter((missing + BlockSize - 1) / BlockSize * BlockSize);
    }
}

int ResultPager::readBefore()
{
    if (!m_moreBefore || m_rows.isEmpty())
        return 0;
    QList<QVariantList> rows = readFrom(m_rows.first(), reversed(m_sortOrder), false);
    std::reverse(rows.begin(), rows.end());
    const int added = int(rows.size());
    m_moreBefore = added == BlockSize;
    addRows(std::move(rows), true);
    return added;
}

QVariant ResultPager::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).value(column);
}

qint64 ResultPager::rowNumber(int row) const
{
    if (!pagesByKey() || row < 0 || row >= m_rows.size())
        return -1;
    const QVariant number = m_rows.at(row).at(m_rowNumberColumn);
    return number.isNull() ? -1 : number.toLongLong();
}

std::optional<QVariant> ResultPager::sum(int column) const
{
    if (column < 0 || column >= m_sums.size() || !isSummable(m_columns.at(column)))
        return std::nullopt;
    return m_sums.at(column);
}

bool ResultPager::takeTotals()
{
    if (!m_pending || !m_pending->read->waitFor(0))
        return false;
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    const Totals totals = totalsFrom(pending.read->row(), pending.summed);
    m_count = totals.count;
    m_sums = totals.sums;
    return true;
}

qint64 ResultPager::totalCount()
{
    if (m_pending) {
        m_pending->read->waitFor(INT_MAX);
        takeTotals();
    }
    if (m_count)
        return *m_count;
    if (!hasQuery())
        return 0;
    m_count = readTotals().count.value_or(0);
    return *m_count;
}

Statement ResultPager::orderedQuery() const
{
    if (m_names.isEmpty())
        return m_base;
    return Statement(u"select * from ("_s).append(m_base).sql(u") as t"_s + orderClause(m_sortOrder));
}

// The schema files leave plain names unquoted, so a server may keep "ID" as "id"; the pager
// quotes the names it sends, so it asks the result how it spells each column, ignoring the case
// of ASCII letters as the rest of the data layer does.
void ResultPager::resolveNames()
{
    const Statement probe = Statement(u"select * from ("_s).append(m_base).sql(u") as t where 1 = 0"_s);
    const QSqlRecord record = m_db.query(probe).record();
    QStringList names;
    for (const PagedColumn &column : std::as_const(m_columns)) {
        QString found;
        for (int i = 0; i < record.count() && found.isEmpty(); ++i) {
            if (record.fieldName(i) == column.field)
                found = record.fieldName(i);
        }
        for (int i = 0; i < record.count() && found.isEmpty(); ++i) {
            if (sameAsciiCaseless(record.fieldName(i), column.field))
                found = record.fieldName(i);
        }
        if (found.isEmpty())
            throw DbError(u"查询结果中没有这个字段:"_s + column.field, QString(), probe.preparedText());
        names.append(found);
    }
    m_names = names;
}

QString ResultPager::quotedName(int column) const
{
    return quoteIdentifier(m_names.at(column));
}

// A key goes back to the database as it came, so that it compares exactly with what is stored:
// SQLite's money as its integer, the servers' numeric as its decimal text, text as it is (not
// made printable as typed text is). Only the servers' date-times and dates, which their drivers
// hand over as QDateTime and QDate, are written in the program's own text form, which their
// timestamp(0) and date columns read as the same value.
QVariant ResultPager::keyValue(const QVariant &stored) const
{
    if (stored.typeId() == QMetaType::QDateTime)
        return m_db.bindValue(SqlValue::dateTime(stored.toDateTime()));
    if (stored.typeId() == QMetaType::QDate)
        return m_db.bindValue(SqlValue::date(stored.toDate()));
    return stored;
}

void ResultPager::startTotals()
{
    m_pending.reset();
    if (!m_totalsRead || m_totalsWait < 0)
        return;
    Pending pending;
    const Statement statement = totalsStatement(pending.summed);
    pending.read = std::make_shared<AsideRead>(m_db, statement);
    pending.started.start();
    m_pending = std::move(pending);
}

ResultPager::Totals ResultPager::startedTotals()
{
    if (!m_totalsRead)
        return {};
    if (!m_pending)
        return readTotals();
    const qint64 left = std::max<qint64>(0, m_totalsWait - m_pending->started.elapsed());
    if (!m_pending->read->waitFor(int(left)))
        return {}; // they come later
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    return totalsFrom(pending.read->row(), pending.summed);
}

Statement ResultPager::totalsStatement(QList<int> &summed) const
{
    QString select = u"select count(*)"_s;
    summed.clear();
    if (m_totalsRead) {
        for (int i = 0; i < m_columns.size(); ++i) {
            if (isSummable(m_columns.at(i))) {
                select += u", sum("_s + quotedName(i) + u")"_s;
                summed.append(i);
            }
        }
    }
    return Statement(select + u" from ("_s).append(m_base).sql(u") as t"_s);
}

ResultPager::Totals ResultPager::totalsFrom(const QVariantList &row, const QList<int> &summed) const
{
    Totals totals;
    if (row.isEmpty())
        return totals;
    totals.count = row.at(0).toLongLong();
    if (m_totalsRead) {
        totals.sums.resize(m_columns.size());
        for (int j = 0; j < summed.size() && j + 1 < row.size(); ++j)
            totals.sums[summed.at(j)] = row.at(j + 1);
    }
    return totals;
}

ResultPager::Totals ResultPager::readTotals() const
{
    QList<int> summed;
    Cursor cursor = m_db.query(totalsStatement(summed));
    return cursor.next() ? totalsFrom(rowOf(cursor, cursor.record().count()), summed) : Totals{};
}

// "select <every column> from (<base>) as t", to which a where clause, the order and the page go.
Statement ResultPager::select(bool withCount) const
{
    QStringList names;
    for (int i = 0; i < m_columns.size(); ++i)
        names.append(quotedName(i));
    // The count of the whole result beside each row, from the same reading of it.
    if (withCount)
        names.append(u"count(*) over ()"_s);
    return Statement(u"select "_s + names.join(u", "_s) + u" from ("_s).append(m_base).sql(u") as t"_s);
}

// The sort column and then the row number, which leaves no ties; without a row number, every
// column. All in the same direction, so that the reverse order is exactly the reverse.
QString ResultPager::orderClause(Qt::SortOrder order) const
{
    const QString direction = order == Qt::DescendingOrder ? u" desc"_s : u" asc"_s;
    const int sortColumn = columnIndex(m_sortField);
    QStringList terms;
    if (sortColumn >= 0)
        terms.append(quotedName(sortColumn) + direction);
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i != sortColumn && (!pagesByKey() || i == m_rowNumberColumn))
            terms.append(quotedName(i) + direction);
    }
    return terms.isEmpty() ? QString() : u" order by "_s + terms.join(u", "_s);
}

// The rows of the result that satisfy `where` (over the result's columns, with a '?' for each
// key), in that order, from the offset on.
QList<QVariantList> ResultPager::readRows(const QString &where, const QVariantList &keys, Qt::SortOrder order,
                                          int count, qint64 offset, std::optional<qint64> *resultCount) const
{
    if (m_columns.isEmpty())
        return {};
    Statement statement = select(resultCount != nullptr);
    if (!where.isEmpty())
        statement.sql(u" where "_s + where);
    statement.sql(orderClause(order) + m_db.dialect().page(offset, count));
    Cursor cursor = m_db.query(statement, keys);
    const int columns = int(m_columns.size());
    QList<QVariantList> rows;
    while (cursor.next()) {
        if (resultCount && rows.isEmpty())
            *resultCount = cursor.raw(columns).toLongLong();
        rows.append(rowOf(cursor, columns));
    }
    if (resultCount && rows.isEmpty() && offset == 0)
        *resultCount = 0;
    return rows;
}

// A block of the rows that come after the row (a row of the result, as read) in that order, or
// at it and after it when including. Reading in the reverse of the pager's order gives the rows
// before the row, nearest first.
// A NULL sort value compares with nothing, so the rows whose sort column is NULL form a run of
// their own, ordered by row number, which the database puts before or after all the others: a
// key in that run continues by row number within it, and a read that reaches the end of one run
// goes on at the start of the other, by a second statement. Those rows cost that second
// statement; none is lost or read twice.
QList<QVariantList> ResultPager::readFrom(const QVariantList &row, Qt::SortOrder order, bool including,
                                          int count) const
{
    const bool ascending = order == Qt::AscendingOrder;
    const QString after = ascending ? u" > ?"_s : u" < ?"_s;
    const QString rowNumber = quotedName(m_rowNumberColumn);
    const QString rowNumberAfter = rowNumber + (!including ? after : ascending ? u" >= ?"_s : u" <= ?"_s);
    const QVariant id = keyValue(row.at(m_rowNumberColumn));
    const int sortColumn = columnIndex(m_sortField);
    if (sortColumn < 0 || sortColumn == m_rowNumberColumn)
        return readRows(rowNumberAfter, {id}, order, count);

    const QString sort = quotedName(sortColumn);
    QList<QVariantList> rows;
    if (row.at(sortColumn).isNull()) {
        rows = readRows(sort + u" is null and "_s + rowNumberAfter, {id}, order, count);
        if (m_db.dialect().nullsSortFirst(order) && rows.size() < count) {
            rows += readRows(sort + u" is not null"_s, {}, order, count);
            rows.resize(std::min(rows.size(), qsizetype(count)));
        }
    } else {
        const QVariant key = keyValue(row.at(sortColumn));
        const QString where = sort + (ascending ? u" >= ?"_s : u" <= ?"_s) + u" and ("_s + sort + after +
                              u" or "_s + rowNumberAfter + u")"_s;
        rows = readRows(where, {key, key, id}, order, count);
        addNullsAfter(rows, order, count);
    }
    return rows;
}

// A block that reached the end of the sort column's values goes on with the rows whose sort
// column is NULL when the order puts them after the values.
void ResultPager::addNullsAfter(QList<QVariantList> &rows, Qt::SortOrder order, int count) const
{
    const int sortColumn = columnIndex(m_sortField);
    if (rows.size() >= count || sortColumn < 0 || sortColumn == m_rowNumberColumn ||
        m_db.dialect().nullsSortFirst(order))
        return;
    rows += readRows(quotedName(sortColumn) + u" is null"_s, {}, order, count);
    rows.resize(std::min(rows.size(), qsizetype(count)));
}

// The first blocks of the result, as many as hold that many rows, read by one statement.
ResultPager::Window ResultPager::firstWindow(int rowsWanted) const
{
    const int blocks = std::max(1, (rowsWanted + BlockSize - 1) / BlockSize);
    Window window;
    // Without a row number the result is grouped, say: its count costs a second grouping unless
    // it comes with the first rows.
    window.rows = readRows({}, {}, m_sortOrder, blocks * BlockSize, 0, pagesByKey() ? nullptr : &window.count);
    window.moreAfter = window.rows.size() == blocks * BlockSize;
    window.current = std::min(rowsWanted, int(window.rows.size())) - 1;
    return window;
}

// The last block, read backwards from the end of the order.
ResultPager::Window ResultPager::lastWindow() const
{
    Window window;
    window.rows = readRows({}, {}, reversed(m_sortOrder));
    std::reverse(window.rows.begin(), window.rows.end());
    window.moreBefore = window.rows.size() == BlockSize;
    window.current = int(window.rows.size()) - 1;
    return window;
}

// The block that starts at the row and the rows that fill a screen before it; the row (or, when
// it is gone, the one after where it stood) is current. The block from the row on is read unless
// given. Reading further up reads whole blocks before.
ResultPager::Window ResultPager::windowAt(const QVariantList &row, QList<QVariantList> after) const
{
    if (after.isEmpty())
        after = readFrom(row, m_sortOrder, true);
    QList<QVariantList> before = readFrom(row, reversed(m_sortOrder), false, RowsBeforeJump);
    std::reverse(before.begin(), before.end());
    Window window;
    window.moreBefore = before.size() == RowsBeforeJump;
    window.moreAfter = after.size() == BlockSize;
    window.current = int(before.size()) - (after.isEmpty() ? 1 : 0);
    window.rows = std::move(before);
    window.rows.append(std::move(after));
    return window;
}

// Whether a seek on the column finds its row in the pager's own order, so that the block read
// from the row on is the window's: the sort column, or the row number when nothing else orders
// the rows and they run upwards (in the other direction a seek on it still means "at or after").
bool ResultPager::seeksInOrder(int column) const
{
    const int sortColumn = columnIndex(m_sortField);
    if (sortColumn >= 0)
        return column == sortColumn;
    return column == m_rowNumberColumn && m_sortOrder == Qt::AscendingOrder;
}

// The rows from the first whose value in the column is the one given or after it. On the sort
// column that is a block in the pager's order; on another column, the first row in that
// column's own ascending order, alone. Empty when no row has such a value.
QList<QVariantList> ResultPager::readAtOrAfter(int column, const QVariant &value) const
{
    const QString name = quotedName(column);
    if (seeksInOrder(column)) {
        QList<QVariantList> rows = readRows(
            name + (m_sortOrder == Qt::AscendingOrder ? u" >= ?"_s : u" <= ?"_s), {value}, m_sortOrder);
        if (!rows.isEmpty())
            addNullsAfter(rows, m_sortOrder);
        return rows;
    }
    QString order = u" order by "_s + name + u" asc"_s;
    if (column != m_rowNumberColumn)
        order += u", "_s + quotedName(m_rowNumberColumn) + u" asc"_s;
    Cursor cursor = m_db.query(select().sql(u" where "_s + name + u" >= ?"_s + order + m_db.dialect().page(0, 1)),
                               {value});
    if (!cursor.next())
        return {};
    return {rowOf(cursor, int(m_columns.size()))};
}

// Everything is read before anything changes, so a failure leaves the window as it was.
int ResultPager::show(Window window, const Totals *totals)
{
    if (m_observer)
        m_observer->windowAboutToChange();
    if (totals) {
        m_count = totals->count;
        m_sums = totals->sums;
        if (!m_count && !window.moreBefore && !window.moreAfter)
            m_count = window.rows.size();
    }
    if (!m_count && window.count)
        m_count = window.count;
    m_rows = std::move(window.rows);
    m_moreBefore = window.moreBefore;
    m_moreAfter = window.moreAfter;
    if (m_observer)
        m_observer->windowChanged(window.current);
    return window.current;
}

void ResultPager::clear()
{
    if (m_observer)
        m_observer->windowAboutToChange();
    m_rows.clear();
    m_moreBefore = m_moreAfter = false;
    m_count = 0;
    m_sums.clear();
    m_pending.reset();
    if (m_observer)
        m_observer->windowChanged(-1);
}

void ResultPager::addRows(QList<QVariantList> rows, bool atStart)
{
    if (rows.isEmpty())
        return;
    const int count = int(rows.size());
    const int first = atStart ? 0 : int(m_rows.size());
    if (m_observer)
        m_observer->rowsAboutToBeAdded(first, count);
    if (atStart) {
        rows.append(std::move(m_rows));
        m_rows = std::move(rows);
    } else {
        m_rows.append(std::move(rows));
    }
    if (m_observer)
        m_observer->rowsAdded();
}

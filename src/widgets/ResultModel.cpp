/*
 * A Qt table model whose rows live in its own ResultPager. The model registers itself as the
 * pager's observer for its whole life and turns the pager's callbacks into Qt's reset and insert
 * notifications. data() turns each stored value into display text with cellText() and aligns
 * numeric kinds to the right. When the view scrolls near the end it asks for more through
 * canFetchMore() and fetchMore(). A failed read stops further reading and is reported once through
 * queryFailed.
 */
#include "ResultModel.h"

#include "widgets/CellText.h"

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_pager.setObserver(this);
}

ResultModel::~ResultModel()
{
    // Cleared in the destructor body, which runs before m_pager itself is destroyed.
    m_pager.setObserver(nullptr);
}

void ResultModel::setColumns(const QList<GridColumn> &columns)
{
    QList<PagedColumn> paged;
    // The pager's columns are built from the grid columns in the same order, so pager column i is
    // grid column i, as data() assumes.
    for (const GridColumn &column : columns)
        paged.append(PagedColumn{column.field, column.kind, column.summed});
    // Columns and rows change inside one reset, so the view never sees them disagree.
    beginResetModel();
    m_columns = columns;
    m_pager.setColumns(paged);
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no rows under it.
    return parent.isValid() ? 0 : m_pager.rowCount();
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is out of range, such as one that outlived a reset.
    if (!index.isValid() || index.row() >= m_pager.rowCount() || index.column() >= m_columns.size())
        return {};
    const ColumnKind kind = m_columns.at(index.column()).kind;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(m_pager.database(), kind, m_pager.value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int((isNumeric(kind) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn &column = m_columns.at(section);
    // A column without a title is headed by its field name.
    if (role == Qt::DisplayRole)
        return column.title.isEmpty() ? column.field : column.title;
    return {};
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool ResultModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_pager.hasRowsAfter();
}

void ResultModel::fetchMore(const QModelIndex &parent)
{
    // Checked again because fetchMore() can be called without canFetchMore() having just returned
    // true.
    if (parent.isValid() || !m_pager.hasRowsAfter())
        return;
    try {
        m_pager.readAfter();
    } catch (const DbError &e) {
        // The view asks again at every layout; one failure is reported once.
        m_pager.stopReadingAfter();
        emit queryFailed(e.message(), e.details());
    }
}

void ResultModel::windowAboutToChange()
{
    beginResetModel();
}

void ResultModel::windowChanged(int current)
{
    // The reset ends before windowReplaced is sent, so a receiver making row `current` current
    // already sees the new rows.
    endResetModel();
    emit windowReplaced(current);
}

void ResultModel::rowsAboutToBeAdded(int first, int count)
{
    // The last row is first + count - 1; for example, first 200 and count 50 insert rows 200 to
    // 249.
    beginInsertRows({}, first, first + count - 1);
}

void ResultModel::rowsAdded()
{
    endInsertRows();
}

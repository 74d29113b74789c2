#include "DataGrid.h"
#include "CellText.h"
#include "GridCellPainter.h"
#include "ResultModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_model = new ResultModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_cells = new GridCellPainter(m_view);
    m_view->setItemDelegate(m_cells);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    // Fitting a column to its values looks at the rows in view only, not at a thousand of them.
    m_view->verticalHeader()->setResizeContentsPrecision(0);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    setFocusProxy(m_view);

    m_footer = new QWidget(this);
    m_footer->setObjectName(u"footer"_s);
    m_footer->setFixedHeight(fontMetrics().height() + 8);
    m_footer->hide();
    m_footerStrip = new QWidget(m_footer);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    // While the pager replaces the rows, the current rows passing by are not reported; the one
    // the new window makes current is.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_quiet = true; });
    connect(m_model, &ResultModel::windowReplaced, this, &DataGrid::windowShown);
    connect(m_model, &ResultModel::queryFailed, this, &DataGrid::queryFailed);
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    // The scroll area moves the header on the same signal and connected first, so the header's
    // offset is already the new one when the footer follows it.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::updateFooter);
    // The view reads the block after the window itself (ResultModel::fetchMore); the block before
    // it is read once the view is scrolled to the top, after the scrolling is done.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::readBeforeWhenAtTop,
            Qt::QueuedConnection);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::readBeforeWhenAtTop,
            Qt::QueuedConnection);
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::updateFooter);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::updateFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &DataGrid::updateFooter);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_quiet)
            reportCurrentRow();
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowActivated(index.row());
    });
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_footer->installEventFilter(this);
}

// The view, its header and its scroll bars are children, which QWidget's destructor would close
// and destroy after this object's members are gone; closing asks the model for header texts and
// moves the header, and both read the columns. So the view goes first, while everything it reads
// is still there, and its last signals reach nothing of this grid.
DataGrid::~DataGrid()
{
    m_view->horizontalHeader()->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
    m_view->verticalScrollBar()->disconnect(this);
    m_view->removeEventFilter(this);
    m_view->viewport()->removeEventFilter(this);
    m_footer->removeEventFilter(this);
    if (QItemSelectionModel *selection = m_view->selectionModel())
        selection->disconnect(this);
    m_view->disconnect(this);
    m_model->disconnect(this);
    delete m_view;
    m_view = nullptr;
}

ResultPager &DataGrid::pager() const
{
    return m_model->pager();
}

void DataGrid::setDatabase(const Database &db)
{
    pager().setDatabase(db);
}

const Database &DataGrid::database() const
{
    return pager().database();
}

const QList<GridColumn> &DataGrid::columns() const
{
    return m_model->columns();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_quiet = true;
    m_model->setColumns(columns);
    m_headerHints.clear();
    m_quiet = false;

    qDeleteAll(m_footerLabels);
    m_footerLabels.clear();
    const int padding = GridCellPainter::textMargin(m_view);
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn &column = columns.at(i);
        m_view->setColumnWidth(i, column.width);
        m_view->setColumnHidden(i, !column.visible);
        auto *label = new QLabel(m_footerStrip);
        label->setObjectName(u"footer:"_s + column.field);
        label->setAlignment((isNumeric(column.kind) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        label->setIndent(padding);
        m_footerLabels.append(label);
    }
    updateSortIndicator();
    updateFooter();
    reportCurrentRow();
}

void DataGrid::setQuery(const Statement &base, const QString &defaultOrderField, Qt::SortOrder order)
{
    // The header shows the order asked for before the rows are read, so that the first rows are
    // measured with the sorted column's header and its indicator.
    const int section = columnIndex(defaultOrderField);
    showSortIndicator(section, section >= 0 ? order : Qt::AscendingOrder);
    pager().setQuery(base, defaultOrderField, order);
}

void DataGrid::refresh()
{
    pager().refresh(currentRow());
}

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    // The header shows the order the rows are in, whether or not they could be read in the new one.
    struct Indicator
    {
        DataGrid *grid;
        ~Indicator() { grid->updateSortIndicator(); }
    } indicator{this};
    pager().sortBy(field, order);
}

bool DataGrid::seek(const QString &field, const SqlValue &value)
{
    return pager().seek(field, value).found;
}

bool DataGrid::seekPrefix(const QString &field, const QString &prefix)
{
    return pager().seekPrefix(field, prefix).found;
}

const Statement &DataGrid::query() const
{
    return pager().query();
}

Statement DataGrid::orderedQuery() const
{
    return pager().orderedQuery();
}

void DataGrid::setFooterVisible(bool visible)
{
    if (visible == m_footerVisible)
        return;
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    try {
        pager().setTotalsRead(visible);
    } catch (const DbError &e) {
        reportFailure(e);
    }
    updateFooter();
}

void DataGrid::setTotalsAside(bool aside)
{
    // Long enough for the totals of a day or a month to come with the rows, short enough that a
    // list over years shows its first rows without waiting for them.
    pager().setTotalsAside(aside ? 50 : -1);
    if (!m_totalsPoll) {
        m_totalsPoll = new QTimer(this);
        m_totalsPoll->setInterval(50);
        connect(m_totalsPoll, &QTimer::timeout, this, &DataGrid::pollTotals);
    }
}

bool DataGrid::totalsPending() const
{
    return pager().totalsPending();
}

void DataGrid::pollTotals()
{
    bool failed = false;
    try {
        pager().takeTotals();
        if (pager().totalsPending())
            return;
    } catch (const DbError &e) {
        failed = true;
        reportFailure(e);
    }
    m_totalsPoll->stop();
    updateFooter();
    if (!failed)
        emit totalsShown();
}

QString DataGrid::footerText(const QString &field)
{
    return footerTextAt(columnIndex(field));
}

qint64 DataGrid::totalCount()
{
    try {
        return pager().totalCount();
    } catch (const DbError &e) {
        reportFailure(e);
        return pager().rowCount();
    }
}

int DataGrid::loadedRowCount() const
{
    return m_model->rowCount();
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    pager().readThrough(row);
    selectRow(row);
}

qint64 DataGrid::rowNumber(int row) const
{
    return pager().rowNumber(row);
}

bool DataGrid::selectRowNumber(qint64 number)
{
    const int row = pager().findRowNumber(number);
    if (row < 0)
        return false;
    selectRow(row);
    return true;
}

QVariant DataGrid::value(int row, const QString &field) const
{
    const int column = columnIndex(field);
    return column < 0 ? QVariant() : pager().value(row, column);
}

QString DataGrid::displayText(int row, const QString &field) const
{
    const int column = columnIndex(field);
    if (column < 0)
        return {};
    return cellText(database(), columns().at(column).kind, pager().value(row, column));
}

void DataGrid::setAccessibleName(const QString &name)
{
    QWidget::setAccessibleName(name);
    m_view->setAccessibleName(name);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && plain && currentRow() >= 0 &&
            isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowActivated))) {
            emit rowActivated(currentRow());
            return true;
        }
        windowKey(key);
    } else if (watched == m_view && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        m_headerHints.clear();
    } else if ((watched == m_view->viewport() || watched == m_footer) &&
               (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        updateFooter();
    }
    return QWidget::eventFilter(watched, event);
}

int DataGrid::columnIndex(const QString &field) const
{
    return pager().columnIndex(field);
}

// The pager read a new window of rows (a query, a refresh, a sort, a seek, a jump).
void DataGrid::windowShown(int current)
{
    m_quiet = true;
    // The view learns the new rows at its next layout; until then its scroll bar keeps the old
    // range, so bringing the current row into view would stop at the old end, which the view takes
    // for a request to read the block after the window. That block was read for nothing.
    m_view->doItemsLayout();
    widenToContent();
    selectRow(current);
    m_quiet = false;
    if (m_totalsPoll && pager().totalsPending())
        m_totalsPoll->start();
    updateFooter();
    reportCurrentRow();
}

// A column's declared width is where it starts; a header or a value wider than that widens it,
// so that no amount is cut to "11…". The rows in view decide, and the grid never narrows a
// column the operator widened. A value's width is its text as the cells lay it out (and keep it
// for painting) plus the cell's margins: the delegate's own size hint lays every cell's text out
// again, about twenty times the cost, and this runs whenever a new window of rows is shown.
void DataGrid::widenToContent()
{
    QHeaderView *header = m_view->horizontalHeader();
    const QHeaderView *rowsHeader = m_view->verticalHeader();
    const int rowCount = m_model->rowCount();
    const int columnCount = m_model->columnCount();
    const int top = std::max(0, rowsHeader->visualIndexAt(0));
    int bottom = rowsHeader->visualIndexAt(m_view->viewport()->height());
    if (bottom < 0 || !m_view->isVisible())
        bottom = rowCount - 1;
    const QFont font = m_view->font();
    const int margins = 2 * GridCellPainter::textMargin(m_view) + (m_view->showGrid() ? 1 : 0);
    // A header's width is measured once per title, sort indicator and font.
    if (m_headerHints.size() != columnCount) {
        m_headerHints.clear();
        for (int i = 0; i < columnCount; ++i)
            m_headerHints.append(header->sectionSizeHint(i));
    }
    for (int i = 0; i < columnCount; ++i) {
        if (header->isSectionHidden(i))
            continue;
        int wanted = m_headerHints.at(i);
        for (int row = top; row <= bottom && row < rowCount; ++row) {
            const QString text = m_model->data(m_model->index(row, i), Qt::DisplayRole).toString();
            if (!text.isEmpty())
                wanted = std::max(wanted, m_cells->textWidth(text, font) + margins);
        }
        if (wanted > header->sectionSize(i))
            m_view->setColumnWidth(i, wanted);
    }
}

// The rows before the window go in above it; the rows in sight stay where they were on the
// screen, and the current row, the same row, is reported under its new index.
void DataGrid::prependBlock()
{
    if (!pager().hasRowsBefore() || pager().rowCount() == 0)
        return;
    const int top = m_view->rowAt(0);
    m_quiet = true;
    int added = 0;
    try {
        added = pager().readBefore();
    } catch (...) {
        m_quiet = false;
        throw;
    }
    m_quiet = false;
    if (top >= 0 && added > 0) {
        const int horizontal = m_view->horizontalScrollBar()->value();
        m_view->doItemsLayout(); // the scroll bar's range must take the new rows first
        m_view->scrollTo(m_model->index(top + added, std::max(firstVisibleColumn(), 0)),
                         QAbstractItemView::PositionAtTop);
        m_view->horizontalScrollBar()->setValue(horizontal);
    }
    reportCurrentRow();
}

void DataGrid::readBeforeWhenAtTop()
{
    const QScrollBar *bar = m_view->verticalScrollBar();
    if (!m_view->isVisible() || !pager().hasRowsBefore() || bar->value() != bar->minimum())
        return;
    try {
        prependBlock();
    } catch (const DbError &e) {
        pager().stopReadingBefore();
        reportFailure(e);
    }
}

// Before the view moves for a key, the rows it moves to are read: the block before the window
// for Up and Page Up on its first row (scrolling there reads it too), the first block for
// Ctrl+Home and the last for Ctrl+End, each by key rather than block by block from where the
// window is.
void DataGrid::windowKey(const QKeyEvent *key)
{
    const bool control = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    try {
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_PageUp) && currentRow() == 0)
            prependBlock();
        else if (key->key() == Qt::Key_Home && control && pager().hasRowsBefore())
            pager().toFirstRows();
        else if (key->key() == Qt::Key_End && control && pager().hasRowsAfter())
            pager().toLastRows();
    } catch (const DbError &e) {
        reportFailure(e);
    }
}

void DataGrid::headerClicked(int section)
{
    if (section < 0 || section >= columns().size())
        return;
    const QString &field = columns().at(section).field;
    const bool reverse = field == pager().sortField() && pager().sortOrder() == Qt::AscendingOrder;
    try {
        sortBy(field, reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
    } catch (const DbError &e) {
        reportFailure(e);
    }
}

// The header flips its own indicator on a click; the grid's order is the one it shows.
void DataGrid::updateSortIndicator()
{
    showSortIndicator(columnIndex(pager().sortField()), pager().sortOrder());
}

void DataGrid::showSortIndicator(int section, Qt::SortOrder order)
{
    m_view->horizontalHeader()->setSortIndicator(section, order);
    m_headerHints.clear(); // the sorted column's header makes room for the indicator
}

void DataGrid::updateFooter()
{
    if (!m_footerVisible)
        return;
    const QWidget *viewport = m_view->viewport();
    const int left = viewport->mapTo(this, QPoint(0, 0)).x() - m_footer->x();
    m_footerStrip->setGeometry(left, 0, viewport->width(), m_footer->height());
    const QHeaderView *header = m_view->horizontalHeader();
    for (int i = 0; i < m_footerLabels.size(); ++i) {
        QLabel *label = m_footerLabels.at(i);
        if (i >= header->count() || header->isSectionHidden(i)) {
            label->hide();
            continue;
        }
        label->setText(footerTextAt(i));
    }
    // A count or a sum cut to its column would read as another number ("469781 条" for
    // 1,469,781): its column widens to hold it, as it does for a value. Widening moves the
    // columns after it, so the labels are placed once every width is final.
    if (!m_wideningFooter) {
        const QScopedValueRollback widening(m_wideningFooter, true);
        for (int i = 0; i < m_footerLabels.size() && i < header->count(); ++i) {
            const QLabel *label = m_footerLabels.at(i);
            if (header->isSectionHidden(i) || label->text().isEmpty())
                continue;
            const int wanted = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->indent() + 2;
            if (wanted > header->sectionSize(i))
                m_view->setColumnWidth(i, wanted);
        }
    }
    for (int i = 0; i < m_footerLabels.size(); ++i) {
        QLabel *label = m_footerLabels.at(i);
        if (i >= header->count() || header->isSectionHidden(i))
            continue;
        label->setGeometry(header->sectionViewportPosition(i), 0, header->sectionSize(i),
                           m_footerStrip->height());
        label->show();
    }
}

void DataGrid::reportFailure(const DbError &error)
{
    emit queryFailed(error.message(), error.details());
}

// A summed column that is also the first visible one shows the count: screens count under
// their first column and sum money further right.
QString DataGrid::footerTextAt(int column)
{
    if (column < 0 || column >= columns().size())
        return {};
    if (pager().totalsPending())
        return column == firstVisibleColumn() ? u"正在统计..."_s : QString();
    if (column == firstVisibleColumn())
        return u"共 %1 条"_s.arg(totalCount());
    if (const std::optional<QVariant> sum = pager().sum(column))
        return columns().at(column).sumPrefix + sumText(database(), columns().at(column), *sum);
    return {};
}

int DataGrid::firstVisibleColumn() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

void DataGrid::selectRow(int row)
{
    QItemSelectionModel *selection = m_view->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clear();
        return;
    }
    const int column = std::max(firstVisibleColumn(), 0);
    const QModelIndex index = m_model->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Bringing the row into view must not scroll the operator back to the first column.
    const int horizontal = m_view->horizontalScrollBar()->value();
    m_view->scrollTo(index);
    m_view->horizontalScrollBar()->setValue(horizontal);
}

void DataGrid::reportCurrentRow()
{
    const int row = currentRow();
    if (row == m_reportedRow)
        return;
    m_reportedRow = row;
    emit currentRowChanged(row);
}

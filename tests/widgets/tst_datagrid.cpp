// The grid as the operator meets it: the header sorts, the footer counts and sums under its
// columns, the view reads rows as it scrolls and keys jump, cells show the program's forms, and a
// failure is reported. What the rows are (order, blocks, seeks, counts) is ResultPager's, tested
// without a widget in tst_resultpager.
#include "db/PagerTable.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/ScriptedPrompt.h"
#include "widgets/DataGrid.h"
#include "widgets/Guard.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace PagerTable;

namespace {

QList<GridColumn> gridColumns()
{
    return {
        // Spelt unlike the table's "id", as screens name some row numbers.
        {u"ID"_s, u"序号"_s, 40, ColumnKind::RowNumber, false, false},
        {u"名称"_s, u"名称"_s, 90},
        {u"金额"_s, u"金额"_s, 90, ColumnKind::Money, true},
        {u"数量"_s, u"数量"_s, 60, ColumnKind::Integer, true},
        {u"时间"_s, u"时间"_s, 150, ColumnKind::DateTime},
        {u"日期"_s, u"日期"_s, 100, ColumnKind::Date},
        {u"已结"_s, u"已结"_s, 50, ColumnKind::Boolean},
        {u"折扣"_s, u"折扣"_s, 50, ColumnKind::Factor},
        {u"分组"_s, u"分组"_s, 60},
    };
}

int columnOf(const DataGrid &grid, const QString &field)
{
    for (int i = 0; i < grid.columns().size(); ++i) {
        if (grid.columns().at(i).field == field)
            return i;
    }
    return -1;
}

void clickHeader(DataGrid &grid, const QString &field)
{
    QHeaderView *header = grid.view()->horizontalHeader();
    const int section = columnOf(grid, field);
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

QList<qint64> loadedIds(const DataGrid &grid)
{
    QList<qint64> ids;
    for (int row = 0; row < grid.loadedRowCount(); ++row)
        ids.append(grid.value(row, u"ID"_s).toLongLong());
    return ids;
}

// The row numbers of the whole result in the grid's order, as the database sorts it at once.
QList<qint64> orderedIds(const DataGrid &grid)
{
    return idsOf(grid.database(), grid.orderedQuery());
}

qint64 currentId(const DataGrid &grid)
{
    return grid.value(grid.currentRow(), u"ID"_s).toLongLong();
}

struct Fixture
{
    explicit Fixture(const QString &kind) : database(kind, TestDatabase::Content::Empty)
    {
        createTable(db());
        grid.setDatabase(db());
        grid.setColumns(gridColumns());
        grid.resize(900, 300);
    }
    const Database &db() const { return database.db(); }
    void open(Statement base = Statement(u"select * from 流水"_s)) { grid.setQuery(base); }
    bool showGrid()
    {
        grid.show();
        return QTest::qWaitForWindowExposed(&grid);
    }

    TestDatabase database;
    DataGrid grid;
};

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void headerClicksSortAndShowTheOrder();
    void footerShowsTheCountAndTheSums_data() { TestDatabase::addKindRows(); }
    void footerShowsTheCountAndTheSums();
    void footerStaysUnderItsColumns_data() { TestDatabase::addKindRows(); }
    void footerStaysUnderItsColumns();
    void rowsArriveAsTheViewScrolls_data() { TestDatabase::addKindRows(); }
    void rowsArriveAsTheViewScrolls();
    void refreshKeepsWidthsAndTheCurrentRow();
    void aShownSeekReadsOnlyTheBlocksAroundTheRow();
    void scrollingUpReadsTheRowsBeforeOnce();
    void cellsShowTheProgramsForms_data() { TestDatabase::addKindRows(); }
    void cellsShowTheProgramsForms();
    void activationAndCurrentRow_data() { TestDatabase::addKindRows(); }
    void activationAndCurrentRow();
    void failuresAreReported();
    void narrowColumnsWidenToTheirValues();
};

// A declared width is where a column starts: a value or a header wider than it widens the column
// (the board's 合计 was cut to "11…"); a column wide enough keeps its width.
void TestDataGrid::narrowColumnsWidenToTheirValues()
{
    Fixture f(u"sqlite"_s);
    QList<GridColumn> columns = gridColumns();
    columns[2].width = 20; // 金额
    f.grid.setColumns(columns);
    addRow(f.db(), 1, Money::fromUnits(12345678));
    f.open();
    QHeaderView *header = f.grid.view()->horizontalHeader();
    const int amount = columnOf(f.grid, u"金额"_s);
    const QString shown = f.grid.displayText(0, u"金额"_s);
    QCOMPARE(shown, u"12345678"_s);
    QVERIFY2(header->sectionSize(amount) >= f.grid.view()->fontMetrics().horizontalAdvance(shown),
             qPrintable(QString::number(header->sectionSize(amount))));
    QCOMPARE(header->sectionSize(columnOf(f.grid, u"时间"_s)), 150);

    // A value is laid out as the text it is, never as markup: "<b>…</b>" takes its own width.
    const QString markup = u"<b>甲乙丙丁戊</b>"_s;
    addRow(f.db(), 2, Money::fromUnits(1), markup);
    f.grid.refresh();
    QCOMPARE(f.grid.displayText(1, u"分组"_s), markup);
    const int group = columnOf(f.grid, u"分组"_s);
    QVERIFY2(header->sectionSize(group) >= f.grid.view()->fontMetrics().horizontalAdvance(markup),
             qPrintable(QString::number(header->sectionSize(group))));

    // The footer's count is never cut either ("0000 条" for 10000): its column widens to hold it.
    Fixture many(u"sqlite"_s);
    QList<GridColumn> narrow = gridColumns();
    narrow[1].width = 20; // 名称, the first shown: its title and the names in view fit in less
    narrow[1].title = u"名"_s;
    many.grid.setColumns(narrow);
    addRows(many.db(), 10000);
    many.grid.setFooterVisible(true);
    many.open();
    const QLabel *count = many.grid.findChild<QLabel *>(u"footer:名称"_s);
    QVERIFY(count);
    QCOMPARE(count->text(), u"共 10000 条"_s);
    QVERIFY2(count->width() >= count->fontMetrics().horizontalAdvance(count->text()),
             qPrintable(QString::number(count->width())));
    QCOMPARE(count->width(), many.grid.view()->horizontalHeader()->sectionSize(columnOf(many.grid, u"名称"_s)));
}

// A click on a header sorts by its column, a second click the other way; the header shows the
// order the rows are in.
void TestDataGrid::headerClicksSortAndShowTheOrder()
{
    Fixture f(u"sqlite"_s);
    addRow(f.db(), 1, Money::fromUnits(10));
    addRow(f.db(), 2, Money::fromUnits(9));
    addRow(f.db(), 3, Money::fromUnits(100));
    f.open();
    QVERIFY(f.showGrid());
    QHeaderView *header = f.grid.view()->horizontalHeader();

    clickHeader(f.grid, u"金额"_s);
    QCOMPARE(loadedIds(f.grid), (QList<qint64>{2, 1, 3}));
    QCOMPARE(header->sortIndicatorSection(), columnOf(f.grid, u"金额"_s));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    clickHeader(f.grid, u"金额"_s);
    QCOMPARE(loadedIds(f.grid), (QList<qint64>{3, 1, 2}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Another column starts ascending again.
    clickHeader(f.grid, u"名称"_s);
    QCOMPARE(loadedIds(f.grid), orderedIds(f.grid));
    QCOMPARE(header->sortIndicatorSection(), columnOf(f.grid, u"名称"_s));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(f.grid.currentRow(), 0);
}

void TestDataGrid::footerShowsTheCountAndTheSums()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addTenths(f.db());
    f.open(withoutGroupC());
    // No sums while the footer is hidden; shown, the count and the sums in the column's forms.
    QCOMPARE(f.grid.footerText(u"金额"_s), QString());
    f.grid.setFooterVisible(true);
    QCOMPARE(f.grid.footerText(u"金额"_s), u"1"_s);
    QCOMPARE(f.grid.footerText(u"数量"_s), u"10"_s); // 1+2+0+1+2+0+1+2+0+1
    // The hidden row number is not the first visible column.
    QCOMPARE(f.grid.footerText(u"名称"_s), u"共 10 条"_s);
    QCOMPARE(f.grid.footerText(u"ID"_s), QString());
    QCOMPARE(f.grid.footerText(u"时间"_s), QString());

    f.open(Statement(u"select * from 流水 where 分组 = "_s).text(u"无"_s));
    QCOMPARE(f.grid.footerText(u"名称"_s), u"共 0 条"_s);
    QCOMPARE(f.grid.footerText(u"金额"_s), u"0"_s);
    QCOMPARE(f.grid.footerText(u"数量"_s), u"0"_s);
    QCOMPARE(f.grid.currentRow(), -1);

    // The count follows the first visible column when columns are moved.
    QHeaderView *header = f.grid.view()->horizontalHeader();
    header->moveSection(header->visualIndex(columnOf(f.grid, u"分组"_s)), 0);
    QCOMPARE(f.grid.footerText(u"分组"_s), u"共 0 条"_s);
    QCOMPARE(f.grid.footerText(u"名称"_s), QString());
}

void TestDataGrid::footerStaysUnderItsColumns()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addRows(f.db(), 40);
    f.grid.setFooterVisible(true);
    f.open();
    f.grid.resize(300, 300); // narrower than the columns, so it scrolls sideways
    QVERIFY(f.showGrid());
    QHeaderView *header = f.grid.view()->horizontalHeader();
    auto *sumLabel = f.grid.findChild<QLabel *>(u"footer:金额"_s);
    QVERIFY(sumLabel);
    QCOMPARE(sumLabel->text(), u"820"_s);

    // Where the footer cell of the money column stands against its header section, or nothing.
    const auto misplacement = [&] {
        const int section = columnOf(f.grid, u"金额"_s);
        const int headerLeft =
            header->viewport()->mapTo(&f.grid, QPoint(header->sectionViewportPosition(section), 0)).x();
        const int labelLeft = sumLabel->mapTo(&f.grid, QPoint(0, 0)).x();
        if (labelLeft == headerLeft && sumLabel->width() == header->sectionSize(section))
            return QString();
        return u"cell at %1 width %2, column at %3 width %4"_s.arg(labelLeft)
            .arg(sumLabel->width())
            .arg(headerLeft)
            .arg(header->sectionSize(section));
    };
    QVERIFY2(misplacement().isEmpty(), qPrintable(misplacement()));
    header->resizeSection(columnOf(f.grid, u"名称"_s), 130);
    QVERIFY2(misplacement().isEmpty(), qPrintable(u"after a resize: "_s + misplacement()));
    header->moveSection(header->visualIndex(columnOf(f.grid, u"金额"_s)), header->count() - 1);
    QVERIFY2(misplacement().isEmpty(), qPrintable(u"after a move: "_s + misplacement()));
    QScrollBar *bar = f.grid.view()->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QVERIFY2(misplacement().isEmpty(), qPrintable(u"after scrolling: "_s + misplacement()));
    QVERIFY(!sumLabel->visibleRegion().isEmpty());
    // Scrolled back, the last column is out of sight, and so is its footer cell.
    bar->setValue(0);
    QVERIFY(sumLabel->visibleRegion().isEmpty());
}

void TestDataGrid::rowsArriveAsTheViewScrolls()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    const int total = 2000;
    addRows(f.db(), total);
    f.open();
    QCOMPARE(f.grid.totalCount(), qint64(total));
    QCOMPARE(f.grid.footerText(u"名称"_s), u"共 2000 条"_s);
    const int first = f.grid.loadedRowCount();
    QVERIFY(first > 0);
    QVERIFY(first < total);

    QVERIFY(f.showGrid());
    QTableView *view = f.grid.view();
    int loaded = first;
    for (int round = 0; round < total && loaded < total; ++round) {
        view->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY2(f.grid.loadedRowCount() > loaded, "scrolling to the bottom read no further rows");
        loaded = f.grid.loadedRowCount();
    }
    QCOMPARE(loaded, total);
    QVERIFY(!view->model()->canFetchMore({}));
    QList<qint64> expected;
    for (int id = 1; id <= total; ++id)
        expected.append(id);
    QCOMPARE(loadedIds(f.grid), expected); // the row number orders rows when nothing else does
}

void TestDataGrid::refreshKeepsWidthsAndTheCurrentRow()
{
    Fixture f(u"sqlite"_s);
    addRows(f.db(), 5);
    f.grid.setFooterVisible(true);
    f.open();
    QHeaderView *header = f.grid.view()->horizontalHeader();
    header->resizeSection(columnOf(f.grid, u"名称"_s), 123);
    f.grid.setCurrentRow(3);
    QSignalSpy moved(&f.grid, &DataGrid::currentRowChanged);

    addRow(f.db(), 6, Money::fromRaw(5));
    f.grid.refresh();
    QCOMPARE(f.grid.loadedRowCount(), 6);
    QCOMPARE(f.grid.displayText(5, u"金额"_s), u"0.0005"_s);
    QCOMPARE(f.grid.footerText(u"名称"_s), u"共 6 条"_s);
    QCOMPARE(f.grid.footerText(u"金额"_s), u"15.0005"_s);
    QCOMPARE(f.grid.currentRow(), 3);
    QCOMPARE(moved.count(), 0);
    // The operator's widths and the hidden columns survive.
    QCOMPARE(header->sectionSize(columnOf(f.grid, u"名称"_s)), 123);
    QCOMPARE(header->sectionSize(columnOf(f.grid, u"金额"_s)), 90);
    QVERIFY(header->isSectionHidden(columnOf(f.grid, u"ID"_s)));

    // The current row is gone and no row comes after it: the last row becomes current.
    f.db().execute(Statement(u"delete from 流水 where id > "_s).integer(2));
    f.grid.refresh();
    QCOMPARE(f.grid.loadedRowCount(), 2);
    QCOMPARE(f.grid.currentRow(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(0).toInt(), 1);
}

void TestDataGrid::aShownSeekReadsOnlyTheBlocksAroundTheRow()
{
    Fixture f(u"sqlite"_s);
    addNamedRows(f.db(), 2000);
    f.open();
    QVERIFY(f.showGrid());
    QVERIFY(f.grid.seek(u"ID"_s, SqlValue::integer(1000)));
    QCoreApplication::processEvents();
    QCOMPARE(currentId(f.grid), 1000);
    QCOMPARE(f.grid.loadedRowCount(), ResultPager::RowsBeforeJump + ResultPager::BlockSize);
    f.grid.view()->scrollToBottom();
    QCoreApplication::processEvents();
    QCOMPARE(f.grid.loadedRowCount(), ResultPager::RowsBeforeJump + 2 * ResultPager::BlockSize);
}

// Scrolled to the top of the window, the view reads the block before it once, and the rows in
// sight stay where they were; keys read the rows they move to.
void TestDataGrid::scrollingUpReadsTheRowsBeforeOnce()
{
    Fixture f(u"sqlite"_s);
    addNamedRows(f.db(), 2000);
    f.open();
    QVERIFY(f.showGrid());
    QTableView *view = f.grid.view();
    QScrollBar *bar = view->verticalScrollBar();
    const auto idInSight = [&] { return f.grid.value(view->rowAt(0), u"ID"_s).toLongLong(); };

    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        f.grid.sortBy(u"名称"_s, order);
        const QList<qint64> all = orderedIds(f.grid);
        QVERIFY(f.grid.seek(u"名称"_s, SqlValue::text(u"n0400"_s)));
        const qint64 sought = currentId(f.grid);
        for (int round = 0; round < 20 && loadedIds(f.grid).first() != all.first(); ++round) {
            bar->setValue(bar->minimum());
            const qint64 top = idInSight();
            const int loaded = f.grid.loadedRowCount();
            QCoreApplication::processEvents();
            QVERIFY2(f.grid.loadedRowCount() > loaded, "scrolling to the top read no rows before");
            QCOMPARE(idInSight(), top); // the rows in sight stay where they were
        }
        const QList<qint64> loaded = loadedIds(f.grid);
        QCOMPARE(loaded, all.mid(0, loaded.size()));
        QCOMPARE(currentId(f.grid), sought);
        // At the first row of the result, scrolling to the top reads nothing more.
        bar->setValue(bar->minimum());
        QCoreApplication::processEvents();
        QCOMPARE(f.grid.loadedRowCount(), loaded.size());

        // Ctrl+End reads the last block from the end; Up on its first row reads the block before.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(currentId(f.grid), all.last());
        QVERIFY(f.grid.loadedRowCount() <= ResultPager::BlockSize);
        f.grid.setCurrentRow(0);
        const qint64 above = currentId(f.grid);
        const int before = f.grid.loadedRowCount();
        QTest::keyClick(view, Qt::Key_Up);
        QVERIFY(f.grid.loadedRowCount() > before);
        QCOMPARE(currentId(f.grid), all.at(all.indexOf(above) - 1));
        QCOMPARE(loadedIds(f.grid), all.mid(all.size() - f.grid.loadedRowCount()));
        // Ctrl+Home goes back to the first row.
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(f.grid.currentRow(), 0);
        QCOMPARE(currentId(f.grid), all.first());
    }
}

void TestDataGrid::cellsShowTheProgramsForms()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9));
    f.db().execute(Statement::insert(Table, {{u"id"_s, SqlValue::integer(1)},
                                             {u"名称"_s, SqlValue::text(u"茶 'A'"_s)},
                                             {u"金额"_s, SqlValue::money(Money::fromRaw(123400))},
                                             {u"数量"_s, SqlValue::integer(-3)},
                                             {u"时间"_s, SqlValue::dateTime(at)},
                                             {u"日期"_s, SqlValue::date(QDate(2024, 12, 31))},
                                             {u"已结"_s, SqlValue::boolean(true)},
                                             {u"折扣"_s, SqlValue::real(0.88)}}));
    f.db().execute(Statement::insert(Table, {{u"id"_s, SqlValue::integer(2)},
                                             {u"金额"_s, SqlValue::money(Money::fromRaw(-5000))},
                                             {u"已结"_s, SqlValue::boolean(false)},
                                             {u"折扣"_s, SqlValue::real(1)}}));
    f.open();

    QCOMPARE(f.grid.displayText(0, u"名称"_s), u"茶 'A'"_s);
    QCOMPARE(f.grid.displayText(0, u"金额"_s), u"12.34"_s);
    QCOMPARE(f.grid.displayText(1, u"金额"_s), u"-0.5"_s);
    QCOMPARE(f.grid.displayText(0, u"数量"_s), u"-3"_s);
    QCOMPARE(f.grid.displayText(0, u"时间"_s), u"2024-03-05 07:08:09"_s);
    QCOMPARE(f.grid.displayText(0, u"日期"_s), u"2024-12-31"_s);
    QCOMPARE(f.grid.displayText(0, u"已结"_s), u"是"_s);
    QCOMPARE(f.grid.displayText(1, u"已结"_s), u"否"_s);
    QCOMPARE(f.grid.displayText(0, u"折扣"_s), u"0.88"_s);
    QCOMPARE(f.grid.displayText(1, u"折扣"_s), u"1"_s);
    // Nothing stored shows nothing, not "0" or a made-up date.
    QCOMPARE(f.grid.displayText(1, u"名称"_s), QString());
    QCOMPARE(f.grid.displayText(1, u"时间"_s), QString());
    QCOMPARE(f.grid.displayText(1, u"数量"_s), QString());

    // value() is what the database returned, read back through the data layer.
    QCOMPARE(f.db().moneyFrom(f.grid.value(0, u"金额"_s)), Money::fromRaw(123400));
    QCOMPARE(f.grid.value(1, u"ID"_s).toLongLong(), 2);
    QVERIFY(!f.grid.value(2, u"名称"_s).isValid());
    QVERIFY(!f.grid.value(0, u"没有"_s).isValid());

    // The view shows the same texts, numbers to the right.
    const QAbstractItemModel *model = f.grid.view()->model();
    const QModelIndex money = model->index(0, columnOf(f.grid, u"金额"_s));
    const QModelIndex name = model->index(0, columnOf(f.grid, u"名称"_s));
    QCOMPARE(model->data(money).toString(), u"12.34"_s);
    QVERIFY(model->data(money, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(!(model->data(name, Qt::TextAlignmentRole).toInt() & Qt::AlignRight));
}

void TestDataGrid::activationAndCurrentRow()
{
    QFETCH(QString, kind);
    Fixture f(kind);
    addRows(f.db(), 5);

    // Nobody listens for activation: Enter is the dialog's default button.
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *grid = new DataGrid(&dialog);
    auto *choose = new QPushButton(u"选择"_s, &dialog);
    layout->addWidget(grid);
    layout->addWidget(choose);
    choose->setDefault(true);
    int chosen = 0;
    connect(choose, &QPushButton::clicked, &dialog, [&chosen] { ++chosen; });
    grid->setDatabase(f.db());
    grid->setColumns(gridColumns());
    grid->setQuery(Statement(u"select * from 流水"_s));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QCOMPARE(chosen, 1);

    // Someone listens: Enter activates the current row and goes no further.
    QSignalSpy activated(grid, &DataGrid::rowActivated);
    QSignalSpy current(grid, &DataGrid::currentRowChanged);
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(current.count(), 1);
    QTest::keyClick(grid->view(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(chosen, 1);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.last().at(0).toInt(), 1);

    const QRect cell = grid->view()->visualRect(grid->view()->model()->index(3, columnOf(*grid, u"名称"_s)));
    // A real double click arrives as a click followed by the double-click event.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(activated.count(), 2);
    QCOMPARE(activated.last().at(0).toInt(), 3);
    QCOMPARE(grid->currentRow(), 3);

    grid->setCurrentRow(2);
    QCOMPARE(current.last().at(0).toInt(), 2);
    QVERIFY(grid->view()->selectionModel()->isRowSelected(2, {}));
    grid->setCurrentRow(99);
    QCOMPARE(grid->currentRow(), -1);
    QCOMPARE(current.last().at(0).toInt(), -1);
}

// A statement that a click or the footer ran and that failed is reported, with the driver's words
// and the statement behind the details; the rows and the order shown stay.
void TestDataGrid::failuresAreReported()
{
    Fixture f(u"sqlite"_s);
    addRows(f.db(), 3);
    f.open();
    QVERIFY(f.showGrid());
    QSignalSpy failed(&f.grid, &DataGrid::queryFailed);
    ScriptedPrompt prompt;
    guard(prompt, &f.grid);

    // A click that cannot sort keeps the rows and the order the grid had, and says why.
    clickHeader(f.grid, u"金额"_s);
    f.db().executeScript(u"alter table 流水 rename to 旧流水"_s);
    clickHeader(f.grid, u"金额"_s);
    QCOMPARE(failed.count(), 1);
    // The operator reads the advice; the driver's words and the statement are in the details.
    QCOMPARE(failed.last().at(0).toString(), DbError::advice(DbFault::MissingTable));
    QCOMPARE(prompt.shown, QStringList{failed.last().at(0).toString()});
    QCOMPARE(prompt.details, QStringList{failed.last().at(1).toString()});
    QVERIFY2(prompt.details.last().contains(u"order by"_s), qPrintable(prompt.details.last()));
    QCOMPARE(f.grid.loadedRowCount(), 3);
    QCOMPARE(f.grid.view()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A query naming a column its result lacks leaves no row and no current row.
    f.db().executeScript(u"alter table 旧流水 rename to 流水"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, f.open(Statement(u"select id, 名称 from 流水"_s)));
    QCOMPARE(f.grid.loadedRowCount(), 0);
    QCOMPARE(f.grid.currentRow(), -1);
    QCOMPARE(f.grid.footerText(u"名称"_s), u"共 0 条"_s);

    // A count read only when asked (more rows than the first block) that fails is reported the
    // same way, and gives the rows loaded.
    {
        Transaction more(f.db());
        for (int id = 4; id <= 600; ++id)
            addRow(f.db(), id, Money::fromUnits(id));
        more.commit();
    }
    f.open();
    const int loaded = f.grid.loadedRowCount();
    QVERIFY(loaded < 600);
    f.db().executeScript(u"alter table 流水 rename to 旧流水"_s);
    QCOMPARE(f.grid.totalCount(), qint64(loaded));
    QCOMPARE(failed.count(), 2);
    QCOMPARE(prompt.shown.size(), 2);
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"

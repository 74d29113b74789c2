// The query and report screens on the real windows: three bills settled through the board (one
// of them free), then every report opened from its menu for today, its figures read off the
// screen and its printed lists read back from their PDFs; a turnover that fails is no "0"; the
// detail search shows its statement and refuses a column the table lacks; the current consumption
// of a group by its master tag; what the commission screens say when nothing is found.
#include "app/MainUt.h"
#include "card/CardReader.h"
#include "queries/Summaries.h"
#include "queries/CountMingXiUt.h"
#include "queries/CountProfitUt.h"
#include "queries/FwsTcMxUt.h"
#include "queries/FwsTcTjUt.h"
#include "queries/XfCxUt.h"
#include "report/ReportPreviewUt.h"
#include "db/Dialect.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/PeriodPicker.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using FormDriver::pdfText;
using namespace Fixtures;

namespace {

// What the label shows, as long as a screen reader reads it too (the figure in its accessible
// name); otherwise what it is read as, which no expected figure equals.
QString label(QWidget *d, const QString &name)
{
    // Returns the visible text only if the accessible name contains it, otherwise a "(read as …)"
    // marker that no expectation equals. An empty label text is contained in any name, so an empty
    // label always reads as empty.
    QLabel *l = childNamed<QLabel>(d, name);
    const QString read = QAccessible::queryAccessibleInterface(l)->text(QAccessible::Name);
    return read.contains(l->text()) ? l->text() : u"(read as \"%1\")"_s.arg(read);
}


// Sets up a hall room type with 38 and four available tags A1 to A4. It adds one catalogue item at
// 128 with rate 0.9 and commission 20, plus one idle waiter, 007. With the rate applied, the item
// comes to 128 × 0.9 = 115.2, the figure the screens show.
void prepareVenue(const Database &db)
{
    addRoomType(db, u"大厅"_s, u"38"_s);
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s})
        addTag(db, tag, u"大厅"_s, u"可用"_s);
    db.execute(Statement::insert(u"商品项目库"_s, {{u"项目名"_s, SqlValue::text(u"中式足疗"_s)},
                                                   {u"单价"_s, SqlValue::money(Money::fromUnits(128))},
                                                   {u"打折率"_s, SqlValue::real(0.9)},
                                                   {u"提成金额"_s, SqlValue::money(Money::fromUnits(20))},
                                                   {u"是否需要服务"_s, SqlValue::text(u"是"_s)}}));
    db.execute(Statement::insert(u"服务生管理"_s, {{u"服务生编号"_s, SqlValue::text(u"007"_s)},
                                                   {u"服务生姓名"_s, SqlValue::text(u"李小红"_s)},
                                                   {u"状态"_s, SqlValue::text(u"空闲"_s)}}));
}

} // namespace

// The first report test runs on SQLite alone. The others have _data twins and run on each database
// kind.
class TestReportScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reportsOfTheDayShowWhatTheBoardSettled();
    void aFailedTurnoverShowsNoFigure_data() { TestDatabase::addKindRows(); }
    void aFailedTurnoverShowsNoFigure();
    void theDetailSearchShowsItsStatementAndRefusesUnknownColumns_data() { TestDatabase::addKindRows(); }
    void theDetailSearchShowsItsStatementAndRefusesUnknownColumns();
    void aLongCountComesAfterTheRows_data() { TestDatabase::addKindRows(); }
    void aLongCountComesAfterTheRows();
    void currentConsumptionShowsAGroupByItsMasterTag_data() { TestDatabase::addKindRows(); }
    void currentConsumptionShowsAGroupByItsMasterTag();
    void commissionScreensSayWhenNothingIsFound_data() { TestDatabase::addKindRows(); }
    void commissionScreensSayWhenNothingIsFound();
};

// Every printed list is read back as text from its PDF. Without pdftotext on the path, the whole
// case fails at once.
void TestReportScreens::initTestCase()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QFAIL("pdftotext is missing: scripts/setup.sh installs poppler-utils");
}

void TestReportScreens::reportsOfTheDayShowWhatTheBoardSettled()
{
    // The board, card reader and prompt are wired as in the program. Dialogs are answered by the
    // closer below rather than by hand.
    TestDatabase t(u"sqlite"_s);
    const Database &db = t.db();
    prepareVenue(db);
    RunState run = runState(db, t.baseDir());
    ScriptedPrompt prompt;
    const std::unique_ptr<ReaderDevice> device = makeReaderDevice(run.ini, t.baseDir());
    CardReader reader(*device, prompt);
    TMainFm board(run, prompt, reader);
    board.show();

    // The PDFs live in a temporary directory that is removed when the test returns.
    QTemporaryDir dir;
    // Set by settle() just before checkout, and read by the closer when the 顾客结帐 dialog appears,
    // to press the free or the settle button.
    bool settleFree = false;
    QString pdfName;
    QMap<QString, QString> pdfs;     // template file → text read back
    QMap<QString, QStringList> seen; // screen → what it showed
    // Prints the list behind the button into a PDF named after the list.
    const auto printTo = [&](QDialog *screen, const QString &button, const QString &name) {
        // Both the path and the single scripted file answer are set before the press. That way,
        // whatever asks for a file name during the press gets this path.
        pdfName = dir.filePath(name + u".pdf"_s);
        prompt.fileAnswers = {pdfName};
        FormDriver::press(screen, button);
        // The PDF is read back in line order once the press has returned, and stored under the
        // list's name.
        pdfs.insert(name, pdfText(pdfName, FormDriver::PdfOrder::Lines));
    };
    // Each modal dialog is recognised by type (the report preview) or by title. It is driven like
    // a user would, and what each report screen shows is recorded in seen. Dialogs with other
    // titles are left alone.
    ModalCloser closer([&](QDialog *d) {
        const QString title = d->windowTitle();
        if (auto *preview = qobject_cast<TReportPreviewFm *>(d)) {
            // Every print preview opened during a press is saved as a PDF, which printTo then
            // reads back.
            preview->saveAsPdf();
        } else if (title == u"顾客开单"_s) {
            FormDriver::press(d, u"openButton"_s);
        } else if (title == u"增加消费"_s) {
            auto *catalogue = childNamed<DataGrid>(d, u"catalogueGrid"_s);
            // The catalogue holds only 中式足疗, so row 0 is that item.
            catalogue->setCurrentRow(0);
            childNamed<QLineEdit>(d, u"quantityEdit"_s)->setText(u"1"_s);
            FormDriver::press(d, u"addButton"_s);
            FormDriver::press(d, u"closeButton"_s);
        } else if (title == u"选择服务生"_s) {
            // Row 0 is waiter 007, the only one added.
            childNamed<DataGrid>(d, u"waiterGrid"_s)->setCurrentRow(0);
            FormDriver::press(d, u"chooseButton"_s);
        } else if (title == u"顾客结帐"_s) {
            FormDriver::press(d, settleFree ? u"ButtonFree"_s : u"ButtonSettle"_s);
        } else if (title == u"统计利润"_s) {
            seen[title] = {label(d, u"countValue"_s), label(d, u"turnoverValue"_s)};
            printTo(d, u"printButton"_s, u"turnover"_s);
        } else if (title == u"营业项目统计"_s) {
            auto *period = childNamed<DataGrid>(d, u"periodGrid"_s);
            QStringList items;
            // Only the loaded rows of the period grid are read, as text the way the grid displays
            // them.
            for (int row = 0; row < period->loadedRowCount(); ++row)
                items << period->displayText(row, u"消费项目"_s) + u'/' +
                             period->displayText(row, u"总消费数量"_s) + u'/' +
                             period->displayText(row, u"总消费金额"_s);
            // Recorded in order: turnover label, item-count label and all-time row count, then
            // each period item as name/quantity/amount.
            seen[title] = QStringList{label(d, u"turnoverValue"_s), label(d, u"itemsValue"_s),
                                      QString::number(childNamed<DataGrid>(d, u"allGrid"_s)->totalCount())} +
                          items;
            printTo(d, u"printPeriodButton"_s, u"items_period"_s);
            printTo(d, u"printAllButton"_s, u"items_all"_s);
        } else if (title == u"统计结帐单据明细"_s) {
            seen[title] = {label(d, u"countValue"_s), label(d, u"turnoverValue"_s),
                           childNamed<DataGrid>(d, u"detailGrid"_s)->footerText(u"消费金额"_s)};
            printTo(d, u"printButton"_s, u"details"_s);
        } else if (title == u"查询结帐记录"_s) {
            auto *grid = childNamed<DataGrid>(d, u"recordGrid"_s);
            seen[title] = {QString::number(grid->totalCount()), grid->footerText(u"实收金额"_s)};
            // After the first figures are taken, the screen is searched for free bills, and the
            // count of that search is appended.
            childNamed<QComboBox>(d, u"columnBox"_s)->setCurrentText(u"状态"_s);
            childNamed<QLineEdit>(d, u"valueEdit"_s)->setText(u"免单"_s);
            FormDriver::press(d, u"searchButton"_s);
            seen[title] << QString::number(grid->totalCount());
            printTo(d, u"printButton"_s, u"records"_s);
        } else if (title == u"服务生提成统计"_s) {
            auto *grid = childNamed<DataGrid>(d, u"totalGrid"_s);
            seen[title] = {QString::number(grid->totalCount()), grid->displayText(0, u"编号"_s),
                           grid->displayText(0, u"金额"_s)};
            // Both days of the picker default to today, so the search covers today only.
            FormDriver::press(d, u"searchButton"_s); // both days today
            seen[title] << QString::number(grid->totalCount());
        } else if (title == u"服务生提成明细"_s) {
            seen[title] = {QString::number(childNamed<DataGrid>(d, u"rowGrid"_s)->totalCount())};
            printTo(d, u"printButton"_s, u"commissions"_s);
        } else if (title == u"消费查询"_s) {
            auto *tags = childNamed<QListWidget>(d, u"tagList"_s);
            seen[title] = {QString::number(tags->count()), label(d, u"tagValue"_s),
                           label(d, u"amountValue"_s)};
            printTo(d, u"printButton"_s, u"consumption"_s);
        }
    });
    // Triggers a board action found by its object name, the way a menu or toolbar click would.
    const auto action = [&](const QString &name) { board.findChild<QAction *>(name)->trigger(); };
    // The tag is selected again before each action. The bill is opened first, a service line is
    // added if asked, then checkout is pressed with settleFree set.
    const auto settle = [&](const QString &tag, bool withService, bool free) {
        QVERIFY(board.selectTag(tag));
        action(u"toolOpenBill"_s);
        if (withService) {
            QVERIFY(board.selectTag(tag));
            action(u"toolAddConsume"_s);
        }
        settleFree = free;
        QVERIFY(board.selectTag(tag));
        action(u"toolCheckout"_s);
    };
    // A1 comes to 38 + 115.2 = 153.2 and A2 to 38, making 191.2 settled. A3 also comes to 153.2
    // but is given away.
    settle(u"A1"_s, true, false);  // 38 + 115.2, received in cash, 20 commission for 007
    settle(u"A2"_s, false, false); // 38
    settle(u"A3"_s, true, true);   // free: in no figure
    // Exactly one of the three bills is free, and all three are recorded.
    QCOMPARE(db.scalar(Statement(u"select count(*) from 结帐管理 where 状态 = '免单'"_s)).toInt(), 1);
    QCOMPARE(count(db, u"结帐管理"_s), 3);
    // A guest still in the venue, for the current consumption.
    QVERIFY(board.selectTag(u"A4"_s));
    // A4 is opened and never settled, so it is the only tag still consuming.
    action(u"toolOpenBill"_s);

    // Each menu opens its report as a modal dialog. The closer records and prints it before the
    // next one opens.
    for (const QString &menu : {u"actCountProfit"_s, u"actItemCount"_s, u"actCountMingXi"_s, u"actCxJzJl"_s,
                                u"actFwsTcTj"_s, u"actFwsTcMx"_s, u"actXfCx"_s})
        action(menu);

    // Two settled bills received 191.2 in total; the free bill counts in neither figure.
    QCOMPARE(seen.value(u"统计利润"_s), (QStringList{u"2"_s, u"191.2"_s}));
    // Two items sold today: the tickets of two settled bills and one foot massage.
    QCOMPARE(seen.value(u"营业项目统计"_s),
             (QStringList{u"191.2"_s, u"2"_s, u"2"_s, u"中式足疗/1/115.2"_s, u"门票/2/76"_s}));
    // Three detail lines are counted: A1's two and A2's one. A3's free lines are not among them.
    QCOMPARE(seen.value(u"统计结帐单据明细"_s).mid(0, 2), (QStringList{u"3"_s, u"191.2"_s}));
    QCOMPARE(seen.value(u"统计结帐单据明细"_s).value(2), u"191.20"_s); // the footer, two decimals
    // The record screen opens on all three bills, free one included.
    QCOMPARE(seen.value(u"查询结帐记录"_s).value(0), u"3"_s);
    // Every record, the free one too: checkout keeps the amount shown in a free bill's 实收金额.
    QCOMPARE(seen.value(u"查询结帐记录"_s).value(1), u"Sum is 344.40"_s);
    // The search by 免单 leaves the one free bill.
    QCOMPARE(seen.value(u"查询结帐记录"_s).value(2), u"1"_s);
    // Only one commission row exists, A1's 20 for 007. A3's free checkout added none, and today's
    // search still finds that one row.
    QCOMPARE(seen.value(u"服务生提成统计"_s), (QStringList{u"1"_s, u"007"_s, u"20"_s, u"1"_s}));
    QCOMPARE(seen.value(u"服务生提成明细"_s), QStringList{u"1"_s});
    // A4 is the only occupied tag, holding the 38 of its opening.
    QCOMPARE(seen.value(u"消费查询"_s), (QStringList{u"1"_s, u"A4"_s, u"38"_s}));

    // Each printed list, read back from its PDF.
    const QMap<QString, QStringList> expected{
        {u"turnover"_s,
         {u"ID编号结帐单号顾客姓名消费金额实收金额结帐方式营业员"_s, u"消费金额:191.2"_s,
          u"实收金额:191.2"_s}},
        {u"items_period"_s,
         {u"消费项目总消费数量总消费金额"_s, u"中式足疗1115.2"_s, u"消费数量:3"_s, u"消费金额:191.2"_s}},
        {u"items_all"_s,
         {u"消费项目消费数量消费金额"_s, u"中式足疗"_s, u"消费数量:3"_s, u"消费金额:191.2"_s}},
        {u"details"_s,
         {u"ID编号消费项目消费单价消费数量消费金额服务生"_s, u"中式足疗"_s, u"消费金额:191.2"_s}},
        {u"records"_s,
         {u"ID编号结帐单号会员卡号顾客姓名消费金额实收金额营业员"_s, u"消费金额:153.2"_s,
          u"实收金额:153.2"_s}},
        {u"commissions"_s, {u"打印时间:"_s, u"ID编号姓名时间单据号提成金额"_s, u"007李小红"_s, u"20"_s}},
        {u"consumption"_s,
         {u"手牌号码项目名单价数量打折率合计"_s, u"A4"_s, u"数量:1"_s, u"合计:38"_s,
          u"超级管理员消费完毕"_s}},
    };
    // Every list the screens should print was printed and read back, and no other.
    QCOMPARE(pdfs.keys(), expected.keys());
    // The CJK face draws some ideographs (门) with the radical's glyph, which the PDF's text map
    // names as the radical: the lists are checked by texts without them.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Each expected text is searched in the PDF text after NFKC normalisation. A missing part
        // is reported with the whole text read.
        const QString text = pdfs.value(it.key());
        for (const QString &part : it.value())
            QVERIFY2(text.contains(part.normalized(QString::NormalizationForm_KC)),
                     qPrintable(it.key() + u": "_s + part + u" not in "_s + text));
    }
}

void TestReportScreens::aFailedTurnoverShowsNoFigure()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    // Each ScreenRig screen is built from the same context, and prompt records every message it
    // shows.
    RunState run = runState(t.db(), t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    {
        // A day without settled bills is 0.
        TCountProfitFm screen(rig.context);
        // A day without bills shows 0 in both labels and no message.
        screen.show();
        QCOMPARE(label(&screen, u"turnoverValue"_s), u"0"_s);
        QCOMPARE(label(&screen, u"countValue"_s), u"0"_s);
        QVERIFY(prompt.shown.isEmpty());
    }
    // Without 结帐管理, the next screen's turnover statement cannot run.
    t.db().executeScript(u"drop table 结帐管理"_s);
    TCountProfitFm screen(rig.context);
    screen.show();
    // The failure is reported through the prompt.
    QVERIFY(!prompt.shown.isEmpty());
    // Both labels stay empty instead of showing 0. label() returns an empty string for an empty
    // label, whatever its accessible name.
    QCOMPARE(label(&screen, u"turnoverValue"_s), QString());
    QCOMPARE(label(&screen, u"countValue"_s), QString());
}

void TestReportScreens::theDetailSearchShowsItsStatementAndRefusesUnknownColumns()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    const QDateTime now = QDateTime::currentDateTime();
    // The single detail is dated two days back, so today's opening view must not show it.
    db.execute(Statement::insert(u"结帐明细"_s, {{u"单据号"_s, SqlValue::text(u"1"_s)},
                                                 {u"消费项目"_s, SqlValue::text(u"浴资"_s)},
                                                 {u"消费金额"_s, SqlValue::money(Money::fromUnits(38))},
                                                 {u"消费时间"_s, SqlValue::dateTime(now.addDays(-2))},
                                                 {u"服务生编号"_s, SqlValue::text(u"007"_s)},
                                                 {u"状态"_s, SqlValue::text(u"已结"_s)}}));
    RunState run = runState(db, t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    TCountMingXiFm screen(rig.context);
    screen.show();
    auto *grid = childNamed<DataGrid>(&screen, u"detailGrid"_s);
    // Today's details on opening: none, the detail is two days old.
    QCOMPARE(grid->totalCount(), 0);
    QCOMPARE(label(&screen, u"countValue"_s), u"0"_s);
    // The period picker stays disabled until the time box is ticked.
    QVERIFY(!childNamed<QWidget>(&screen, u"periodPicker"_s)->isEnabled());

    // With neither a value nor the period ticked, the search is refused with the message shared
    // with BillHistory::searchDetails.
    FormDriver::press(&screen, u"searchButton"_s);
    QCOMPARE(prompt.last(), u"请输入查询条件或者选择结帐时间作为查询条件!"_s);

    childNamed<QComboBox>(&screen, u"columnBox"_s)->setCurrentText(u"服务生编号"_s);
    childNamed<QLineEdit>(&screen, u"valueEdit"_s)->setText(u" 007 "_s);
    FormDriver::press(&screen, u"searchButton"_s);
    // The quote character comes from the database kind, so the statement shown reads with that
    // dialect's delimiters.
    const QString q = SqlTextQuote(run.DatabaseKind());
    QCOMPARE(prompt.last(), u"select * from 结帐明细 where 状态 = "_s + q + u"已结"_s + q +
                                u" and 服务生编号 = "_s + q + u"007"_s + q);
    // The trimmed 007 matches the one detail, whatever its date.
    QCOMPARE(grid->totalCount(), 1);
    // "数量:" keeps the figure of the opening day.
    QCOMPARE(label(&screen, u"countValue"_s), u"0"_s);

    // A column the table lacks is refused before anything runs; the grid keeps its rows.
    const qsizetype shown = prompt.shown.size();
    // SQL typed into the column box is taken as a column name and refused.
    childNamed<QComboBox>(&screen, u"columnBox"_s)->setCurrentText(u"状态='已结' or 1=1 --"_s);
    FormDriver::press(&screen, u"searchButton"_s);
    // Exactly one message appears, and it is not a statement, so nothing ran. The grid keeps its
    // earlier row.
    QCOMPARE(prompt.shown.size(), shown + 1);
    QVERIFY2(!prompt.last().startsWith(u"select"_s), qPrintable(prompt.last()));
    QCOMPARE(grid->totalCount(), 1);

    // Ticking the period enables it and limits the details to its days.
    childNamed<QCheckBox>(&screen, u"timeCheck"_s)->setChecked(true);
    // Ticking the box enables the picker. With the value cleared, the search runs on the period
    // alone.
    QVERIFY(childNamed<QWidget>(&screen, u"periodPicker"_s)->isEnabled());
    childNamed<QComboBox>(&screen, u"columnBox"_s)->setCurrentText(u"消费项目"_s);
    childNamed<QLineEdit>(&screen, u"valueEdit"_s)->clear();
    FormDriver::press(&screen, u"searchButton"_s);
    // The statement now bounds 消费时间, and the two-day-old detail falls outside the picked days.
    QVERIFY2(prompt.last().contains(u"消费时间 >= "_s), qPrintable(prompt.last()));
    QCOMPARE(grid->totalCount(), 0);
}

void TestReportScreens::aLongCountComesAfterTheRows()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    db.execute(Statement::insert(u"结帐明细"_s, {{u"单据号"_s, SqlValue::text(u"1"_s)},
                                                 {u"消费项目"_s, SqlValue::text(u"浴资"_s)},
                                                 {u"消费金额"_s, SqlValue::money(Money::fromUnits(38))},
                                                 {u"消费时间"_s, SqlValue::dateTime(QDateTime::currentDateTime())},
                                                 {u"状态"_s, SqlValue::text(u"已结"_s)}}));
    RunState run = runState(db, t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    TCountMingXiFm screen(rig.context);
    // The grid is taken before show(), as loading starts when the screen is shown.
    auto *grid = childNamed<DataGrid>(&screen, u"detailGrid"_s);
    {
        // The count and sums of today's details take long on their own connection.
        OtherConnectionsHeld held(db, u"结帐明细"_s);
        // While other connections hold 结帐明细, the rows still load. The count shows 正在统计... and the
        // footer stays empty.
        screen.show();
        QCOMPARE(grid->loadedRowCount(), 1);
        QCOMPARE(label(&screen, u"countValue"_s), u"正在统计..."_s);
        QCOMPARE(grid->footerText(u"消费金额"_s), QString());
    }
    // Once the hold ends, the count arrives within 20 seconds, with the footer sum at two
    // decimals.
    QTRY_COMPARE_WITH_TIMEOUT(label(&screen, u"countValue"_s), u"1"_s, 20000);
    QCOMPARE(grid->footerText(u"消费金额"_s), u"38.00"_s);
    // The wait for the count raises no message.
    QVERIFY(prompt.shown.isEmpty());
}

void TestReportScreens::currentConsumptionShowsAGroupByItsMasterTag()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    RunState run = runState(db, t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    {
        // With no tag consuming, the screen says so once and lists nothing.
        TXfCxFm empty(rig.context);
        empty.show();
        QCOMPARE(prompt.shown, QStringList{u"没有正在消费的手牌!"_s});
        QCOMPARE(childNamed<QListWidget>(&empty, u"tagList"_s)->count(), 0);
    }
    addRoomType(db, u"大厅"_s);
    addTag(db, u"A1"_s, u"大厅"_s, u"占用"_s);
    addTag(db, u"A2"_s, u"大厅"_s, u"占用"_s);
    addLine(db, u"A1"_s, u"A1"_s, u"浴资"_s, u"38"_s);
    addLine(db, u"A2"_s, u"A1"_s, u"浴资"_s, u"38"_s);
    addLine(db, u"A2"_s, u"A1"_s, u"可乐"_s, u"8.5"_s);
    // The group's deposit is held once, by its master tag, whatever the other tags' bills repeat.
    const QDateTime arrival = QDateTime::currentDateTime().addSecs(-3600);
    // Both bills repeat the same 100 deposit for the group. The screen must show 100, not 200.
    openBill(db, u"A1"_s, u"A1"_s, arrival, u"100"_s);
    openBill(db, u"A2"_s, u"A1"_s, arrival, u"100"_s);
    TXfCxFm screen(rig.context);
    screen.show();
    QCOMPARE(label(&screen, u"depositValue"_s), u"100"_s);
    auto *tags = childNamed<QListWidget>(&screen, u"tagList"_s);
    auto *grid = childNamed<DataGrid>(&screen, u"lineGrid"_s);
    // Reads the shown tag, its amount and the number of lines in the grid.
    const auto shown = [&] {
        return QStringList{label(&screen, u"tagValue"_s), label(&screen, u"amountValue"_s),
                           QString::number(grid->totalCount())};
    };
    // The first tag with the lines entered on it.
    QCOMPARE(shown(), (QStringList{u"A1"_s, u"38"_s, u"1"_s}));
    // A click shows the bill the tag is master of: the whole group on A1, nothing on A2.
    const auto clickTag = [&](int row) {
        // Clicks at the centre of the item's rectangle in the list's viewport, as a mouse would.
        const QRect cell = tags->visualItemRect(tags->item(row));
        QTest::mouseClick(tags->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Clicking A1 shows the whole group, 38 + 38 + 8.5 = 84.5 over three lines. On opening, A1
    // showed only its own line of 38.
    clickTag(0);
    QCOMPARE(shown(), (QStringList{u"A1"_s, u"84.5"_s, u"3"_s}));
    // A2 is master of nothing, so it shows 0 and no lines.
    clickTag(1);
    QCOMPARE(shown(), (QStringList{u"A2"_s, u"0"_s, u"0"_s}));
    // A1 is selected again, so the next search must clear its lines rather than keep them.
    clickTag(0);
    // A number that is no master tag shows with 0 and no lines, never beside another tag's lines.
    auto *search = childNamed<QLineEdit>(&screen, u"searchEdit"_s);
    // B9 is not a tag at all, yet it shows as itself with 0 and no lines, and the screen stays
    // open.
    search->setText(u"B9"_s);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(shown(), (QStringList{u"B9"_s, u"0"_s, u"0"_s}));
    QVERIFY(screen.isVisible());
    search->setText(u"A1"_s);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(shown(), (QStringList{u"A1"_s, u"84.5"_s, u"3"_s}));
    // Neither B9 nor A1 added a message; the only one is from the empty screen.
    QCOMPARE(prompt.shown, QStringList{u"没有正在消费的手牌!"_s});
}

void TestReportScreens::commissionScreensSayWhenNothingIsFound()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    const QDate today = QDate::currentDate();
    // Two rows of waiter 007, thirty days back, under two names, worth 12 and 8.
    for (const auto &[name, day, amount] :
         {std::tuple{u"李小红"_s, today.addDays(-30), 12}, std::tuple{u"李红"_s, today.addDays(-30), 8}})
        db.execute(
            Statement::insert(u"服务生提成"_s, {{u"编号"_s, SqlValue::text(u"007"_s)},
                                                {u"姓名"_s, SqlValue::text(name)},
                                                {u"结帐时间"_s, SqlValue::date(day)},
                                                {u"提成金额"_s, SqlValue::money(Money::fromUnits(amount))}}));
    Summaries::rebuild(db); // written row by row, not settled
    RunState run = runState(db, t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    {
        TFwsTcTjFm totals(rig.context);
        totals.show();
        auto *grid = childNamed<DataGrid>(&totals, u"totalGrid"_s);
        // Every waiter's all-time total on opening, though both days show today; one total for
        // the waiter number, whatever name its rows carry.
        QCOMPARE(grid->totalCount(), 1);
        // One all-time row for 007: 12 + 8 = 20.
        QCOMPARE(grid->displayText(0, u"金额"_s), u"20"_s);
        auto *picker = childNamed<PeriodPicker>(&totals, u"periodPicker"_s);
        // Moving the last day before the first is refused, and the grid keeps its row.
        picker->lastBox()->setDate(today.addDays(-1));
        FormDriver::press(&totals, u"searchButton"_s);
        QCOMPARE(prompt.last(), u"起始日期不能大于终止日期,请重新选择!"_s);
        QCOMPARE(grid->totalCount(), 1);
        // Both days today: the rows are thirty days old, so the grid empties and says so.
        picker->lastBox()->setDate(today);
        FormDriver::press(&totals, u"searchButton"_s);
        QCOMPARE(prompt.last(), u"没有找到符合条件的记录"_s);
        QCOMPARE(grid->totalCount(), 0);
    }
    // Messages are cleared so that the count at the end covers only the detail screen.
    prompt.shown.clear();
    TFwsTcMxFm rows(rig.context);
    rows.show();
    auto *grid = childNamed<DataGrid>(&rows, u"rowGrid"_s);
    // The detail screen opens on both rows.
    QCOMPARE(grid->totalCount(), 2);
    // 姓名 with an empty value is refused before any search.
    childNamed<QComboBox>(&rows, u"columnBox"_s)->setCurrentText(u"姓名"_s);
    FormDriver::press(&rows, u"searchButton"_s);
    QCOMPARE(prompt.last(), u"请认真填写查询条件"_s);
    // Only the full name matches; part of it finds nothing.
    childNamed<QLineEdit>(&rows, u"valueEdit"_s)->setText(u"小红"_s);
    FormDriver::press(&rows, u"searchButton"_s);
    QCOMPARE(prompt.last(), u"没有找到符合条件的记录"_s);
    childNamed<QLineEdit>(&rows, u"valueEdit"_s)->setText(u"李小红"_s);
    FormDriver::press(&rows, u"searchButton"_s);
    QCOMPARE(grid->totalCount(), 1);
    // Two messages: the refusal and the not-found. The last search found its row without one.
    QCOMPARE(prompt.shown.size(), 2);
}

QTEST_MAIN(TestReportScreens)
#include "tst_report_screens.moc"

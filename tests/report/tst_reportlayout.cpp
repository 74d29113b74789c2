// The report engine without a printer: templates read, expressions filled in, text wrapped,
// bands spread over pages; and the pages painted, read back from an image.
#include "db/Transaction.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "support/TestDatabase.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fixed print time passed to each layoutReport call, so [DATE] and [TIME] expand to the same
// 2024-05-01 and 21:07:09 on every run.
const QDateTime Now(QDate(2024, 5, 1), QTime(21, 7, 9));

// Builds a four-column data set, one column of each kind; with rows 0 it has its columns but no
// rows. Row i holds 项目i, quantity i, a money value and a time i × 61 s after 08:00. For items(3),
// 数量 sums to 1+2+3 = 6 and 金额 to 0.1+0.2+0.3 = 0.6, the totals expressions_data expects.
DataSet items(int rows)
{
    DataSet set({{u"项目名"_s, ColumnKind::Text},
                 {u"数量"_s, ColumnKind::Integer},
                 {u"金额"_s, ColumnKind::Money},
                 {u"时间"_s, ColumnKind::DateTime}});
    // Counting from 1 makes the first row 项目1, which pagination's running counter starts from.
    for (int i = 1; i <= rows; ++i)
        set.addRow({u"项目%1"_s.arg(i), qint64(i), Money::fromRaw(i * 1000), // i tenths
                    QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(i * 61)});
    return set;
}

// Loaded once into a function-local static and shared by every test that calls it. If load throws,
// the static stays uninitialised and the next call tries again.
const ReportTemplate &pagedList()
{
    static const ReportTemplate t = ReportTemplate::load(u":/tests/paged_list.json"_s);
    return t;
}

// A template of one title band holding the given objects (JSON text of an array).
ReportTemplate titleOnly(const QString &objects)
{
    // The objects text is pasted into the JSON unchecked, so it must itself be a valid JSON array.
    // The band starts at 100, so objects are given y ≥ 100: imagesArePlacedByName places an object
    // at y 120 and finds it laid out at top 20, measured from the band's top.
    return ReportTemplate::fromJson(
        (uR"({"dataSet": "Items", "page": {"size": "A4", "margins": [10, 10, 10, 10]},
              "bands": [{"kind": "reportTitle", "top": 100, "height": 300, "objects": )"_s +
         objects + u"}]}"_s)
            .toUtf8());
}

// Gathers the visible text of each object with this name, page by page. Callers use value(i),
// which yields an empty string past the end, so a missing copy fails a comparison instead of
// indexing out of range.
QStringList texts(const LaidOutReport &report, const QString &name)
{
    QStringList found;
    for (const LaidOutPage &page : report.pages) {
        for (const LaidOutObject *o : page.objectsNamed(name))
            found << o->visibleText();
    }
    return found;
}

// Counts pixels whose grey level is below 128. The bounds are clamped to the image, so an area
// that reaches past the 800×600 edge is counted only where it overlaps; an area wholly outside
// gives 0. QRect's right() and bottom() are inclusive, hence the <=.
int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    }
    return count;
}

// Paints on a white image at 96 dpi. The pixel checks compare image areas directly with object
// rects, so they rely on page units landing on the same image pixels at this resolution. highlight
// is passed through unchanged; paintClipsAndMarks passes 1 and expects the second declared object
// to change colour.
QImage render(const LaidOutPage &page, int highlight = -1)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportPainter::paintPage(painter, page, 96, highlight);
    return image;
}

} // namespace

// QTest runs these slots in declaration order, feeding each test its same-named _data rows.
class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void expressions_data();
    void expressions();
    void badTemplates_data();
    void badTemplates();
    void pagination_data();
    void pagination();
    void pageBandsRepeat();
    void tallBandTakesAPageOfItsOwn();
    void sumsAreExact();
    void fieldsByBand();
    void valueForms();
    void unknownColumnsAreRefused();
    void hookReplacesByName();
    void wrapsAtWordsAndBetweenHanzi();
    void dropsLinesBelowTheObject();
    void alignsRight();
    void findWrapsRound();
    void fromQueryReadsStoredForms_data();
    void fromQueryReadsStoredForms();
    void paintClipsAndMarks();
    void imagesArePlacedByName();
};

// Each row's text becomes memo M in a data band over items(3); the test reads M's second placed
// copy. Field rows therefore show row 2, while SUM covers all three rows whichever copy is read.
void TestReportLayout::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Over items(3), printed at Now; the data band's object sees the second row.
    QTest::newRow("literal") << u"项目名__ 单价"_s << u"项目名__ 单价"_s;
    QTest::newRow("field") << u"/[Items.\"项目名\"]"_s << u"/项目2"_s;
    QTest::newRow("field unquoted") << u"[Items.数量]"_s << u"2"_s;
    QTest::newRow("sum in brackets") << u"小计:[SUM([Items.\"金额\"])]"_s << u"小计:0.6"_s;
    QTest::newRow("sum bare, lower case") << u"[sum(Items.\"金额\")]"_s << u"0.6"_s;
    QTest::newRow("integer sum") << u"[Sum(Items.\"数量\")]"_s << u"6"_s;
    QTest::newRow("date and time") << u"打印时间:[DATE]/[TIME]"_s << u"打印时间:2024-05-01/21:07:09"_s;
    // An opening bracket with no closing one is printed literally rather than refused.
    QTest::newRow("unclosed bracket stays text") << u"a[b"_s << u"a[b"_s;
    // Once an expression has closed, a further ] is plain text.
    QTest::newRow("bracket after an expression") << u"[Items.\"项目名\"]]"_s << u"项目2]"_s;
}

// The template has no page block, so it relies on the page defaults. Three rows give three copies
// of M; value(1) picks the second, and it is empty if fewer than two were placed.
void TestReportLayout::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QJsonObject memo{{u"name"_s, u"M"_s}, {u"w"_s, 700}, {u"h"_s, 20}, {u"text"_s, text}};
    const QJsonObject band{{u"kind"_s, u"masterData"_s}, {u"height"_s, 20}, {u"objects"_s, QJsonArray{memo}}};
    const QJsonObject json{{u"dataSet"_s, u"Items"_s}, {u"bands"_s, QJsonArray{band}}};
    const LaidOutReport report =
        layoutReport(ReportTemplate::fromJson(QJsonDocument(json).toJson()), items(3), Now);
    QCOMPARE(texts(report, u"M"_s).value(1), expected);
}

// Each row pairs bad JSON with a fragment the ReportError message must contain, usually the
// offending name, so the message points at the cause.
void TestReportLayout::badTemplates_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("complaint");

    const QString page = uR"("dataSet": "Items", "page": {"size": "A4", "margins": [0, 0, 0, 0]})"_s;
    // The two-argument arg fills %1 and %2 in one pass, so a % sign inside the bands text is not
    // substituted again.
    const auto withBands = [&](const QString &bands) { return u"{%1, \"bands\": %2}"_s.arg(page, bands); };
    QTest::newRow("not JSON") << u"{"_s << u"JSON"_s;
    QTest::newRow("unknown band") << withBands(uR"([{"kind": "groupHeader"}])"_s) << u"groupHeader"_s;
    QTest::newRow("band twice") << withBands(uR"([{"kind": "masterData"}, {"kind": "masterData"}])"_s)
                                << u"masterData"_s;
    // The object's y of 40 lies above its band's top of 50, which must be refused.
    QTest::newRow("object above its band")
        << withBands(uR"([{"kind": "masterData", "top": 50, "objects": [{"name": "Up", "y": 40}]}])"_s)
        << u"Up"_s;
    QTest::newRow("unknown expression")
        << withBands(uR"([{"kind": "masterData", "objects": [{"text": "[LINE]"}]}])"_s) << u"LINE"_s;
    QTest::newRow("other data set")
        << withBands(uR"([{"kind": "masterData", "objects": [{"text": "[ADOQuery2.\"x\"]"}]}])"_s)
        << u"ADOQuery2"_s;
    // This row has neither dataSet nor bands, yet only the paper name is expected in the message.
    QTest::newRow("unknown paper") << uR"({"page": {"size": "B9"}})"_s << u"B9"_s;
}

// Returning normally fails the test. A ReportError passes only if its text names the expected
// cause; on failure the full message is printed.
void TestReportLayout::badTemplates()
{
    QFETCH(QString, json);
    QFETCH(QString, complaint);
    try {
        ReportTemplate::fromJson(json.toUtf8());
        QFAIL("the template was accepted");
    } catch (const ReportError &error) {
        QVERIFY2(error.text().contains(complaint), qPrintable(error.text()));
    }
}

void TestReportLayout::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("footerPage");

    // A4 less 10 mm margins is 1046.9 px; less the 30 px page footer, bands fill 1016.9 px.
    // Page 1 opens with title, page header and master header (114 px): 45 rows of 20 px;
    // later pages with the page header alone: 49 rows.
    QTest::newRow("no rows") << 0 << QList<int>{0} << 1;
    // 41 rows use 820 of the 902.9 px left after page 1's 114 px opening, leaving 82.9 px, enough
    // for both the master footer with Total and the summary.
    QTest::newRow("footer and summary still fit") << 41 << QList<int>{41} << 1;
    // 43 rows leave 42.9 px: Total still fits on page 1, but the summary moves to a second page
    // that holds no rows.
    QTest::newRow("summary spills over") << 43 << QList<int>{43, 0} << 1;
    // 45 rows use 900 px and leave 2.9 px, so the footer holding Total moves to page 2 as well.
    QTest::newRow("first page full") << 45 << QList<int>{45, 0} << 2;
    QTest::newRow("second page full") << 94 << QList<int>{45, 49, 0} << 3;
    // 45 + 3 × 49 = 192 rows fill four pages, leaving 8 rows for page 5, which also takes the
    // footer.
    QTest::newRow("200 rows") << 200 << QList<int>{45, 49, 49, 49, 8} << 5;
}

// For each page: the Item count matches, numbering runs on without gaps, no item reaches the page
// footer, and Total appears only on footerPage. Printed must then appear once, on the last page.
void TestReportLayout::pagination()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, footerPage);

    const LaidOutReport report = layoutReport(pagedList(), items(rows), Now);
    QCOMPARE(report.pages.size(), rowsPerPage.size());
    int next = 1;
    for (int p = 0; p < report.pages.size(); ++p) {
        const LaidOutPage &page = report.pages.at(p);
        const auto data = page.objectsNamed(u"Item"_s);
        QCOMPARE(data.size(), rowsPerPage.at(p));
        // Every row once, in order, and none running into the page footer.
        const qreal footerTop = page.object(u"Footer"_s)->rect.top() - 6;
        for (const LaidOutObject *item : data) {
            QCOMPARE(item->visibleText(), u"项目%1"_s.arg(next++));
            QVERIFY(item->rect.bottom() <= footerTop);
        }
        QCOMPARE(page.objectsNamed(u"Total"_s).size(), p + 1 == footerPage ? 1 : 0);
    }
    QCOMPARE(next, rows + 1);
    QCOMPARE(texts(report, u"Printed"_s).size(), 1);
    QVERIFY(report.pages.last().object(u"Printed"_s));
}

// With 200 rows the report has 5 pages; the title appears once, at top 10 on page 1.
void TestReportLayout::pageBandsRepeat()
{
    const LaidOutReport report = layoutReport(pagedList(), items(200), Now);
    QCOMPARE(texts(report, u"Title"_s), QStringList{u"项目清单"_s});
    QVERIFY(report.pages.first().object(u"Title"_s));
    QCOMPARE(report.pages.first().object(u"Title"_s)->rect.top(), 10.0);
    const qreal bottom = report.printableSize.height();
    for (int p = 0; p < report.pages.size(); ++p) {
        const LaidOutPage &page = report.pages.at(p);
        const LaidOutObject *header = page.object(u"Header"_s);
        QVERIFY(header);
        // Below the title on the first page, at the top of every other.
        QCOMPARE(header->rect.top(), p == 0 ? 66.0 : 6.0);
        QCOMPARE(page.object(u"HeaderPage"_s)->visibleText(), u"第%1页"_s.arg(p + 1));
        const LaidOutObject *footer = page.object(u"Footer"_s);
        // 共5页 needs the final page count, yet it must appear on page 1 as well.
        QCOMPARE(footer->visibleText(), u"第%1页 共5页"_s.arg(p + 1));
        // The 30 px page footer band is anchored to the bottom of the printable area, its object 6
        // px below the band's top; with 1046.9 px that top is 1022.9.
        QCOMPARE(footer->rect.top(), bottom - 30 + 6);
    }
    // Captions appears once in the whole report, so unlike Header and Footer it does not repeat on
    // later pages.
    QCOMPARE(report.pages.at(4).objectsNamed(u"Captions"_s).size(), 0);
    QCOMPARE(texts(report, u"Captions"_s).size(), 1);
}

// Without this, a band taller than the page could never fit, and the layout might keep asking for
// new pages.
void TestReportLayout::tallBandTakesAPageOfItsOwn()
{
    // Taller than a page: each row overflows a page of its own instead of asking for more.
    const ReportTemplate tall =
        ReportTemplate::fromJson(uR"({"dataSet": "Items", "page": {"size": "A4", "margins": [10, 10, 10, 10]},
             "bands": [{"kind": "masterData", "top": 0, "height": 2000,
                        "objects": [{"name": "Item", "w": 200, "h": 16, "text": "[Items.项目名]"}]}]})"_s
                                     .toUtf8());
    const LaidOutReport report = layoutReport(tall, items(3), Now);
    QCOMPARE(report.pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        QCOMPARE(
            texts(LaidOutReport{report.pageLayout, report.printableSize, {report.pages.at(p)}}, u"Item"_s),
            QStringList{u"项目%1"_s.arg(p + 1)});
}

void TestReportLayout::sumsAreExact()
{
    // Tenths are no exact doubles; summed as Money, 0.1 + 0.2 + ... + 20 is 2010 to the last digit.
    const LaidOutReport report = layoutReport(pagedList(), items(200), Now);
    // 0.1 × (1 + … + 200) = 0.1 × 20100 = 2010, and the quantities sum to 20100; the last item is
    // 项目200.
    QCOMPARE(texts(report, u"Total"_s), QStringList{u"合计:2010 数量:20100 末项:项目200"_s});
}

void TestReportLayout::fieldsByBand()
{
    // Title and headers show the first row, footers the last, data bands their own.
    const LaidOutReport report = layoutReport(pagedList(), items(60), Now);
    // With 60 rows the report runs to two pages, yet FirstItem appears once, showing row 1.
    QCOMPARE(texts(report, u"FirstItem"_s), QStringList{u"首项:项目1"_s});
    QVERIFY(texts(report, u"Total"_s).value(0).endsWith(u"末项:项目60"_s));

    // With no rows, field references print empty and sums print 0.
    const LaidOutReport empty = layoutReport(pagedList(), items(0), Now);
    QCOMPARE(texts(empty, u"FirstItem"_s), QStringList{u"首项:"_s});
    QCOMPARE(texts(empty, u"Total"_s), QStringList{u"合计:0 数量:0 末项:"_s});
}

// Money drops trailing zeros (38.00 prints 38), a monostate time prints as an empty string, and
// times print to the second. Totals: 38 + 115.2 − 70 = 83.2, and quantities 1 + 2 − 1 = 2.
void TestReportLayout::valueForms()
{
    DataSet set({{u"项目名"_s, ColumnKind::Text},
                 {u"数量"_s, ColumnKind::Integer},
                 {u"金额"_s, ColumnKind::Money},
                 {u"时间"_s, ColumnKind::DateTime}});
    set.addRow(
        {u"浴资"_s, qint64(1), *Money::parse(u"38.00"_s), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))});
    set.addRow({u"按摩"_s, qint64(2), *Money::parse(u"115.2"_s), std::monostate()});
    set.addRow(
        {u"退单"_s, qint64(-1), *Money::parse(u"-70"_s), QDateTime(QDate(2024, 12, 31), QTime(23, 59))});
    const LaidOutReport report = layoutReport(pagedList(), set, Now);
    QCOMPARE(texts(report, u"Amount"_s), (QStringList{u"38"_s, u"115.2"_s, u"-70"_s}));
    QCOMPARE(texts(report, u"When"_s),
             (QStringList{u"2024-01-02 03:04:05"_s, QString(), u"2024-12-31 23:59:00"_s}));
    QCOMPARE(texts(report, u"Printed"_s), QStringList{u"打印于 2024-05-01 21:07:09"_s});
    QVERIFY(texts(report, u"Total"_s).value(0).startsWith(u"合计:83.2 数量:2 "_s));
}

void TestReportLayout::unknownColumnsAreRefused()
{
    DataSet renamed({{u"名称"_s, ColumnKind::Text},
                     {u"数量"_s, ColumnKind::Integer},
                     {u"金额"_s, ColumnKind::Money},
                     {u"时间"_s, ColumnKind::DateTime}});
    // The template refers to 项目名, which this set names 名称, so layout is refused rather than
    // printing blanks.
    QVERIFY_THROWS_EXCEPTION(ReportError, layoutReport(pagedList(), renamed, Now));

    const ReportTemplate sumsDates =
        titleOnly(uR"([{"name": "S", "y": 100, "text": "[SUM(Items.时间)]"}])"_s);
    // SUM over a DateTime column is refused.
    QVERIFY_THROWS_EXCEPTION(ReportError, layoutReport(sumsDates, items(2), Now));
    // A row with one value for four columns is refused.
    QVERIFY_THROWS_EXCEPTION(ReportError, DataSet(items(0).columns()).addRow({u"only one"_s}));
}

// The hook gets each text object's name and its stored text before expansion. Any text it changes
// is printed without filling in expressions, which is why the Footer shows [PAGE] literally.
void TestReportLayout::hookReplacesByName()
{
    QStringList asked;
    const ReportHook hook = [&](const QString &name, QString &text) {
        asked << name;
        if (name == u"Title"_s)
            text = u"[DATE] 不是表达式"_s;
        else if (name == u"Footer"_s)
            text += u"!"_s;
    };
    const LaidOutReport report = layoutReport(pagedList(), items(100), Now, hook);
    // The hook's own text is printed as it stands.
    QCOMPARE(texts(report, u"Title"_s), QStringList{u"[DATE] 不是表达式"_s});
    // With 100 rows (45 + 49 + 6) there are three pages; value(2) is the third page's footer.
    QCOMPARE(texts(report, u"Footer"_s).value(2), u"第[PAGE]页 共[PAGES]页!"_s);
    // Objects it leaves alone print as stored, expressions filled in.
    QCOMPARE(texts(report, u"FirstItem"_s), QStringList{u"首项:项目1"_s});
    // Asked once for every text object placed, lines never.
    QCOMPARE(asked.count(u"Item"_s), 100);
    QCOMPARE(asked.count(u"Footer"_s), report.pages.size());
    // Rule is not a text object, so the hook is never asked for it.
    QCOMPARE(asked.count(u"Rule"_s), 0);
}

// Latin breaks at spaces into three lines within its 50 px, while Hanzi may break between any two
// characters.
void TestReportLayout::wrapsAtWordsAndBetweenHanzi()
{
    const LaidOutReport report = layoutReport(
        titleOnly(uR"([{"name": "Latin", "x": 0, "y": 100, "w": 50, "h": 200, "text": "Hello world again"},
                      {"name": "Hanzi", "x": 100, "y": 100, "w": 40, "h": 200, "font": {"size": 8},
                       "text": "泰式按摩加足浴"},
                      {"name": "Long", "x": 200, "y": 100, "w": 30, "h": 200, "text": "12345678901234"}])"_s),
        items(0), Now);
    const LaidOutPage &page = report.pages.first();
    const LaidOutObject *latin = page.object(u"Latin"_s);
    QCOMPARE(latin->lines.size(), 3);
    QCOMPARE(latin->visibleText(), u"Hello\nworld\nagain"_s);
    // Three 8-point Hanzi (10.7 px each) fit into the 36 px between the gaps, four do not.
    QCOMPARE(page.object(u"Hanzi"_s)->visibleText(), u"泰式按\n摩加足\n浴"_s);
    // A word wider than its object is broken rather than cut off.
    const LaidOutObject *longWord = page.object(u"Long"_s);
    // The 14-digit run has no break point, so it must be split across several lines.
    QVERIFY(longWord->lines.size() > 1);
    QCOMPARE(longWord->visibleText().remove(u'\n'), u"12345678901234"_s);
    // Each line must stay within its object's horizontal bounds, and each line's top must equal
    // the previous line's bottom.
    for (const LaidOutObject *o : {latin, page.object(u"Hanzi"_s), longWord}) {
        for (const LaidOutLine &line : o->lines) {
            QVERIFY2(line.rect.left() >= o->rect.left() && line.rect.right() <= o->rect.right(),
                     qPrintable(line.text));
        }
        // Lines follow each other down the object.
        for (int i = 1; i < o->lines.size(); ++i)
            QCOMPARE(o->lines.at(i).rect.top(), o->lines.at(i - 1).rect.bottom());
    }
}

// Two holds two lines of three characters in 31 px; the third line does not fit and is dropped.
void TestReportLayout::dropsLinesBelowTheObject()
{
    const LaidOutReport report =
        layoutReport(titleOnly(uR"([{"name": "Two", "x": 0, "y": 100, "w": 40, "h": 31, "font": {"size": 8},
                        "text": "一二三四五六七八九十"},
                       {"name": "Tiny", "x": 100, "y": 100, "w": 41, "h": 5, "text": "一二三四五六"},
                       {"name": "NoWrap", "x": 200, "y": 100, "w": 40, "h": 40, "wordWrap": false,
                        "text": "一二三四五六"}])"_s),
                     items(0), Now);
    const LaidOutPage &page = report.pages.first();
    QCOMPARE(page.object(u"Two"_s)->visibleText(), u"一二三\n四五六"_s);
    // text keeps the full string; only visibleText loses the lines that do not fit.
    QCOMPARE(page.object(u"Two"_s)->text, u"一二三四五六七八九十"_s);
    // The first line always shows, however little of it the object holds.
    QCOMPARE(page.object(u"Tiny"_s)->visibleText(), u"一二三"_s);
    // With wrapping off, the whole string stays on one line even though it is wider than the 40 px
    // object.
    QCOMPARE(page.object(u"NoWrap"_s)->visibleText(), u"一二三四五六"_s);
}

// Count is right-aligned and Item left-aligned, each 2 px in from its edge; index 11 is the
// twelfth row, still on page 1.
void TestReportLayout::alignsRight()
{
    const LaidOutReport report = layoutReport(pagedList(), items(12), Now);
    const LaidOutObject *count = report.pages.first().objectsNamed(u"Count"_s).at(11);
    QCOMPARE(count->visibleText(), u"12"_s);
    QCOMPARE(count->lines.first().rect.right(), count->rect.right() - 2);
    const LaidOutObject *item = report.pages.first().objectsNamed(u"Item"_s).at(11);
    QCOMPARE(item->lines.first().rect.left(), item->rect.left() + 2);
}

// A search starts after the hit it is given and wraps to the start of the report, so a single
// match is found again.
void TestReportLayout::findWrapsRound()
{
    const LaidOutReport report = layoutReport(pagedList(), items(200), Now);
    const FindHit first = report.find(u"项目150"_s);
    QVERIFY(first.found());
    QCOMPARE(first.page, 3); // 45 + 49 + 49 rows come before page 4
    QCOMPARE(report.pages.at(first.page).objects.at(first.object).visibleText(), u"项目150"_s);
    // The only hit: searching on finds it again after going round.
    QCOMPARE(report.find(u"项目150"_s, first), first);

    const FindHit footer2 = report.find(u"第2页 共"_s);
    QCOMPARE(footer2.page, 1);
    // Starting after the page-2 footer, the next 共5页 is the page-3 footer at index 2.
    const FindHit footer3 = report.find(u"共5页"_s, footer2);
    QCOMPARE(footer3.page, 2);
    QVERIFY(!report.find(u"不存在"_s).found());
    // An empty search string finds nothing.
    QVERIFY(!report.find(QString()).found());
}

void TestReportLayout::fromQueryReadsStoredForms_data()
{
    // Supplies the kind column read by QFETCH below, one row per database kind.
    TestDatabase::addKindRows();
}

void TestReportLayout::fromQueryReadsStoredForms()
{
    QFETCH(QString, kind);
    TestDatabase test(kind);
    const Database &db = test.db();
    const QDateTime when(QDate(2024, 5, 1), QTime(20, 30, 15));
    // Stores 合计 as price × count, so the 金额 alias reads 38 × 2 = 76 and 12.5 × 1 = 12.5.
    const auto addLine = [&](const QString &item, const QString &price, qint64 count) {
        const Money m = *Money::parse(price);
        db.execute(Statement::insert(u"手牌消费"_s, {{u"手牌号码"_s, SqlValue::text(u"A01"_s)},
                                                     {u"主手牌号"_s, SqlValue::text(u"A01"_s)},
                                                     {u"项目名"_s, SqlValue::text(item)},
                                                     {u"单价"_s, SqlValue::money(m)},
                                                     {u"数量"_s, SqlValue::integer(count)},
                                                     {u"合计"_s, SqlValue::money(m * count)},
                                                     {u"消费时间"_s, SqlValue::dateTime(when)}}));
    };
    {
        // Scoped so the transaction ends right after commit and before the query reads the rows
        // back.
        Transaction transaction(db);
        addLine(u"浴资"_s, u"38"_s, 2);
        addLine(u"果盘"_s, u"12.5"_s, 1);
        transaction.commit();
    }
    const DataSet lines = DataSet::fromQuery(
        db,
        Statement(u"select 项目名, 单价, 数量, 合计, 消费时间, 合计 as 金额 from 手牌消费 where 主手牌号="_s)
            .text(u"A01"_s),
        u"手牌消费"_s, {{u"金额"_s, ColumnKind::Money}});
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.columns().at(lines.columnIndex(u"单价"_s)).kind, ColumnKind::Money);
    QCOMPARE(lines.columns().at(lines.columnIndex(u"消费时间"_s)).kind, ColumnKind::DateTime);
    const int price = lines.columnIndex(u"单价"_s);
    const int alias = lines.columnIndex(u"金额"_s);
    QStringList prices, aliases;
    for (int row = 0; row < lines.rowCount(); ++row) {
        prices << reportText(lines.value(row, price));
        aliases << reportText(lines.value(row, alias));
    }
    // Rows come in no promised order; compare as sets.
    std::sort(prices.begin(), prices.end());
    std::sort(aliases.begin(), aliases.end());
    QCOMPARE(prices, (QStringList{u"12.5"_s, u"38"_s}));
    QCOMPARE(aliases, (QStringList{u"12.5"_s, u"76"_s}));
    // Both rows share the same time, so reading row 0 does not depend on row order.
    QCOMPARE(reportText(lines.value(0, lines.columnIndex(u"消费时间"_s))), u"2024-05-01 20:30:15"_s);
}

// Cut's 14-point line (14 × 96/72 ≈ 18.7 px) is taller than its 12 px object.
void TestReportLayout::paintClipsAndMarks()
{
    const LaidOutReport report =
        layoutReport(titleOnly(uR"([{"name": "Cut", "x": 20, "y": 120, "w": 64, "h": 12, "font": {"size": 14},
                        "text": "一二三四五六七八九十"},
                       {"name": "Boxed", "x": 200, "y": 120, "w": 100, "h": 40, "frame": {"sides": "all"},
                        "text": ""}])"_s),
                     items(0), Now);
    const LaidOutPage &page = report.pages.first();
    const QRect cut = page.object(u"Cut"_s)->rect.toAlignedRect();
    const QImage plain = render(page);
    // Over 20 dark pixels shows the first line was drawn at all.
    QVERIFY(darkPixels(plain, cut) > 20);
    // The first line is taller than its object and is cut at its bottom; the rest is left out.
    QCOMPARE(darkPixels(plain, QRect(cut.left() - 5, cut.bottom() + 1, cut.width() + 10, 60)), 0);
    QCOMPARE(darkPixels(plain, QRect(cut.right() + 1, cut.top(), 40, cut.height())), 0);
    const QRect boxed = page.object(u"Boxed"_s)->rect.toAlignedRect();
    // For Boxed's 100 × 40 rect this asks for at least 2 × 140 − 8 = 272 dark pixels; the 8 allows
    // for the corners.
    QVERIFY(darkPixels(plain, boxed.adjusted(-1, -1, 1, 1)) >= 2 * (boxed.width() + boxed.height()) - 8);
    // Only the frame is drawn: 3 px inside it, the empty text leaves the box white.
    QCOMPARE(darkPixels(plain, boxed.adjusted(3, 3, -3, -3)), 0);

    // Marking is checked at Boxed's centre, which is white in the plain render.
    const QImage marked = render(page, 1);
    const QPoint inside = boxed.center();
    QVERIFY(marked.pixel(inside) != plain.pixel(inside));
}

// report is not const because placeImage changes it. placeImage returns how many objects took the
// picture: 1 for Chart, 0 for a name with no object.
void TestReportLayout::imagesArePlacedByName()
{
    LaidOutReport report =
        layoutReport(titleOnly(uR"([{"type": "image", "name": "Chart", "x": 40, "y": 120, "w": 200, "h": 100},
                       {"type": "image", "name": "Empty", "x": 300, "y": 120, "w": 100, "h": 100}])"_s),
                     items(0), Now);
    // A picture at three times the object's size, as a chart drawn for a printer is.
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QCOMPARE(report.placeImage(u"Chart"_s, picture), 1);
    QCOMPARE(report.placeImage(u"Missing"_s, picture), 0);

    const LaidOutPage &page = report.pages.first();
    const QRect chart = page.object(u"Chart"_s)->rect.toAlignedRect();
    // x stays 40, and y 120 becomes 20 once measured from the band's top of 100.
    QCOMPARE(chart, QRect(40, 20, 200, 100));
    const QImage painted = render(page);
    // Scaled into its object, neither beyond it nor short of it; an image without a picture is blank.
    QCOMPARE(darkPixels(painted, chart.adjusted(1, 1, -1, -1)), (chart.width() - 2) * (chart.height() - 2));
    QCOMPARE(darkPixels(painted, QRect(chart.right() + 2, chart.top(), 20, chart.height())), 0);
    QCOMPARE(darkPixels(painted, QRect(chart.left(), chart.bottom() + 2, chart.width(), 20)), 0);
    QCOMPARE(darkPixels(painted, page.object(u"Empty"_s)->rect.toAlignedRect()), 0);
}

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"

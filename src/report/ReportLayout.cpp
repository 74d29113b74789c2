/*
 * Turns a template and a data set into laid-out pages. layoutReport first checks every field and
 * sum against the data set's columns and computes the sums. It then paginates the bands to find
 * each band's page and top. For each placement it evaluates each text object's expressions and
 * wraps the text into the lines that fit. Text is measured on a 96-dpi image and spaced by fixed
 * em proportions, so the result does not depend on the screen or printer. The finished report can
 * be searched object by object, and image objects get their pictures after layout.
 */
#include "ReportLayout.h"

#include <QHash>
#include <QImage>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// Room between a text object's frame and its text, in designer pixels.
constexpr qreal GapX = 2;
constexpr qreal GapY = 1;
// Lines are spaced by the proportions of the face templates are drawn with (ascent 0.905 em,
// descent 0.212 em), not by whatever face fills in for it: the fallback CJK faces are much
// taller, and a receipt drawn for one machine must lay out alike on all of them.
constexpr qreal AscentPerEm = 0.905;
// A 9-point font is 12 pixels per em, so its lines are 12 × 1.117 ≈ 13.4 pixels apart, with the
// baseline 10.86 below each line's top.
constexpr qreal LinePerEm = 0.905 + 0.212;
// Rounding slack when deciding whether a line still fits into its object.
constexpr qreal FitSlack = 0.5;

// Text is measured at the designer's resolution whatever screen the program runs on.
const QPaintDevice *measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // QImage keeps whole dots per meter; 3780 is the nearest value to 96 per inch (96.012).
        image.setDotsPerMeterX(3780); // 96 per inch
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

qreal emPixels(const QFont &font)
{
    // A font sized in points converts at 96/72 (9 pt → 12 px); a font sized in pixels reports a
    // point size of -1, so its pixel size is used instead.
    return font.pointSizeF() > 0 ? font.pointSizeF() * 96.0 / 72.0 : qreal(font.pixelSize());
}

struct WrappedLine
{
    QString text;
    qreal width = 0;
};

class Wrapper
{
public:
    // Returns one entry per laid-out line, with its text and its natural width on the measuring
    // device; empty text gives no lines.
    QList<WrappedLine> wrap(const QString &text, const QFont &font, qreal width, bool wordWrap)
    {
        if (text.isEmpty())
            return {};
        // The same item names and quantities come back row after row.
        const QString key =
            text + QChar(0) + font.key() + QChar(0) + QString::number(width) + (wordWrap ? u"w"_s : u"n"_s);
        // The key joins text, font key, width and mode with NUL separators, so different splits of
        // the same characters cannot share a key.
        if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd())
            return *cached;

        QString source = text;
        // QTextLayout breaks lines inside a paragraph at QChar::LineSeparator, so hard breaks are
        // turned into that; CRLF is folded first so no carriage return is left in the text.
        source.replace(u"\r\n"_s, u"\n"_s);
        source.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(source, font, measuringDevice());
        QTextOption option;
        // With wrapping on, breaks fall at word boundaries where possible and inside a word only
        // when the word is wider than the line; NoWrap keeps each hard line whole, however wide.
        option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        QList<WrappedLine> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = source.mid(line.textStart(), line.textLength());
            // The trailing separator and spaces are dropped, so they are neither printed nor
            // matched by a search.
            while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back().isSpace()))
                part.chop(1);
            lines.append({part, line.naturalTextWidth()});
        }
        layout.endLayout();
        // The cache lives as long as the Wrapper, which layoutReport creates for a single layout
        // run.
        m_cache.insert(key, lines);
        return lines;
    }

private:
    QHash<QString, QList<WrappedLine>> m_cache;
};

struct Placement
{
    const Band *band = nullptr;
    int row = -1;
    int page = 0;
    qreal y = 0;
};

// Where each band prints: pages are filled top down, a band that would run into the page
// footer starts a new page, the page header and footer recur on every page.
QList<Placement> paginate(const ReportTemplate &t, int rows, qreal pageHeight, int &pageCount)
{
    QList<Placement> placements;
    const Band *pageHeader = t.band(BandKind::PageHeader);
    const Band *pageFooter = t.band(BandKind::PageFooter);
    // Bands may fill the page down to the page footer's top; the footer itself is placed at
    // exactly this height on every page.
    const qreal limit = pageHeight - (pageFooter ? pageFooter->height : 0);
    const int first = rows > 0 ? 0 : -1;
    // Bands outside the data band show row 0 (headers) or the last row (footers); with no rows
    // both are -1, and evaluate then leaves their fields empty.
    const int last = rows - 1;
    int page = 0;
    qreal y = 0;
    // Nothing but the page header on the page yet: a band too tall for any page prints
    // here, overflowing, rather than asking for page after page.
    bool fresh = true;

    const auto place = [&](const Band *band, int row) {
        placements.append({band, row, page, y});
        y += band->height;
    };
    const auto closePage = [&] {
        // Each closed page gets the footer, showing the last row's values.
        if (pageFooter)
            placements.append({pageFooter, last, page, limit});
    };
    const auto put = [&](const Band *band, int row) {
        if (!band)
            return;
        // Worked: page height 1000 and footer 50 give limit 950. A 30-pixel band at y 930 would
        // end at 960 > 950.5, so the footer closes this page, the page header opens the next one,
        // and the band goes below it.
        if (!fresh && y + band->height > limit + FitSlack) {
            closePage();
            ++page;
            y = 0;
            if (pageHeader)
                place(pageHeader, first);
        }
        place(band, row);
        fresh = false;
    };

    // The title prints only on the first page, and it clears fresh, so a too-tall band right after
    // it moves to a new page instead of overflowing.
    if (const Band *title = t.band(BandKind::ReportTitle)) {
        place(title, first);
        fresh = false;
    }
    // The page header is placed directly, not through put, so fresh stays true and the first band
    // may still overflow this page.
    if (pageHeader)
        place(pageHeader, first);
    // The master header prints once, before the first row; it is not repeated on later pages.
    put(t.band(BandKind::MasterHeader), first);
    if (const Band *data = t.band(BandKind::MasterData)) {
        for (int row = 0; row < rows; ++row)
            put(data, row);
    }
    put(t.band(BandKind::MasterFooter), last);
    put(t.band(BandKind::ReportSummary), last);
    closePage();
    // Pages are counted from zero while placing, so the last page index plus one is the count.
    pageCount = page + 1;
    return placements;
}

using Sums = QHash<QString, QString>;

// Every column a [SUM(...)] names, summed exactly over all rows.
Sums columnSums(const ReportTemplate &t, const DataSet &data)
{
    Sums sums;
    for (const Band &band : t.bands()) {
        for (const ReportObject &object : band.objects) {
            for (const TextPart &part : object.parts) {
                // Each column is summed once, however many objects sum it.
                if (part.kind != TextPart::Kind::Sum || sums.contains(part.column))
                    continue;
                // checkColumns has already run, so the column exists; without it the index would
                // be -1 and the at() below would read out of range.
                const int column = data.columnIndex(part.column);
                const ColumnKind kind = data.columns().at(column).kind;
                Money money;
                qint64 whole = 0;
                double factor = 0;
                // Each value type adds into its own total; only the total matching the column's
                // kind is kept below.
                for (int row = 0; row < data.rowCount(); ++row) {
                    const ReportValue &v = data.value(row, column);
                    if (const auto *m = std::get_if<Money>(&v))
                        money += *m;
                    else if (const auto *i = std::get_if<qint64>(&v))
                        whole += *i;
                    else if (const auto *d = std::get_if<double>(&v))
                        factor += *d;
                    else if (const auto *s = std::get_if<QString>(&v))
                        money += Money::parse(*s).value_or(Money()); // amounts kept as text
                }
                // Money and Text columns report the money total (text such as "12.50" is parsed,
                // unreadable text adds zero); Integer and RowNumber columns report the
                // whole-number total; other summable kinds report the floating total.
                switch (kind) {
                case ColumnKind::Money:
                case ColumnKind::Text:
                    sums.insert(part.column, money.toString());
                    break;
                case ColumnKind::Integer:
                case ColumnKind::RowNumber:
                    sums.insert(part.column, QString::number(whole));
                    break;
                default:
                    sums.insert(part.column, reportText(factor));
                    break;
                }
            }
        }
    }
    return sums;
}

void checkColumns(const ReportTemplate &t, const DataSet &data)
{
    for (const Band &band : t.bands()) {
        for (const ReportObject &object : band.objects) {
            for (const TextPart &part : object.parts) {
                if (part.kind != TextPart::Kind::Field && part.kind != TextPart::Kind::Sum)
                    continue;
                const int column = data.columnIndex(part.column);
                // Throws on the first bad reference, naming the object and the column.
                if (column < 0)
                    throw ReportError(u"报表对象 "_s + object.name + u" 引用的字段不存在: "_s + part.column);
                const ColumnKind kind = data.columns().at(column).kind;
                if (part.kind == TextPart::Kind::Sum &&
                    (kind == ColumnKind::DateTime || kind == ColumnKind::Date || kind == ColumnKind::Boolean))
                    throw ReportError(u"报表对象 "_s + object.name + u" 无法合计字段: "_s + part.column);
            }
        }
    }
}

// Shared by every evaluate call of one layout. paginate writes pageCount before any text is
// evaluated, so [PAGES] is right on every page.
struct Context
{
    const DataSet &data;
    const Sums &sums;
    QDateTime now;
    int pageCount = 1;
};

QString evaluate(const QList<TextPart> &parts, const Context &c, int row, int page)
{
    QString text;
    for (const TextPart &part : parts) {
        switch (part.kind) {
        case TextPart::Kind::Literal:
            text += part.text;
            break;
        case TextPart::Kind::Date:
            text += c.now.toString(u"yyyy-MM-dd"_s);
            break;
        case TextPart::Kind::Time:
            text += c.now.toString(u"hh:mm:ss"_s);
            break;
        case TextPart::Kind::Page:
            // Pages are numbered from zero internally and printed from one.
            text += QString::number(page + 1);
            break;
        case TextPart::Kind::PageCount:
            text += QString::number(c.pageCount);
            break;
        case TextPart::Kind::Field:
            // A band with no row (-1) leaves its fields empty.
            if (row >= 0)
                text += reportText(c.data.value(row, c.data.columnIndex(part.column)));
            break;
        case TextPart::Kind::Sum:
            // A column with no sum gives an empty string from QHash::value.
            text += c.sums.value(part.column);
            break;
        }
    }
    return text;
}

LaidOutObject layOut(const ReportObject &object, const Placement &at, const QString &text, Wrapper &wrapper)
{
    LaidOutObject out;
    out.kind = object.kind;
    out.name = object.name;
    out.band = at.band->kind;
    out.row = at.row;
    out.rect = object.rect.translated(0, at.y);
    out.font = object.font;
    out.frame = object.frame;
    // Line and image objects keep only geometry, font and frame; they get no text and no lines.
    if (object.kind != ReportObject::Kind::Memo)
        return out;

    out.text = text;
    const qreal em = emPixels(object.font);
    const qreal lineHeight = em * LinePerEm;
    out.ascent = em * AscentPerEm;
    // Clamped so that a box narrower than its two gaps wraps at zero width instead of a negative
    // one.
    const qreal available = std::max<qreal>(0, out.rect.width() - 2 * GapX);
    const QList<WrappedLine> wrapped = wrapper.wrap(text, object.font, available, object.wordWrap);
    // Lines that do not fit wholly are left out rather than shown cut in half.
    qsizetype fitting = 0;
    // The first line is always kept, even when it is taller than the box. Each further line is
    // kept while GapY plus the lines so far still fits. Example: line height 13.4 and box height
    // 30: two lines need 1 + 26.8 = 27.8 ≤ 30.5, but three need 41.2, so two print.
    while (fitting < wrapped.size() &&
           (fitting == 0 || GapY + (fitting + 1) * lineHeight <= out.rect.height() + FitSlack))
        ++fitting;

    const qreal used = fitting * lineHeight;
    // Top alignment is the default. Bottom alignment sets the block GapY above the bottom edge.
    // Centring ignores GapY: a 30-high box holding 26.8 of lines starts 1.6 below its top.
    qreal top = out.rect.top() + GapY;
    if (object.alignment & Qt::AlignBottom)
        top = out.rect.bottom() - GapY - used;
    else if (object.alignment & Qt::AlignVCenter)
        top = out.rect.top() + (out.rect.height() - used) / 2;
    for (qsizetype i = 0; i < fitting; ++i) {
        const WrappedLine &line = wrapped.at(i);
        qreal left = out.rect.left() + GapX;
        if (object.alignment & Qt::AlignRight)
            left = out.rect.right() - GapX - line.width;
        else if (object.alignment & Qt::AlignHCenter)
            left = out.rect.left() + (out.rect.width() - line.width) / 2;
        // Each line's box starts at the object's top plus i line heights.
        out.lines.append({line.text, QRectF(left, top + i * lineHeight, line.width, lineHeight)});
    }
    return out;
}

} // namespace

// Only the lines that fit the box are included, so a search finds only what prints.
QString LaidOutObject::visibleText() const
{
    QStringList texts;
    for (const LaidOutLine &line : lines)
        texts << line.text;
    return texts.join(u'\n');
}

// The pointer points into objects and stays valid only while the page's list is not changed.
const LaidOutObject *LaidOutPage::object(const QString &name) const
{
    for (const LaidOutObject &o : objects) {
        if (o.name == name)
            return &o;
    }
    return nullptr;
}

QList<const LaidOutObject *> LaidOutPage::objectsNamed(const QString &name) const
{
    QList<const LaidOutObject *> found;
    for (const LaidOutObject &o : objects) {
        if (o.name == name)
            found.append(&o);
    }
    return found;
}

FindHit LaidOutReport::find(const QString &text, const FindHit &after) const
{
    if (text.isEmpty() || pages.isEmpty())
        return {};
    // Objects in reading order, numbered across the pages, so the search can wrap round.
    qsizetype total = 0;
    QList<qsizetype> firstOfPage;
    for (const LaidOutPage &page : pages) {
        firstOfPage.append(total);
        total += page.objects.size();
    }
    // An object of -1 starts the search at that page's first object. A hit on the very last object
    // gives start = total, which the modulo wraps to 0.
    const qsizetype start = after.found() ? firstOfPage.at(after.page) + after.object + 1 : 0;
    for (qsizetype step = 0; step < total; ++step) {
        // The loop takes total steps, ending on `after` itself, so a single match is found again;
        // with no objects at all, the loop never runs and the modulo is never evaluated.
        const qsizetype index = (start + step) % total;
        // upper_bound lands past every page starting at or before index, so an empty page with the
        // same start is skipped. Example: index 6 in [0, 3] gives page 1, object 3.
        const int page =
            int(std::upper_bound(firstOfPage.begin(), firstOfPage.end(), index) - firstOfPage.begin()) - 1;
        const int object = int(index - firstOfPage.at(page));
        if (pages.at(page).objects.at(object).visibleText().contains(text, Qt::CaseInsensitive))
            return {page, object};
    }
    return {};
}

LaidOutReport layoutReport(const ReportTemplate &reportTemplate, const DataSet &data, const QDateTime &now,
                           const ReportHook &hook)
{
    // Must come before columnSums, which relies on every summed column existing.
    checkColumns(reportTemplate, data);
    const Sums sums = columnSums(reportTemplate, data);

    LaidOutReport report;
    report.pageLayout = reportTemplate.pageLayout();
    const QRectF inches = report.pageLayout.paintRect(QPageLayout::Inch);
    // The paint rect in inches times 96 gives designer pixels; A4 with 10 mm side margins is 190
    // mm = 7.48 in ≈ 718 px wide.
    report.printableSize = inches.size() * 96;

    Context context{data, sums, now};
    const QList<Placement> placements =
        paginate(reportTemplate, data.rowCount(), report.printableSize.height(), context.pageCount);
    report.pages.resize(context.pageCount);

    Wrapper wrapper;
    for (const Placement &at : placements) {
        LaidOutPage &page = report.pages[at.page];
        for (const ReportObject &object : at.band->objects) {
            QString text;
            if (object.kind == ReportObject::Kind::Memo) {
                text = object.text;
                // A hook that sets exactly the stored text counts as leaving it alone, so its
                // expressions are still filled in.
                if (hook)
                    hook(object.name, text);
                if (text == object.text)
                    text = evaluate(object.parts, context, at.row, at.page);
            }
            // Objects are appended in placement order, which is bands top to bottom and each
            // band's objects in template order; LaidOutPage and find rely on this order.
            page.objects.append(layOut(object, at, text, wrapper));
        }
    }
    return report;
}

// Only image objects take the picture; the picture lands on every page where such an object
// appears, and the result is 0 when the name matches nothing.
int LaidOutReport::placeImage(const QString &name, const QImage &image)
{
    int filled = 0;
    for (LaidOutPage &page : pages) {
        for (LaidOutObject &o : page.objects) {
            if (o.kind == ReportObject::Kind::Image && o.name == name) {
                o.image = image;
                ++filled;
            }
        }
    }
    return filled;
}

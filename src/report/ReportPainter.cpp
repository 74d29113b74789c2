/*
 * Paints laid-out pages onto any QPainter. Coordinates stay in designer pixels (96 per inch) under
 * a scale to the device's resolution. Each object is drawn by its kind: lines as one stroke,
 * images scaled into their box, and text as its laid-out lines clipped to the box, with frame
 * sides drawn as given. print runs the pages through a paged device in order, and savePdf does the
 * same into a 1200-dpi PDF.
 */
#include "ReportPainter.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace ReportPainter {

namespace {

void paintFrame(QPainter &painter, const LaidOutObject &object)
{
    const Frame &f = object.frame;
    if (!f.any())
        return;
    // SquareCap extends each stroke half its width past its ends, so adjoining sides meet at the
    // corners without a notch.
    painter.setPen(QPen(Qt::black, f.width, Qt::SolidLine, Qt::SquareCap));
    const QRectF r = object.rect;
    if (f.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (f.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (f.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (f.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

void paintPage(QPainter &painter, const LaidOutPage &page, qreal dotsPerInch, int highlight)
{
    painter.save();
    // Everything below is in designer pixels; fonts shrink by the same factor the scale
    // enlarges them, so a point stays a point on every device.
    const qreal scale = dotsPerInch / 96.0;
    // Example: at 300 dpi the scale is 3.125, so a 718-pixel-wide area covers about 2244 device
    // dots.
    painter.scale(scale, scale);
    for (int i = 0; i < page.objects.size(); ++i) {
        const LaidOutObject &object = page.objects.at(i);
        if (object.kind == ReportObject::Kind::Line) {
            painter.setPen(QPen(Qt::black, object.frame.width));
            // A line runs from the box's top-left to its bottom-right; a horizontal rule has a box
            // of height 0.
            painter.drawLine(object.rect.topLeft(), object.rect.bottomRight());
            continue;
        }
        if (object.kind == ReportObject::Kind::Image) {
            if (!object.image.isNull()) {
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(object.rect, object.image);
                painter.restore();
            }
            paintFrame(painter, object);
            continue;
        }
        // The highlight is an index into this page's objects (-1 for none); the fill goes under
        // the frame and the text.
        if (i == highlight)
            painter.fillRect(object.rect, QColor(255, 230, 0, 160));
        paintFrame(painter, object);
        if (object.lines.isEmpty())
            continue;
        QFont font = object.font;
        // Example: at 1200 dpi the scale is 12.5, so a 9-pt font is set to 0.72 pt, which the
        // scale brings back to 9 pt on paper.
        font.setPointSizeF(font.pointSizeF() / scale);
        painter.save();
        painter.setClipRect(object.rect, Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (const LaidOutLine &line : object.lines)
            painter.drawText(QPointF(line.rect.left(), line.rect.top() + object.ascent), line.text);
        painter.restore();
    }
    painter.restore();
}

bool print(const LaidOutReport &report, QPagedPaintDevice &device, const FindHit &highlight)
{
    // Set before begin, so the first page already has the template's size and margins.
    device.setPageLayout(report.pageLayout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        // The vertical logical resolution serves for both axes, so the scale is uniform.
        paintPage(painter, report.pages.at(i), device.logicalDpiY(),
                  highlight.page == i ? highlight.object : -1);
    }
    return painter.end();
}

bool savePdf(const LaidOutReport &report, const QString &path)
{
    {
        // QPdfWriter says nothing when it cannot open its file; try it first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(u"vesk"_s);
    return print(report, writer);
}

} // namespace ReportPainter

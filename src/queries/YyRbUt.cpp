/*
 * Computes a day report for the picked period, shows it as labels, four tables and charts, and
 * prints the same figures through a report template. FreshDate, which load also runs, reads the
 * period and computes the DayReport figures, each step under its own guard. It then keeps the
 * figures in m_figures and calls showFigures. print works only from these kept figures: it lays
 * out the template with the breakdowns as rows, splices the headline values into named text
 * objects, and places chart images into the objects named HourChart and DayChart. On screen and on
 * paper, the day chart appears only when the period spans more than one day.
 */
#include "YyRbUt.h"
#include "ui_YyRbUt.h"

#include "report/DataSet.h"
#include "report/ReportPreviewUt.h"
#include "widgets/Guard.h"
#include "widgets/PeriodPicker.h"
#include "widgets/Prompt.h"
#include "widgets/ValueLabel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace {

const QString Template = u":/report_templates/day_report.json"_s;

// Charts scale amounts, they never add them: a double is exact enough for a bar's height.
double chartValue(Money amount)
{
    // The raw value divided by Money::Scale gives whole money units, the unit the axes label.
    return double(amount.raw()) / Money::Scale;
}

void fillTable(QTableWidget *table, const QList<DayReport::Line> &lines, bool withQuantity)
{
    // The row count follows the lines, so a shorter list drops the rows left from an earlier fill;
    // the table takes ownership of each new item.
    table->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const DayReport::Line &l = lines.at(row);
        // column counts up, so the amount lands in column 1 without a quantity and in column 2
        // with one.
        int column = 0;
        table->setItem(row, column++, new QTableWidgetItem(l.name));
        if (withQuantity) {
            auto *quantity = new QTableWidgetItem(QString::number(l.quantity));
            quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, column++, quantity);
        }
        auto *amount = new QTableWidgetItem(l.amount.toString());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, amount);
    }
    table->resizeColumnsToContents();
}

QString periodText(const Period &p)
{
    const QString first = p.first().toString(u"yyyy-MM-dd"_s);
    // One day prints as a single date, and a longer period as the first date, 至, then the last.
    return p.first() == p.last() ? first : first + u" 至 "_s + p.last().toString(u"yyyy-MM-dd"_s);
}

struct Headline
{
    QString name; // the printed object's
    QString text;
};

QList<Headline> headlines(const DayReport::Figures &f)
{
    // These formats are the printed ones; they differ from the screen labels, which use " / " and
    // print cancelled bills without "单".
    return {
        {u"Turnover"_s, f.turnover.toString()},
        {u"Bills"_s, QString::number(f.bills)},
        {u"Guests"_s, QString::number(f.guests)},
        {u"Average"_s, f.averagePerBill.toString()},
        {u"Free"_s, u"%1 单, 消费 %2 元"_s.arg(f.freeBills).arg(f.freeConsumption.toString())},
        {u"Cancelled"_s, u"%1 单"_s.arg(f.cancelledBills)},
        {u"Recharge"_s, u"%1 笔, %2 元"_s.arg(f.recharges).arg(f.recharged.toString())},
        {u"Commission"_s, f.commissions.toString()},
    };
}

} // namespace

QuerySpec TYyRbFm::declaration()
{
    // No grids or prints are declared: this screen fills its own widgets, and print is connected
    // in the constructor.
    return {
        .maximized = true,
        .closeButton = u"closeButton"_s,
        .searchTriggers = {u"countButton"_s},
    };
}

namespace {

// The view takes the new chart; the chart it showed before (at first its own empty one) it hands
// back rather than deleting it.
void showChart(QChartView *view, QChart *chart)
{
    QChart *before = view->chart();
    view->setChart(chart);
    // The old chart is deleted only after the view holds the new one, so the view never refers to
    // a deleted chart.
    delete before;
}

} // namespace

TYyRbFm::TYyRbFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TYyRbFm>())
{
    for (QChartView *view : {m_ui->hourChart, m_ui->dayChart})
        view->setRenderHint(QPainter::Antialiasing);
    // The day chart stays hidden until a count spans several days; showFigures sets its visibility
    // on every count.
    m_ui->dayChart->hide();
    connect(m_ui->printButton, &QPushButton::clicked, this, &TYyRbFm::print);
}

TYyRbFm::~TYyRbFm() = default;

void TYyRbFm::load()
{
    FreshDate();
}

void TYyRbFm::FreshDate()
{
    std::optional<Period> period;
    // Reading the period has a guard of its own, so a failure stops before any query runs.
    if (!guard(m_ctx.prompt, this, [&] { period = m_ui->periodPicker->period(); }))
        return;
    std::optional<DayReport::Figures> figures;
    if (!guard(m_ctx.prompt, this, [&] { figures = DayReport(m_ctx.db).compute(*period); }))
        return;
    // m_figures changes only after a compute succeeds, so a failed recount keeps the last figures
    // for the screen and for print.
    m_figures = figures;
    showFigures(*figures);
}

void TYyRbFm::showFigures(const DayReport::Figures &f)
{
    const QList<std::pair<QLabel *, QString>> values{
        {m_ui->turnoverValue, f.turnover.toString()},
        {m_ui->billsValue, QString::number(f.bills)},
        {m_ui->guestsValue, QString::number(f.guests)},
        {m_ui->averageValue, f.averagePerBill.toString()},
        {m_ui->freeValue, u"%1 单 / %2 元"_s.arg(f.freeBills).arg(f.freeConsumption.toString())},
        {m_ui->cancelledValue, QString::number(f.cancelledBills)},
        {m_ui->rechargeValue, u"%1 笔 / %2 元"_s.arg(f.recharges).arg(f.recharged.toString())},
        {m_ui->commissionValue, f.commissions.toString()},
    };
    for (const auto &[label, text] : values)
        setValueText(label, text);
    fillTable(m_ui->methodTable, f.byMethod, false);
    fillTable(m_ui->typeTable, f.byType, true);
    fillTable(m_ui->itemTable, f.topItems, true);
    fillTable(m_ui->waiterTable, f.topWaiters, false);

    showChart(m_ui->hourChart, hourChart(f));
    // For a one-day period, the day chart is hidden and not rebuilt.
    const bool severalDays = f.period.first() != f.period.last();
    m_ui->dayChart->setVisible(severalDays);
    if (severalDays)
        showChart(m_ui->dayChart, dayChart(f));
}

QChart *TYyRbFm::hourChart(const DayReport::Figures &f)
{
    auto *set = new QBarSet(u"营业额"_s);
    QStringList hours;
    double top = 0;
    // All 24 hours are drawn, empty ones as zero bars; byHour must hold at least 24 entries for
    // at(h).
    for (int h = 0; h < 24; ++h) {
        const double v = chartValue(f.byHour.at(h));
        set->append(v);
        top = std::max(top, v);
        hours << QString::number(h);
    }
    auto *series = new QBarSeries;
    series->append(set);
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(f.period.first() == f.period.last() ? u"按小时营业额(元)"_s : u"按小时营业额(元,各日合计)"_s);
    chart->legend()->hide();
    auto *x = new QBarCategoryAxis;
    x->append(hours);
    x->setTitleText(u"结帐时间(时)"_s);
    // Small enough that 24 hours keep their numbers on an A4 page too, where Qt would elide them.
    QFont labels = x->labelsFont();
    labels.setPointSizeF(7);
    x->setLabelsFont(labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // The axis leaves 10% headroom above the highest bar; a period with no takings gets 0 to 1
    // instead of a 0 to 0 range.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->setLabelFormat(u"%.0f"_s);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

QChart *TYyRbFm::dayChart(const DayReport::Figures &f)
{
    auto *series = new QLineSeries;
    series->setName(u"营业额"_s);
    double top = 0;
    for (const DayReport::DayTakings &d : f.byDay) {
        const double v = chartValue(d.amount);
        // Each point sits at the day's local midnight in milliseconds since the epoch, the x value
        // a QDateTimeAxis reads.
        series->append(double(d.day.startOfDay().toMSecsSinceEpoch()), v);
        top = std::max(top, v);
    }
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(u"按日营业额(元)"_s);
    chart->legend()->hide();
    auto *x = new QDateTimeAxis;
    x->setFormat(u"MM-dd"_s);
    // The axis gets one tick per day, kept between 2 and 12: for example, 5 days give 5 ticks and
    // 40 days give 12.
    x->setTickCount(int(std::clamp<qsizetype>(f.byDay.size(), 2, 12)));
    // The range is the whole period, so it does not shrink to the days that have points.
    x->setRange(f.period.first().startOfDay(), f.period.last().startOfDay());
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->setLabelFormat(u"%.0f"_s);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

QImage TYyRbFm::chartImage(QChart *chart, const QSizeF &designerPixels, qreal dpi)
{
    // The chart is laid out at its printed size in points of 1/96 inch and drawn scaled, so its
    // text keeps its size on paper while every line is drawn at the printer's resolution.
    QGraphicsScene scene;
    scene.addItem(chart); // the scene deletes it
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->resize(designerPixels);
    // For example, at 300 dpi the scale is 3.125, so a 400×300 layout renders into a 1250×938
    // image after toSize rounds 937.5.
    const qreal scale = dpi / 96.0;
    QImage image((designerPixels * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Dots per meter is dpi divided by 0.0254 meters per inch, so the image carries its print
    // resolution.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // Format_ARGB32_Premultiplied starts uninitialised, so the white fill must come before the
    // chart is drawn over it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The source rect is in designer pixels and the target is the whole image, which applies the
    // scale.
    scene.render(&painter, QRectF(QPointF(), image.size()), QRectF(QPointF(), designerPixels));
    // The painter is ended before the image is returned and before the scene, which owns the
    // chart, deletes it.
    painter.end();
    return image;
}

std::optional<LaidOutReport> TYyRbFm::printedReport(const QDateTime &now) const
{
    // There are no figures until a count has succeeded; print then prompts instead.
    if (!m_figures)
        return std::nullopt;
    const DayReport::Figures &f = *m_figures;
    // The figures as rows: what each breakdown holds, section by section.
    DataSet rows({{u"类别"_s, ColumnKind::Text},
                  {u"名称"_s, ColumnKind::Text},
                  {u"数量"_s, ColumnKind::Integer},
                  {u"金额"_s, ColumnKind::Money}});
    // For sections without a quantity, the quantity stays an empty ReportValue.
    const auto add = [&](const QString &section, const QList<DayReport::Line> &lines, bool withQuantity) {
        for (const DayReport::Line &l : lines)
            rows.addRow({section, l.name, withQuantity ? ReportValue(l.quantity) : ReportValue(), l.amount});
    };
    add(u"支付方式"_s, f.byMethod, false);
    add(u"项目类型"_s, f.byType, true);
    add(u"前十项目"_s, f.topItems, true);
    add(u"服务生提成"_s, f.topWaiters, false);

    const QList<Headline> heads = headlines(f);
    // Called for each named text object: Period has its text replaced, a headline name gets its
    // value appended after a space, and any other name is left alone.
    const ReportHook hook = [&](const QString &name, QString &text) {
        if (name == u"Period"_s) {
            text = periodText(f.period);
            return;
        }
        for (const Headline &h : heads) {
            if (h.name == name)
                text += u" "_s + h.text;
        }
    };
    LaidOutReport report = layoutReport(ReportTemplate::load(Template), rows, now, hook);
    // The chart goes to the first page holding the named object, drawn at that object's size. When
    // no page has the object, the chart never joins a scene and is deleted here.
    const auto place = [&report](const QString &name, QChart *chart) {
        for (const LaidOutPage &page : std::as_const(report.pages)) {
            if (const LaidOutObject *o = page.object(name)) {
                report.placeImage(name, chartImage(chart, o->rect.size()));
                return;
            }
        }
        delete chart;
    };
    place(u"HourChart"_s, hourChart(f));
    if (f.period.first() != f.period.last())
        place(u"DayChart"_s, dayChart(f));
    return report;
}

void TYyRbFm::print()
{
    guard(m_ctx.prompt, this, [&] {
        // ReportError is caught inside the guard, so a template error shows its own text with the
        // error icon.
        try {
            std::optional<LaidOutReport> report = printedReport(QDateTime::currentDateTime());
            if (!report) {
                m_ctx.prompt.message(this, u"请先统计!"_s);
                return;
            }
            // The preview takes the report by move and runs modally, so the report lives only as
            // long as the window.
            TReportPreviewFm window(std::move(*report), m_ctx.prompt, this);
            window.exec();
        } catch (const ReportError &error) {
            m_ctx.prompt.message(this, error.text(), Prompt::Icon::Error);
        }
    });
}

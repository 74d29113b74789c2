#pragma once
// "营业日报": the figures of a day or a period (turnover, bills, guests, payment methods, item
// types, free and cancelled bills, recharges, the best items and waiters) with the turnover by
// hour and, over several days, by day as charts, printed with its charts.

#include "queries/DayReport.h"
#include "report/ReportLayout.h"
#include "widgets/QueryScreen.h"

#include <QImage>
#include <memory>
#include <optional>

class QChart;

namespace Ui {
class TYyRbFm;
}

class TYyRbFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TYyRbFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TYyRbFm() override;

    static QuerySpec declaration();
    // Computes the picked period's figures and shows them ("统计").
    void FreshDate();

    // The printed report of the figures shown, its charts placed; nothing before any are shown.
    std::optional<LaidOutReport> printedReport(const QDateTime &now) const;

    // The charts as the screen and the page show them: bars per hour of checkout, a line per day.
    static QChart *hourChart(const DayReport::Figures &figures);
    static QChart *dayChart(const DayReport::Figures &figures);
    // A chart drawn at `dpi` into an image of `designerPixels` (1/96 inch); takes the chart.
    static QImage chartImage(QChart *chart, const QSizeF &designerPixels, qreal dpi = 300);

private:
    void load() override;
    void showFigures(const DayReport::Figures &figures);
    void print();

    std::unique_ptr<Ui::TYyRbFm> m_ui;
    std::optional<DayReport::Figures> m_figures;
};

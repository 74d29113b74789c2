#include "CountMingXiUt.h"
#include "ui_CountMingXiUt.h"

#include "queries/BillHistory.h"
#include "db/Dialect.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"

using namespace Qt::StringLiterals;

namespace {

// Details of a period are listed in the order they were consumed, which the period's index gives
// without sorting millions of rows. Details a column chooses are few and keep the order they were
// written in: ordered by time, the database would walk every detail in time looking for them.
const QString ConsumedAt = u"消费时间"_s;

} // namespace

QuerySpec TCountMingXiFm::declaration()
{
    return {
        .maximized = true,
        .grids = {{.name = u"detailGrid"_s,
                   .columns = GridColumns(BillHistory::Details)
                                  .add(u"单据号"_s, 80)
                                  .add(u"手牌号码"_s, 70)
                                  .add(u"顾客姓名"_s, 80)
                                  .add(u"消费项目"_s, 120)
                                  .summed(u"消费单价"_s, 70)
                                  .sumShown(2)
                                  .add(u"消费数量"_s, 60)
                                  .summed(u"消费金额"_s, 80)
                                  .sumShown(2)
                                  .add(ConsumedAt, 140)
                                  .add(u"服务生编号"_s, 70)
                                  .add(u"服务生姓名"_s, 70)
                                  .add(u"营业员"_s, 80)
                                  .add(u"状态"_s, 50)
                                  .rowNumber()
                                  .hidden(u"是否计时"_s),
                   .footer = true}},
        .prints = {{u"printButton"_s, u"detailGrid"_s, u":/report_templates/detail_list.json"_s,
                    BillHistory::Details}},
        .closeButton = u"closeButton"_s,
        .searchTriggers = {u"searchButton"_s, u"valueEdit"_s},
        .searchColumns = {u"消费项目"_s, u"服务生编号"_s, u"服务生姓名"_s, u"营业员"_s},
    };
}

TCountMingXiFm::TCountMingXiFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TCountMingXiFm>())
{
    connect(m_ui->timeCheck, &QCheckBox::toggled, m_ui->periodPicker, &QWidget::setEnabled);
}

TCountMingXiFm::~TCountMingXiFm() = default;

void TCountMingXiFm::load()
{
    m_ui->periodPicker->setPeriod(Period::day(QDate::currentDate()));
    m_ui->timeCheck->setChecked(false);
    m_ui->periodPicker->setEnabled(false);
    FreshDate();
}

// Today's details whatever the check box says; "检索" later leaves these two figures alone.
void TCountMingXiFm::FreshDate()
{
    showPeriodRows({.grid = u"detailGrid"_s,
                    .rows = &BillHistory::details,
                    .order = ConsumedAt,
                    .countLabel = u"countValue"_s,
                    .turnoverLabel = u"turnoverValue"_s});
}

// The operator sees the statement with its values between the delimiters; what runs has them
// bound. A refused condition or a column the table lacks runs nothing and the grid keeps its rows.
void TCountMingXiFm::search()
{
    std::optional<Statement> statement;
    const bool built = guard(m_ctx.prompt, this, [&] {
        std::optional<Period> period;
        if (m_ui->timeCheck->isChecked())
            period = m_ui->periodPicker->period();
        statement =
            BillHistory::searchDetails(m_ui->columnBox->currentText(), m_ui->valueEdit->text(), period);
    });
    if (!built)
        return;
    const std::optional<DatabasePlace> place = m_ctx.session.DatabaseKind();
    m_ctx.prompt.message(this, statement->display(SqlTextQuote(place), SqlDateQuote(place)));
    const QString order = m_ui->valueEdit->text().trimmed().isEmpty() ? ConsumedAt : QString();
    run(u"detailGrid"_s, [&] { return *statement; }, order);
}

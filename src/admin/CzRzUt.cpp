/*
 * Declares an operation-log query to QueryScreen: one grid with a footer and nine columns, a print
 * of that grid, a close button and a search button, with QueryScreen calling load and search. The
 * action and operator boxes each start with 全部, followed by the log's actions and the stored
 * operator names.
 */
#include "CzRzUt.h"
#include "ui_CzRzUt.h"

#include "session/Login.h"
#include "session/OperationLog.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"

using namespace Qt::StringLiterals;

namespace {

const QString Log = u"操作日志"_s;
const QString All = u"全部"_s;

// For example "  全部 " gives an empty string, which is passed on as the filter; any other choice is
// passed on trimmed.
QString chosen(const QString &text)
{
    return text.trimmed() == All ? QString() : text.trimmed();
}

} // namespace

QuerySpec TCzRzFm::declaration()
{
    return {
        .grids = {{.name = u"logGrid"_s,
                   .columns = GridColumns(Log)
                                  .add(u"时间"_s, 140)
                                  .add(u"营业员"_s, 80)
                                  .add(u"收银台"_s, 90)
                                  .add(u"动作"_s, 80)
                                  .add(u"手牌号码"_s, 70)
                                  .add(u"单据号"_s, 70)
                                  .add(u"金额"_s, 70)
                                  .add(u"内容"_s, 360)
                                  .add(u"授权人"_s, 80),
                   .footer = true}},
        .prints = {{u"printButton"_s, u"logGrid"_s, u":/report_templates/operation_log.json"_s, Log}},
        .closeButton = u"exitButton"_s,
        .searchTriggers = {u"searchButton"_s},
    };
}

TCzRzFm::TCzRzFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TCzRzFm>())
{
    m_ui->actionBox->addItem(All);
    m_ui->actionBox->addItems(OperationLog::actions());
    m_ui->operatorBox->addItem(All);
    // If the names cannot be read, the box keeps 全部 alone and the screen still opens.
    guard(m_ctx.prompt, this, [this] { m_ui->operatorBox->addItems(Login::operatorNames(m_ctx.db)); });
}

TCzRzFm::~TCzRzFm() = default;

void TCzRzFm::load()
{
    // Opening the screen runs the same search as the 查询 button.
    search();
}

void TCzRzFm::search()
{
    std::optional<Period> period;
    // The picker's period may be refused; the message is shown through the prompt and no query
    // runs.
    if (!guard(m_ctx.prompt, this, [&] { period = m_ui->periodPicker->period(); }))
        return;
    run(u"logGrid"_s, [&] {
        return OperationLog::query(*period, chosen(m_ui->operatorBox->currentText()),
                                   chosen(m_ui->actionBox->currentText()));
    }, u"时间"_s);
}

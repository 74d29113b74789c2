/*
 * Shows what each occupied tag has consumed so far. load() lists the occupied tags and the
 * deposits held, then shows the first tag's lines. Clicking a tag, or triggering searchEdit, shows
 * the lines of that number taken as a master tag. showLines does the work for all three: it sets
 * the grid's query and the total from CurrentConsumption inside one guard.
 */
#include "XfCxUt.h"
#include "ui_XfCxUt.h"

#include "widgets/Guard.h"
#include "widgets/Prompt.h"
#include "widgets/ValueLabel.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

QuerySpec TXfCxFm::declaration()
{
    return {
        .grids = {{.name = u"lineGrid"_s,
                   .columns = GridColumns(CurrentConsumption::Table)
                                  .rowNumber()
                                  .add(u"项目名"_s, 120)
                                  .add(u"单价"_s, 70)
                                  .add(u"数量"_s, 50)
                                  .add(u"合计"_s, 70)
                                  .add(u"服务生"_s, 70)
                                  .add(u"状态"_s, 70)
                                  .add(u"主手牌号"_s, 70)
                                  .add(u"消费时间"_s, 140)}},
        .prints = {{u"printButton"_s, u"lineGrid"_s, u":/report_templates/consumption_list.json"_s,
                    CurrentConsumption::Table}},
        .closeButton = u"closeButton"_s,
        .searchTriggers = {u"searchEdit"_s},
    };
}

TXfCxFm::TXfCxFm(const ScreenContext &ctx, QWidget *parent)
    : QueryScreen(ctx, declaration(), parent), m_ui(setUp<Ui::TXfCxFm>()), m_rules(ctx.db)
{
    connect(m_ui->tagList, &QListWidget::itemClicked, this, &TXfCxFm::tagClicked);
}

TXfCxFm::~TXfCxFm() = default;

void TXfCxFm::load()
{
    // Everything is cleared first, so a failed or empty load shows no earlier tag, line list or
    // deposit.
    m_ui->tagList->clear();
    m_ui->searchEdit->clear();
    setValueText(m_ui->depositValue, {});
    QStringList tags;
    // Both reads share one guard; if either fails, load stops before the list is filled.
    if (!guard(m_ctx.prompt, this, [&] {
            tags = m_rules.occupiedTags();
            setValueText(m_ui->depositValue, m_rules.depositsHeld().toString());
        }))
        return;
    // With no occupied tag, the prompt says so and no lines are queried.
    if (tags.isEmpty()) {
        m_ctx.prompt.message(this, u"没有正在消费的手牌!"_s);
        return;
    }
    m_ui->tagList->addItems(tags);
    // The first tag shows the lines entered on it; a click shows its bill's, as the list always has.
    showLines(CurrentConsumption::By::Tag, tags.first());
}

void TXfCxFm::showLines(CurrentConsumption::By by, const QString &tag)
{
    setValueText(m_ui->tagValue, tag);
    // The amount is blanked before the query runs, so a failing query never leaves the previous
    // tag's total beside the new number.
    setValueText(m_ui->amountValue, {});
    guard(m_ctx.prompt, this, [&] {
        m_ui->lineGrid->setQuery(CurrentConsumption::lines(by, tag));
        setValueText(m_ui->amountValue, m_rules.total(by, tag).toString());
    });
}

void TXfCxFm::tagClicked()
{
    const QListWidgetItem *item = m_ui->tagList->currentItem();
    // Without a current item, the click shows nothing.
    if (item)
        showLines(CurrentConsumption::By::Master, item->text());
}

void TXfCxFm::search()
{
    // The text is used as typed, so an empty search still runs showLines with an empty tag.
    showLines(CurrentConsumption::By::Master, m_ui->searchEdit->text());
}

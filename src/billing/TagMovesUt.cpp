/*
 * Builds the three windows that move guests and lines between tags. The two pickers share
 * TTagPickFm: a subclass constructor names the window and calls build, which lays out a number
 * box, a grid and the buttons, then calls reload to fill the grid through the subclass's listed.
 * Confirming takes the tag in the current row's 手牌号码 column and runs the subclass's move inside
 * guard; on success it shows doneMessage and closes, otherwise it reloads the list. TCdFm reads
 * the bill's lines into a table with one tick and one quantity box per row, then collects the
 * ticked rows into parts for TagMoves::split.
 */
#include "TagMovesUt.h"

#include "billing/TagMoves.h"
#include "widgets/DataGrid.h"
#include "widgets/GridColumns.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// "确定" and "取消" at the window's foot, "确定" the default.
QHBoxLayout *confirmButtons(QDialog *dialog, QPushButton **ok)
{
    // The stretch comes first so that both buttons sit at the right edge.
    auto *row = new QHBoxLayout;
    row->addStretch();
    *ok = new QPushButton(u"确定"_s, dialog);
    (*ok)->setObjectName(u"okButton"_s);
    (*ok)->setDefault(true);
    // Only 取消 is wired here, to reject; the caller connects 确定 itself through the pointer handed
    // back in ok.
    auto *cancel = new QPushButton(u"取消"_s, dialog);
    cancel->setObjectName(u"cancelButton"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(*ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

// Builds nothing: build calls reload, which calls the pure virtual listed, so a subclass must call
// build from its own constructor, once its override is in place.
TTagPickFm::TTagPickFm(const ScreenContext &ctx, const QString &tag, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_tag(tag)
{
}

void TTagPickFm::build(const QString &title, const QString &heading, const QString &table,
                       const QStringList &columns)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *headingLabel = new QLabel(heading, this);
    headingLabel->setObjectName(u"headingLabel"_s);
    layout->addWidget(headingLabel);

    auto *findRow = new QHBoxLayout;
    auto *findLabel = new QLabel(u"手牌号码:"_s, this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(u"findEdit"_s);
    m_find->setAccessibleName(u"手牌号码"_s);
    findLabel->setBuddy(m_find);
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find, 1);
    layout->addLayout(findRow);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"tagGrid"_s);
    m_grid->setAccessibleName(title);
    m_grid->setDatabase(m_ctx.db);
    GridColumns grid(table);
    grid.rowNumber();
    // Each column is 80 wide except 进店时间, which gets 140.
    for (const QString &c : columns)
        grid.add(c, c == u"进店时间"_s ? 140 : 80);
    m_grid->setColumns(grid);
    guard(m_ctx.prompt, m_grid);
    layout->addWidget(m_grid, 1);

    QPushButton *ok = nullptr;
    layout->addLayout(confirmButtons(this, &ok));
    connect(ok, &QPushButton::clicked, this, &TTagPickFm::confirm);
    // Clicking 确定 and activating a row both go through confirm, so both take the current row.
    connect(m_grid, &DataGrid::rowActivated, this, &TTagPickFm::confirm);
    connect(m_find, &QLineEdit::textChanged, this, &TTagPickFm::reload);
    // Return in the number box takes the one tag the number leaves, else goes to the list.
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        if (m_grid->loadedRowCount() == 1)
            confirm();
        else
            m_grid->view()->setFocus();
    });
    // The first reload runs with an empty number box, so the list starts unnarrowed.
    resize(460, 420);
    reload();
}

void TTagPickFm::reload()
{
    // The typed number is trimmed, so stray spaces do not narrow the list to nothing.
    guard(m_ctx.prompt, this, [this] { m_grid->setQuery(listed(m_find->text().trimmed()), u"id"_s); });
}

void TTagPickFm::confirm()
{
    const int row = m_grid->currentRow();
    if (row < 0) {
        m_ctx.prompt.message(this, u"请先选择手牌!"_s, Prompt::Icon::Warning);
        return;
    }
    // The chosen tag comes from the 手牌号码 column, so every subclass's column list must include it,
    // as both do.
    const QString chosen = m_grid->value(row, u"手牌号码"_s).toString();
    // The window closes only when guard reports that the move went through; a Refusal or DbError
    // from move leaves it open.
    if (guard(m_ctx.prompt, this, [&] { move(chosen); })) {
        m_ctx.prompt.message(this, doneMessage());
        accept();
        return;
    }
    reload(); // what was listed may have changed at another counter
}

THpFm::THpFm(const ScreenContext &ctx, const QString &tag, QWidget *parent) : TTagPickFm(ctx, tag, parent)
{
    setObjectName(u"THpFm"_s);
    // The free tags come from the 手牌管理 table; the window keeps build's width of 460.
    build(u"换牌"_s, u"手牌 %1 的帐单换到空闲手牌:"_s.arg(tag), u"手牌管理"_s,
          {u"手牌号码"_s, u"所属包厢"_s, u"所在位置"_s});
}

Statement THpFm::listed(const QString &typed) const
{
    return TagMoves::freeTagsQuery(typed);
}

void THpFm::move(const QString &chosen)
{
    // The operator's name and the current time are passed in, so TagMoves reads no session or
    // clock itself.
    TagMoves::changeTag(m_ctx.db, m_tag, chosen, m_ctx.session.operatorName(), QDateTime::currentDateTime());
}

QString THpFm::doneMessage() const
{
    return u"换牌完毕"_s;
}

TBdFm::TBdFm(const ScreenContext &ctx, const QString &tag, QWidget *parent) : TTagPickFm(ctx, tag, parent)
{
    setObjectName(u"TBdFm"_s);
    // The bills come from 手牌开单 with five columns, hence the wider window set just below.
    build(u"并单"_s, u"手牌 %1 的帐单并入:"_s.arg(tag), u"手牌开单"_s,
          {u"手牌号码"_s, u"主手牌号"_s, u"包厢类型"_s, u"顾客姓名"_s, u"进店时间"_s});
    resize(600, 420);
}

Statement TBdFm::listed(const QString &typed) const
{
    return TagMoves::otherBillsQuery(m_ctx.db, m_tag, typed);
}

void TBdFm::move(const QString &chosen)
{
    TagMoves::merge(m_ctx.db, m_tag, chosen, m_ctx.session.operatorName(), QDateTime::currentDateTime());
}

QString TBdFm::doneMessage() const
{
    return u"并单完毕"_s;
}

namespace {

// The order matches the header labels given to the table; ColumnCount comes last, so it equals the
// number of columns.
enum Column { Chosen, Tag, Item, Price, Rate, Quantity, Total, Waiter, Moved, ColumnCount };

} // namespace

TCdFm::TCdFm(const ScreenContext &ctx, const QString &tag, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_tag(tag)
{
    setObjectName(u"TCdFm"_s);
    setWindowTitle(u"拆单"_s);
    // All three reads happen before any widget is made, so a DbError or Refusal from them stops
    // the constructor before the table is built.
    const QList<TagMoves::BillLine> lines = TagMoves::billLines(m_ctx.db, tag);
    const QStringList targets = TagMoves::splitTargets(m_ctx.db, tag);
    const bool mayLeave = TagMoves::canLeave(m_ctx.db, tag);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"手牌 %1 的帐单: 勾选要拆出的消费明细(数量大于1的可只拆出一部分)"_s.arg(tag), this));
    m_lines = new QTableWidget(int(lines.size()), ColumnCount, this);
    m_lines->setObjectName(u"lineTable"_s);
    m_lines->setAccessibleName(u"消费明细"_s);
    m_lines->setHorizontalHeaderLabels(
        {u"拆出"_s, u"手牌号码"_s, u"项目名"_s, u"单价"_s, u"打折率"_s, u"数量"_s, u"合计"_s, u"服务生"_s, u"拆出数量"_s});
    m_lines->verticalHeader()->hide();
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No cell text can be edited; only the tick and the quantity box change what confirm reads.
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < lines.size(); ++r) {
        const TagMoves::BillLine &l = lines.at(r);
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        // The line's id and its quantity as read now ride on the tick item; confirm passes them as
        // the Part's lineId and shownQuantity.
        tick->setData(Qt::UserRole, l.id);
        tick->setData(Qt::UserRole + 1, l.quantity);
        m_lines->setItem(r, Chosen, tick);
        const auto cell = [&](int column, const QString &text, bool number = false) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_lines->setItem(r, column, item);
        };
        cell(Tag, l.tag);
        cell(Item, l.item);
        cell(Price, l.price.toString(), true);
        cell(Rate, QString::number(l.rate), true);
        cell(Quantity, QString::number(l.quantity), true);
        cell(Total, l.total.toString(), true);
        cell(Waiter, l.waiter);
        auto *moved = new QSpinBox(m_lines);
        moved->setObjectName(u"movedQuantity%1"_s.arg(r));
        moved->setAccessibleName(u"拆出数量"_s);
        // A part of a quantity of one or less (a returned item's line) is the whole line.
        if (l.quantity > 1)
            moved->setRange(1, int(l.quantity));
        else
            moved->setRange(int(l.quantity), int(l.quantity));
        // The box starts at the whole quantity, so ticking a line without touching the box moves
        // all of it. Example: quantity 3 gives range 1 to 3 with 3 shown; quantity 1 gives a fixed
        // 1 and a disabled box.
        moved->setValue(l.quantity);
        moved->setEnabled(l.quantity > 1);
        m_lines->setCellWidget(r, Moved, moved);
    }
    m_lines->resizeColumnsToContents();
    m_lines->horizontalHeader()->setSectionResizeMode(Item, QHeaderView::Stretch);
    layout->addWidget(m_lines, 1);

    auto *targetRow = new QHBoxLayout;
    m_toOther = new QRadioButton(u"移到手牌"_s, this);
    m_toOther->setObjectName(u"toOtherRadio"_s);
    m_targets = new QComboBox(this);
    m_targets->setObjectName(u"targetBox"_s);
    m_targets->setAccessibleName(u"移入手牌"_s);
    // The list may be empty when no other tag has an open bill; confirm checks for that.
    m_targets->addItems(targets);
    m_leave = new QRadioButton(u"本手牌单独结帐"_s, this);
    m_leave->setObjectName(u"leaveRadio"_s);
    // Leaving is offered only to a tag that belongs to another tag's bill.
    m_leave->setEnabled(mayLeave);
    m_toOther->setChecked(true);
    // Choosing 本手牌单独结帐 unchecks 移到手牌 and so disables the target box.
    connect(m_toOther, &QRadioButton::toggled, m_targets, &QWidget::setEnabled);
    targetRow->addWidget(m_toOther);
    targetRow->addWidget(m_targets, 1);
    targetRow->addSpacing(20);
    targetRow->addWidget(m_leave);
    layout->addLayout(targetRow);

    QPushButton *ok = nullptr;
    layout->addLayout(confirmButtons(this, &ok));
    connect(ok, &QPushButton::clicked, this, &TCdFm::confirm);
    resize(760, 440);
}

void TCdFm::confirm()
{
    QList<TagMoves::Part> parts;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QTableWidgetItem *tick = m_lines->item(r, Chosen);
        if (tick->checkState() != Qt::Checked)
            continue;
        // Every row's Moved cell was given a QSpinBox in the constructor.
        const auto *moved = static_cast<QSpinBox *>(m_lines->cellWidget(r, Moved));
        parts.append({tick->data(Qt::UserRole).toLongLong(), tick->data(Qt::UserRole + 1).toLongLong(),
                      qint64(moved->value())});
    }
    if (parts.isEmpty()) {
        m_ctx.prompt.message(this, TagMoves::nothingChosenMessage(), Prompt::Icon::Warning);
        return;
    }
    // Naming the tag itself as the target is how split is told that the tag leaves its group.
    const QString target = m_leave->isChecked() ? m_tag : m_targets->currentText();
    if (target.isEmpty()) {
        m_ctx.prompt.message(this, u"请选择要移入的手牌!"_s, Prompt::Icon::Warning);
        return;
    }
    // Unlike the pickers, a failed split leaves the window open without rereading the lines.
    if (guard(m_ctx.prompt, this, [&] { TagMoves::split(m_ctx.db, m_tag, parts, target, m_ctx.session.operatorName(),
                                                           QDateTime::currentDateTime()); })) {
        m_ctx.prompt.message(this, u"拆单完毕"_s);
        accept();
    }
}

/*
 * Lists operators in a grid and edits the shown one through a RecordForm that binds the name box
 * and one check box per permission column, with setState switching between an enabled list with
 * 添加, 修改 and 删除 and an enabled form with 保存 and 取消. m_shown holds the row number the form
 * displays, and only showCurrent sets it, reading the stored operator back. Reloads, refreshes and
 * reselections the screen makes itself run with m_quiet raised, so the grid's row signals cannot
 * reload the form halfway; showCurrent then runs once afterwards. Every database step goes through
 * guard, which reports a failure on the prompt.
 */
#include "AdminUt.h"
#include "ui_AdminUt.h"

#include "widgets/Guard.h"
#include "widgets/Prompt.h"
#include "widgets/RecordForm.h"

#include <QCheckBox>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// The column the grid reports as each row's row number, the key that m_shown, m_form->load and
// m_rules all take.
const QString RowNumber = u"id"_s;

} // namespace

TAdminFm::TAdminFm(const ScreenContext &ctx, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TAdminFm>()), m_ctx(ctx), m_rules(ctx.db, ctx.session.operatorName())
{
    m_ui->setupUi(this);
    setWindowTitle(Operators::caption());

    // box() searches these pairs in order, and the binding loop below walks them in the same
    // order.
    m_boxes = {
        {Permission::AdminSettings, m_ui->checkAdminSettings},
        {Permission::Members, m_ui->checkMembers},
        {Permission::Catalogue, m_ui->checkCatalogue},
        {Permission::Tags, m_ui->checkTags},
        {Permission::OpenBill, m_ui->checkOpenBill},
        {Permission::Checkout, m_ui->checkCheckout},
        {Permission::DataClear, m_ui->checkDataClear},
        {Permission::AddConsumption, m_ui->checkAddConsumption},
        {Permission::Queries, m_ui->checkQueries},
        {Permission::Waiters, m_ui->checkWaiters},
        {Permission::Backup, m_ui->checkBackup},
        {Permission::Restore, m_ui->checkRestore},
        {Permission::CancelBill, m_ui->checkCancelBill},
        {Permission::FreeBill, m_ui->checkFreeBill},
        {Permission::MoveBill, m_ui->checkMoveBill},
        {Permission::ViewLog, m_ui->checkViewLog},
    };
    // A permission added to Operators::editable() without a box here fails this check in debug
    // builds.
    Q_ASSERT(m_boxes.size() == Operators::editable().size());

    m_form = new RecordForm(Operators::Table, this);
    m_form->bind(Operators::Name, m_ui->nameEdit, m_ui->nameEdit->accessibleName());
    // Each box is bound to its permission's column, with its own label passed as the name the form
    // uses for it.
    for (const auto &[permission, check] : std::as_const(m_boxes)) {
        const QString column = permissionColumn(permission);
        m_form->bind(column, check, check->text());
    }

    DataGrid *grid = m_ui->operatorGrid;
    grid->setDatabase(m_ctx.db);
    grid->setColumns(GridColumns(Operators::Table).rowNumber().add(Operators::Name, 140));
    guard(m_ctx.prompt, grid);
    connect(grid, &DataGrid::currentRowChanged, this, &TAdminFm::rowChanged);
    // A header click that sorts another operator under the same index reports no new index.
    connect(
        grid->view()->model(), &QAbstractItemModel::modelReset, this,
        [this] {
            // The slot is queued, so it runs after the reset has returned and m_quiet is down
            // again; a reset caused by the screen's own refresh then finds m_shown already equal
            // to the reselected row and does nothing.
            const int row = m_ui->operatorGrid->currentRow();
            if (!m_quiet && m_state == State::Browsing && m_ui->operatorGrid->rowNumber(row) != m_shown)
                rowChanged(row);
        },
        Qt::QueuedConnection);

    connect(m_ui->addButton, &QPushButton::clicked, this, &TAdminFm::add);
    connect(m_ui->editButton, &QPushButton::clicked, this, &TAdminFm::edit);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &TAdminFm::save);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &TAdminFm::cancel);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &TAdminFm::remove);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &TAdminFm::leave);
    // Starts browsing, so the buttons and the grid's enabled state match m_state from the first
    // paint.
    setState(State::Browsing);
}

TAdminFm::~TAdminFm() = default;

QCheckBox *TAdminFm::box(Permission p) const
{
    for (const auto &[permission, check] : m_boxes) {
        if (permission == p)
            return check;
    }
    return nullptr;
}

void TAdminFm::showEvent(QShowEvent *event)
{
    // Only a show made by the program reloads; a spontaneous one from the window system, as after
    // restoring a minimized window, keeps a pending add or edit.
    if (!event->spontaneous())
        reload();
    QDialog::showEvent(event);
}

void TAdminFm::reload()
{
    // Any pending add or edit is dropped before the list is queried again.
    setState(State::Browsing);
    guard(m_ctx.prompt, this, [this] {
        QScopedValueRollback quiet(m_quiet, true);
        m_ui->operatorGrid->setQuery(Operators::listQuery(), RowNumber);
    });
    showCurrent();
}

// The boxes show the grid's current operator as stored, dropping anything typed.
void TAdminFm::showCurrent()
{
    m_shown = m_ui->operatorGrid->rowNumber(m_ui->operatorGrid->currentRow());
    // A negative row number means no operator: the form is cleared, and edit refuses until one is
    // shown.
    if (m_shown < 0) {
        m_form->clear();
        return;
    }
    guard(m_ctx.prompt, this, [this] { m_form->load(m_ctx.db, m_shown); });
}

void TAdminFm::rowChanged(int row)
{
    // While adding or editing the list is disabled: the boxes belong to the pending row.
    if (m_quiet || m_state != State::Browsing || m_ui->operatorGrid->rowNumber(row) == m_shown)
        return;
    showCurrent();
}

void TAdminFm::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browsing;
    m_ui->addButton->setEnabled(browsing);
    m_ui->editButton->setEnabled(browsing);
    m_ui->deleteButton->setEnabled(browsing);
    m_ui->saveButton->setEnabled(!browsing);
    m_ui->cancelButton->setEnabled(!browsing);
    m_ui->nameEdit->setEnabled(!browsing);
    m_ui->permissionGroup->setEnabled(!browsing);
    // The grid is disabled while adding or editing, so a click on another row cannot replace the
    // boxes of the pending row.
    m_ui->operatorGrid->setEnabled(browsing);
}

void TAdminFm::add()
{
    if (m_state != State::Browsing)
        return;
    // m_shown is left as it was, so 取消 shows the grid's current operator again.
    m_form->clear();
    setState(State::Adding);
    m_ui->nameEdit->setFocus();
}

void TAdminFm::edit()
{
    if (m_state != State::Browsing)
        return;
    if (m_shown < 0) {
        m_ctx.prompt.message(this, u"没有可以修改的管理员!"_s, Prompt::Icon::Warning);
        return;
    }
    setState(State::Editing);
    m_ui->nameEdit->setFocus();
}

void TAdminFm::save()
{
    if (m_state == State::Browsing)
        return;
    // What the boxes show, however they came to show it: a click, the keyboard, or an assistive
    // tool's Toggle action, which ticks a box without clicking it.
    const std::optional<ColumnValues> values = m_form->checkedValues(m_ctx.prompt, this);
    if (!values)
        return;
    // Editing keeps the shown row number; adding replaces it with the new operator's, which is
    // selected below.
    qint64 row = m_shown;
    const bool saved = guard(m_ctx.prompt, this, [&] {
        if (m_state == State::Adding)
            row = m_rules.add(*values);
        else
            m_rules.change(m_shown, *values);
    });
    if (!saved) {
        // A refused or failed save stays in adding or editing with everything typed, so it can be
        // corrected.
        m_ui->nameEdit->setFocus();
        return;
    }
    setState(State::Browsing);
    guard(m_ctx.prompt, this, [&] {
        // Quiet while the grid refreshes and moves to the saved row, so the rows it passes on the
        // way are not loaded into the form.
        QScopedValueRollback quiet(m_quiet, true);
        m_ui->operatorGrid->refresh();
        m_ui->operatorGrid->selectRowNumber(row);
    });
    showCurrent();
}

void TAdminFm::cancel()
{
    // The typed values are thrown away by loading the stored operator back into the boxes.
    setState(State::Browsing);
    showCurrent();
}

void TAdminFm::remove()
{
    if (m_state != State::Browsing)
        return;
    const int row = m_ui->operatorGrid->currentRow();
    if (row < 0) {
        m_ctx.prompt.message(this, u"没有可以删除的管理员!"_s, Prompt::Icon::Warning);
        return;
    }
    const qint64 rowNumber = m_ui->operatorGrid->rowNumber(row);
    // Whether the operator may be removed is checked before asking, so a refusal is shown without
    // a pointless confirmation.
    if (!guard(m_ctx.prompt, this, [&] { m_rules.checkRemovable(rowNumber); }))
        return;
    const QString name = m_ui->operatorGrid->value(row, Operators::Name).toString();
    if (!m_ctx.prompt.confirm(this, Operators::deleteQuestion(name)))
        return;
    // When removal fails the grid is not refreshed; either way showCurrent shows whatever row is
    // current afterwards.
    guard(m_ctx.prompt, this, [&] {
        m_rules.remove(rowNumber);
        QScopedValueRollback quiet(m_quiet, true);
        m_ui->operatorGrid->refresh();
    });
    showCurrent();
}

void TAdminFm::leave()
{
    // A pending new or changed operator is dropped, as "取消" would.
    setState(State::Browsing);
    // The restart message is shown and the dialog accepted on every way out.
    m_ctx.prompt.message(this, Operators::restartMessage());
    accept();
}

void TAdminFm::reject()
{
    // QDialog's Escape and window close both call reject, so they too show the restart message and
    // end in accept.
    leave();
}

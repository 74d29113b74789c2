/*
 * Drives the dialog that opens a bill on a master tag. It has a list of the room type's free tags
 * and a list of the tags the bill will hold, with the master always in the latter. The constructor
 * fills the deposit methods and wires the buttons. Each program-driven show reloads fees and lists
 * through load. Joining and leaving move a tag between the lists by deleting its item and creating
 * a new one on the other side. openBill gathers the widgets and the charges read at load into an
 * OpenBill::Request. A refused tag triggers reloadFreeTags, and a successful open closes the
 * dialog.
 */
#include "OpenDanUt.h"

#include "billing/Payments.h"
#include "ui_OpenDanUt.h"
#include "widgets/Guard.h"
#include "widgets/Icons.h"
#include "widgets/Prompt.h"
#include "widgets/ValueLabel.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

TOpenDanFm::TOpenDanFm(const ScreenContext &ctx, const QString &masterTag, const QString &roomType,
                       QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TOpenDanFm>()), m_ctx(ctx), m_master(masterTag),
      m_roomType(roomType)
{
    m_ui->setupUi(this);
    // A deposit is paid in cash or by an external method; 现金 (the first cash method) unless chosen.
    guard(m_ctx.prompt, this, [this] {
        for (const Payments::Method &m : Payments::methods(m_ctx.db)) {
            if (m.kind == Payments::Kind::Cash || m.kind == Payments::Kind::External)
                m_ui->depositMethodBox->addItem(m.name);
        }
    });
    connect(m_ui->joinButton, &QPushButton::clicked, this, &TOpenDanFm::joinSelected);
    connect(m_ui->leaveButton, &QPushButton::clicked, this, &TOpenDanFm::leaveSelected);
    connect(m_ui->freeList, &QListWidget::itemDoubleClicked, this, &TOpenDanFm::join);
    connect(m_ui->billList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { leave(item); });
    connect(m_ui->openButton, &QPushButton::clicked, this, &TOpenDanFm::openBill);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &TOpenDanFm::reject);
}

TOpenDanFm::~TOpenDanFm() = default;

void TOpenDanFm::showEvent(QShowEvent *event)
{
    // Only shows started by the program reload the dialog. A show from the window system, such as
    // restoring it after minimising, keeps the operator's choices.
    if (!event->spontaneous())
        load();
    QDialog::showEvent(event);
}

void TOpenDanFm::load()
{
    setValueText(m_ui->masterLabel, m_master);
    // Both lists are cleared first, so showing the dialog again does not duplicate tags.
    m_ui->freeList->clear();
    m_ui->billList->clear();
    guard(m_ctx.prompt, this, [this] {
        m_charges = OpenBill::roomCharges(m_ctx.db, m_roomType);
        setValueText(m_ui->initialFeeLabel, m_charges.initialFee.toString());
        setValueText(m_ui->ticketLabel, m_charges.ticket.toString());
        setValueText(m_ui->roomTypeLabel, m_roomType);
        setValueText(m_ui->totalLabel, m_charges.total().toString());
        for (const QString &tag : OpenBill::freeTags(m_ctx.db, m_roomType, m_master))
            addFree(tag);
    });
    // The master is added outside guard, so it is present even when the reads fail. It is always
    // the first bill item, which puts it first in Request::tags.
    addToBill(m_master);
}

QStringList TOpenDanFm::billTags() const
{
    QStringList tags;
    for (int i = 0; i < m_ui->billList->topLevelItemCount(); ++i)
        tags << m_ui->billList->topLevelItem(i)->text(0);
    return tags;
}

QStringList TOpenDanFm::freeTags() const
{
    QStringList tags;
    for (int i = 0; i < m_ui->freeList->count(); ++i)
        tags << m_ui->freeList->item(i)->text();
    return tags;
}

void TOpenDanFm::addFree(const QString &tag)
{
    // Constructing the item with the list as parent appends it, and the list owns it.
    new QListWidgetItem(Icons::tagState(TagState::Free), tag, m_ui->freeList);
}

void TOpenDanFm::addToBill(const QString &tag)
{
    m_ui->billList->addTopLevelItem(new QTreeWidgetItem(QStringList{tag}));
}

void TOpenDanFm::join(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString tag = item->text();
    // Deleting a list item also removes it from its widget. The text is copied out beforehand.
    delete item;
    addToBill(tag);
}

void TOpenDanFm::leave(QTreeWidgetItem *item)
{
    // The bill is opened on the master tag: it cannot leave its own bill.
    if (!item || item->text(0) == m_master)
        return;
    const QString tag = item->text(0);
    delete item;
    addFree(tag);
}

void TOpenDanFm::joinSelected()
{
    // value(0) yields nullptr when nothing is selected, and join ignores that.
    join(m_ui->freeList->selectedItems().value(0));
}

void TOpenDanFm::leaveSelected()
{
    leave(m_ui->billList->selectedItems().value(0));
}

// After a tag was found taken: the tags still free that the bill does not hold, and the bill
// without the tags (other than the master) that are free no longer.
void TOpenDanFm::reloadFreeTags()
{
    const QStringList free = OpenBill::freeTags(m_ctx.db, m_roomType, m_master);
    // The walk goes from the end, so taking an item does not shift the indexes still to visit. The
    // master is kept even if it is no longer free.
    for (int i = m_ui->billList->topLevelItemCount() - 1; i >= 0; --i) {
        const QString tag = m_ui->billList->topLevelItem(i)->text(0);
        if (tag != m_master && !free.contains(tag))
            delete m_ui->billList->takeTopLevelItem(i);
    }
    // held is read after the pruning. Any tag the bill still holds is left out of the free list,
    // so no tag shows in both lists.
    const QStringList held = billTags();
    m_ui->freeList->clear();
    for (const QString &tag : free) {
        if (!held.contains(tag))
            addFree(tag);
    }
}

void TOpenDanFm::openBill()
{
    OpenBill::Request request;
    request.master = m_master;
    request.tags = billTags();
    request.roomType = m_roomType;
    request.charges = m_charges;
    request.customer = m_ui->customerEdit->text();
    request.deposit = m_ui->depositEdit->text();
    // An empty method box leaves the Request's default method in place.
    if (!m_ui->depositMethodBox->currentText().isEmpty())
        request.depositMethod = m_ui->depositMethodBox->currentText();
    request.remark = m_ui->remarkEdit->toPlainText();
    request.operatorName = m_ctx.session.operatorName();
    request.now = QDateTime::currentDateTime();
    const bool opened = guard(m_ctx.prompt, this, [&] {
        try {
            OpenBill::open(m_ctx.db, request);
        } catch (const OpenBill::BadDeposit &) {
            // The deposit text is selected so the operator can retype it. The rethrow lets guard
            // still show the refusal and report failure.
            m_ui->depositEdit->setFocus();
            m_ui->depositEdit->selectAll();
            throw;
        } catch (const OpenBill::TagTaken &) {
            // The lists show what is free now; the operator chooses again.
            reloadFreeTags();
            throw;
        }
    });
    // On any failure the dialog stays open with the operator's entries.
    if (opened)
        accept();
}

/*
 * Checkout dialog for one tag. It shows the tag's bill and lines and lets the operator identify a
 * member, set a discount rate and received amount, and settle by cash, member card, another
 * configured method or split payment, or as a free bill. load fills m_bill, and every later step
 * reads from it: the total, the held deposit, the line ids and the shown number. The rate and the
 * received amount live only in their edit boxes and are parsed each time they are used. settle
 * gathers everything into a Checkout::Settlement, hands it to Checkout::settle or settleFree under
 * guard, and accepts the dialog only when that succeeds.
 */
#include "CheckOutUt.h"

#include "card/CardReader.h"
#include "db/DateTimeText.h"
#include "report/DataSet.h"
#include "report/Receipt.h"
#include "billing/ZhZfUt.h"
#include "ui_CheckOutUt.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

// Sets up the grid and the hidden function-key actions, connects the buttons and edit boxes, then
// adds the extra payment-method buttons and loads the bill, so the dialog is filled before it is
// first shown.
TCheckOutFm::TCheckOutFm(const ScreenContext &ctx, const QString &tag, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TCheckOutFm>()), m_ctx(ctx), m_tag(tag)
{
    m_ui->setupUi(this);
    // The rate and the received amount are checked when used, not filtered as they are typed:
    // a filter that drops characters would turn "1e30" into 130 without a word.
    m_ui->EditRate->installEventFilter(this);

    m_ui->DBGrid1->setDatabase(m_ctx.db);
    m_ui->DBGrid1->setColumns(GridColumns(u"手牌消费"_s)
                                  .rowNumber()
                                  .add(u"项目名"_s, 100)
                                  .add(u"实际单价"_s, 60)
                                  .add(u"数量"_s, 40)
                                  .add(u"手牌号码"_s, 60)
                                  .add(u"主手牌号"_s, 60)
                                  .add(u"合计"_s, 60)
                                  .add(u"服务生编号"_s, 70)
                                  .add(u"营业员"_s, 70)
                                  .add(u"消费时间"_s, 140));
    guard(m_ctx.prompt, m_ui->DBGrid1);

    // The function keys live in a menu that is never shown.
    const struct
    {
        // Each entry ties a menu text and a function key to the call the key makes.
        QString text;
        Qt::Key key;
        std::function<void()> run;
    } keys[] = {
        {u"打印结帐单"_s, Qt::Key_F1, [this] { preview(); }},
        {u"结帐"_s, Qt::Key_F2, [this] { settle(false); }},
        {u"免单"_s, Qt::Key_F3, [this] { settle(true); }},
        {u"组合支付"_s, Qt::Key_F4, [this] { splitPayment(); }},
        {u"退出"_s, Qt::Key_F5, [this] { reject(); }},
    };
    // Adding each action to the dialog with a window shortcut context makes F1 to F5 work from any
    // widget in the dialog, even though no menu shows them.
    for (const auto &k : keys) {
        auto *action = new QAction(k.text, this);
        action->setShortcut(QKeySequence(k.key));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, k.run);
        addAction(action);
    }

    connect(m_ui->ButtonSettle, &QPushButton::clicked, this, [this] { settle(false); });
    connect(m_ui->ButtonFree, &QPushButton::clicked, this, [this] { settle(true); });
    connect(m_ui->ButtonSplit, &QPushButton::clicked, this, &TCheckOutFm::splitPayment);
    connect(m_ui->ButtonPreview, &QPushButton::clicked, this, &TCheckOutFm::preview);
    connect(m_ui->ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->ButtonReadCard, &QPushButton::clicked, this, &TCheckOutFm::readCard);
    connect(m_ui->EditCard, &QLineEdit::returnPressed, this, [this] { m_ui->EditPassword->setFocus(); });
    // Enter in the card box moves to the password, and Enter in the password box runs the member
    // lookup.
    connect(m_ui->EditPassword, &QLineEdit::returnPressed, this, &TCheckOutFm::lookUpMember);
    connect(m_ui->EditRate, &QLineEdit::returnPressed, this, &TCheckOutFm::applyRate);
    // Net due and refund are recomputed on every edit of the received amount, not only when it is
    // confirmed.
    connect(m_ui->EditReceived, &QLineEdit::textChanged, this, &TCheckOutFm::showDepositUse);

    addMethodButtons();
    load();
}

TCheckOutFm::~TCheckOutFm() = default;

bool TCheckOutFm::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the rate box selects all of it, ready for a new rate.
    if (watched == m_ui->EditRate && event->type() == QEvent::MouseButtonPress) {
        // The press is swallowed by returning true, focus is set directly, and the selection is
        // queued to run once control returns to the event loop.
        QTimer::singleShot(0, m_ui->EditRate, &QLineEdit::selectAll);
        m_ui->EditRate->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TCheckOutFm::load()
{
    // The card button works only when the session's card reader has started.
    m_ui->ButtonReadCard->setEnabled(m_ctx.session.cardReaderStarted());
    m_ui->EditRate->setText(u"1"_s);
    m_ui->lblTag->setText(m_tag);
    m_ui->EditPassword->clear();
    m_ui->EditRemark->setText(u"无"_s);
    // The card box starts with "1" selected, so typing replaces it.
    m_ui->EditCard->setText(u"1"_s);
    resetMember();
    m_ui->EditCard->setFocus();
    m_ui->EditCard->selectAll();
    guard(m_ctx.prompt, this, [this] {
        // If loading fails inside guard, m_bill keeps its earlier values, and the labels set in
        // this block are not updated.
        m_bill = Checkout::load(m_ctx.db, m_tag);
        m_ui->lblBillNo->setText(QString::number(m_bill.shownNumber));
        m_ui->lblCustomer->setText(m_bill.customerName);
        m_ui->lblDeposit->setText(m_bill.heldDeposit.toString());
        m_ui->lblArrival->setText(DateTimeText::dateTime(m_bill.arrival));
        m_ui->ListTags->clear();
        m_ui->ListTags->addItems(m_bill.tagList);
        m_ui->lblConsumption->setText(m_bill.total.toString());
        m_ui->EditReceived->setText(m_bill.total.toString());
        m_ui->DBGrid1->setQuery(Checkout::linesQuery(m_tag));
    });
    // This runs outside guard, so the net-due labels follow whatever the received box holds even
    // when loading failed.
    showDepositUse();
}

std::optional<Payments::DepositUse> TCheckOutFm::depositUse() const
{
    const std::optional<Money> received = Money::parse(m_ui->EditReceived->text());
    // Text that does not parse gives no deposit use, and showDepositUse then blanks both labels.
    if (!received)
        return std::nullopt;
    return Payments::useDeposit(*received, m_bill.heldDeposit);
}

void TCheckOutFm::showDepositUse()
{
    const std::optional<Payments::DepositUse> use = depositUse();
    m_ui->lblNetDue->setText(use ? use->due.toString() : QString());
    m_ui->lblRefund->setText(use ? use->refunded.toString() : QString());
}

void TCheckOutFm::resetMember()
{
    // Clears only the member and its labels; the customer name, rate and received amount are
    // restored by forgetMember.
    m_member.reset();
    m_ui->lblMemberCard->setText(u"非会员"_s);
    m_ui->lblMemberName->setText(u"散客"_s);
    m_ui->lblMemberType->setText(u"散客"_s);
    m_ui->lblPoints->setText(u"0"_s);
    m_ui->lblBalance->setText(u"0"_s);
}

void TCheckOutFm::lookUpMember()
{
    std::optional<Checkout::Member> found;
    std::optional<double> rate;
    const bool read = guard(m_ctx.prompt, this, [&] {
        found = Checkout::lookUp(m_ctx.db, m_ui->EditCard->text(), m_ui->EditPassword->text());
        if (found)
            rate = Checkout::typeRate(m_ctx.db, found->type);
    });
    // The not-found message is shown only when the query ran without error; in both cases any
    // earlier member is dropped and the operator is sent back to the card box.
    if (!read || !found) {
        if (read)
            m_ctx.prompt.message(this, Checkout::memberNotFoundMessage(), Prompt::Icon::Warning);
        forgetMember();
        m_ui->EditPassword->clear();
        m_ui->EditCard->setFocus();
        m_ui->EditCard->selectAll();
        return;
    }
    m_member = found;
    m_ui->lblMemberCard->setText(found->cardNumber);
    m_ui->lblMemberName->setText(found->name);
    // The customer label shows the member's name from here on, and settle uses the same name.
    m_ui->lblCustomer->setText(found->name);
    m_ui->lblMemberType->setText(found->type);
    m_ui->lblPoints->setText(QString::number(found->points));
    m_ui->lblBalance->setText(found->balance.toString());
    // The member's rate replaces any rate applied before; a type the venue no longer has
    // charges the full amount.
    m_ui->EditRate->setText(rate ? Checkout::rateText(*rate) : u"1"_s);
    applyRate();
}

// No member counts as identified until a lookup succeeds again, and the member's discount
// goes with the member.
void TCheckOutFm::forgetMember()
{
    // With no member identified there is nothing to undo, so a failed first lookup leaves the rate
    // and received amount as the operator set them.
    if (!m_member)
        return;
    resetMember();
    m_ui->lblCustomer->setText(m_bill.customerName);
    m_ui->EditRate->setText(u"1"_s);
    m_ui->EditReceived->setText(m_bill.total.toString());
}

// The received amount is the bill's total at the rate, however often the rate is applied.
void TCheckOutFm::applyRate()
{
    const bool applied = guard(m_ctx.prompt, this, [this] {
        // The received amount is computed from m_bill.total, never from the current received
        // amount, so with a total of 200 and a rate of 0.8 it stays at 160 however often this
        // runs.
        m_ui->EditReceived->setText(Checkout::applyRate(m_bill.total, m_ui->EditRate->text()).toString());
    });
    if (!applied) {
        m_ui->EditRate->setFocus();
        m_ui->EditRate->selectAll();
    }
}

void TCheckOutFm::readCard()
{
    // The card number read goes into the card box, and the lookup then waits for Enter in the
    // password box.
    m_ui->EditCard->setText(m_ctx.reader.readCard(this));
    m_ui->EditPassword->setFocus();
}

void TCheckOutFm::addMethodButtons()
{
    QList<Payments::Method> others;
    guard(m_ctx.prompt, this, [&] {
        for (const Payments::Method &m : Payments::methods(m_ctx.db)) {
            // Only External and Voucher methods get their own radio buttons; if reading the
            // methods fails or none qualify, no row is added.
            if (m.kind == Payments::Kind::External || m.kind == Payments::Kind::Voucher)
                others.append(m);
        }
    });
    if (others.isEmpty())
        return;
    auto *row = new QHBoxLayout;
    for (const Payments::Method &m : std::as_const(others)) {
        auto *radio = new QRadioButton(m.name, m_ui->GroupPay);
        radio->setObjectName(u"RadioMethod"_s + QString::number(m.id));
        row->addWidget(radio);
        // Each radio button is kept with its method, so that settle can turn the checked one into
        // a payment.
        m_otherMethods.append({radio, m});
    }
    row->addStretch();
    // The row goes into the bottom grid layout at row 2, column 2, spanning one row and four
    // columns.
    m_ui->bottomLayout->addLayout(row, 2, 2, 1, 4);
}

void TCheckOutFm::splitPayment()
{
    const std::optional<Money> received = Money::parse(m_ui->EditReceived->text());
    if (!received) {
        m_ctx.prompt.message(this, Checkout::badReceivedAmountMessage(), Prompt::Icon::Warning);
        m_ui->EditReceived->setFocus();
        return;
    }
    const Payments::DepositUse use = Payments::useDeposit(*received, m_bill.heldDeposit);
    // Split payment is offered only when something is still due after the held deposit.
    if (use.due <= Money()) {
        m_ctx.prompt.message(this, u"已交押金足够支付本单,请直接结帐."_s, Prompt::Icon::Warning);
        return;
    }
    TZhZfFm window(m_ctx, use.due, m_member, this);
    // Only an accepted split window settles, and it settles with that window's payments.
    if (window.exec() == QDialog::Accepted)
        settle(false, window.payments());
}

void TCheckOutFm::settle(bool free, const QList<Payments::Payment> &payments)
{
    // A free bill needs the FreeBill permission before anything else is checked.
    if (free && !m_ctx.session.has(Permission::FreeBill)) {
        m_ctx.prompt.message(this, Checkout::noFreeBillPermissionMessage(), Prompt::Icon::Warning);
        return;
    }
    const std::optional<Money> received = Money::parse(m_ui->EditReceived->text());
    if (!received) {
        m_ctx.prompt.message(this, Checkout::badReceivedAmountMessage(), Prompt::Icon::Warning);
        m_ui->EditReceived->setFocus();
        return;
    }
    // Paying by member card requires an identified member, unless the bill is free or split
    // payments were already given.
    if (!free && payments.isEmpty() && m_ui->RadioCard->isChecked() && !m_member) {
        m_ctx.prompt.message(this, Checkout::cardNeedsMemberMessage(), Prompt::Icon::Warning);
        m_ui->EditCard->setFocus();
        m_ui->EditCard->selectAll();
        return;
    }
    Checkout::Settlement s;
    s.tag = m_tag;
    s.shownNumber = m_bill.shownNumber;
    s.lineIds = m_bill.lineIds;
    s.arrival = m_bill.arrival;
    s.consumption = m_bill.total;
    s.rate = m_ui->EditRate->text();
    s.received = *received;
    // Whether waiving is allowed follows the permission even on a normal settlement.
    s.mayWaive = m_ctx.session.has(Permission::FreeBill);
    s.payment = m_ui->RadioCard->isChecked() ? Checkout::Payment::Card : Checkout::Payment::Cash;
    s.payments = payments;
    const Money due = Payments::useDeposit(*received, m_bill.heldDeposit).due; // after the deposit
    // A checked extra-method radio replaces cash or card with one payment of the amount due after
    // the deposit; once s.payments is filled, later radios are skipped, and nothing is added when
    // split payments exist or nothing is due.
    for (const auto &[radio, method] : std::as_const(m_otherMethods)) {
        if (s.payments.isEmpty() && radio->isChecked() && due > Money())
            s.payments = {Payments::Payment{method.name, method.kind, due, {}}};
    }
    s.member = m_member;
    s.customerName = m_member ? m_member->name : m_bill.customerName;
    s.remark = m_ui->EditRemark->text();
    s.operatorName = m_ctx.session.operatorName();
    const auto focus = [this](const QString &field) {
        // Maps the field named by a failure to its edit box so that guard can return the operator
        // to it; other fields move focus nowhere.
        QLineEdit *box = field == u"打折率"_s ? m_ui->EditRate : field == u"实收金额"_s ? m_ui->EditReceived : nullptr;
        if (box) {
            box->setFocus();
            box->selectAll();
        }
    };
    const bool settled = guard(
        m_ctx.prompt, this,
        [&] {
            const Checkout::Outcome out = free ? Checkout::settleFree(m_ctx.db, s, QDateTime::currentDateTime())
                                               : Checkout::settle(m_ctx.db, s, QDateTime::currentDateTime());
            // The settled bill number is kept before the closing message, and the dialog is
            // accepted only when guard reports success.
            m_settledNumber = out.billNumber;
            m_ctx.prompt.message(this, Checkout::closingMessage(out));
        },
        focus);
    if (settled)
        accept();
}

ReceiptValues TCheckOutFm::receiptValues() const
{
    ReceiptValues v;
    v.shopName = m_ctx.session.shopName();
    v.shopTel = m_ctx.session.shopTel();
    v.billNumber = QString::number(m_bill.shownNumber);
    // A guest without a member gets an empty name and "0" for points and balance.
    v.memberName = m_member ? m_member->name : QString();
    v.points = m_member ? QString::number(m_member->points) : u"0"_s;
    v.balance = m_member ? m_member->balance.toString() : u"0"_s;
    // Received amount, rate and card choice come straight from the edit boxes, so the receipt
    // matches what is typed even before settling.
    v.received = m_ui->EditReceived->text();
    v.rate = m_ui->EditRate->text();
    v.cardPayment = m_ui->RadioCard->isChecked();
    return v;
}

void TCheckOutFm::preview()
{
    // The receipt shows the screen as it stands, before settling; nothing is written.
    guard(m_ctx.prompt, this, [this] {
        // The lines are read from the database again each time the receipt is previewed.
        const DataSet lines = DataSet::fromQuery(m_ctx.db, Checkout::orderedLinesQuery(m_tag), u"手牌消费"_s);
        Receipt::preview(this, lines, receiptValues(), m_ctx.prompt);
    });
}

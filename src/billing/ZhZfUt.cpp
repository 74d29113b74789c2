/*
 * Runs the split-payment dialog, in which a bill's amount due is paid by several methods. The
 * constructor builds the widgets and loads the payment methods, the company names for bills on
 * account and, when a member is given, the card limit. Each later action works on m_payments:
 * addPayment appends an entry only after Payments::checkAdd accepts it, removePayment drops the
 * selected row, and each change ends in refresh, which recomputes the tally and rebuilds the
 * labels and the table. finish accepts the dialog only when Payments::checkSettles passes, so a
 * caller reads payments() after an accepted exec.
 */
#include "ZhZfUt.h"

#include "billing/Accounts.h"

#include "widgets/Guard.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QCompleter>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Makes the label for one of the four sums: bold, at 1.4 times the inherited size (a 10 pt font
// becomes 14 pt), and at least 90 pixels wide.
QLabel *amountLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    label->setFont(f);
    label->setMinimumWidth(90);
    return label;
}

} // namespace

TZhZfFm::TZhZfFm(const ScreenContext &ctx, Money due, const std::optional<Checkout::Member> &member,
                 QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_due(due), m_member(member)
{
    setObjectName(u"TZhZfFm"_s);
    setWindowTitle(u"组合支付"_s);
    resize(560, 420);

    auto *sums = new QGroupBox(this);
    auto *sumLayout = new QGridLayout(sums);
    m_dueLabel = amountLabel(u"lblDue"_s, sums);
    m_paidLabel = amountLabel(u"lblPaid"_s, sums);
    m_remainingLabel = amountLabel(u"lblRemaining"_s, sums);
    m_changeLabel = amountLabel(u"lblChange"_s, sums);
    const struct
    {
        QString caption;
        QLabel *value;
    } shown[] = {{u"应收:"_s, m_dueLabel},
                 {u"已付:"_s, m_paidLabel},
                 {u"还需支付:"_s, m_remainingLabel},
                 {u"找零:"_s, m_changeLabel}};
    // Lays out two caption/value pairs per grid row: at 0 fills row 0, columns 0 and 1; at 1 fills
    // row 0, columns 2 and 3; at 2 and 3 fill the same columns in row 1.
    int at = 0;
    for (const auto &s : shown) {
        sumLayout->addWidget(new QLabel(s.caption, sums), at / 2, (at % 2) * 2);
        sumLayout->addWidget(s.value, at / 2, (at % 2) * 2 + 1);
        ++at;
    }

    auto *entry = new QGroupBox(this);
    auto *entryLayout = new QGridLayout(entry);
    m_methodBox = new QComboBox(entry);
    m_methodBox->setObjectName(u"MethodBox"_s);
    m_methodBox->setAccessibleName(u"支付方式"_s);
    m_amountEdit = new QLineEdit(entry);
    m_amountEdit->setObjectName(u"EditAmount"_s);
    m_amountEdit->setAccessibleName(u"金额"_s);
    m_referenceEdit = new QLineEdit(entry);
    m_referenceEdit->setObjectName(u"EditReference"_s);
    m_referenceEdit->setAccessibleName(u"参考号"_s);
    m_referenceEdit->setPlaceholderText(u"交易号/券号"_s);
    auto *add = new QPushButton(u"添加"_s, entry);
    add->setObjectName(u"ButtonAdd"_s);
    // No button in the dialog is auto-default, so Enter in either line edit only adds the payment
    // and never presses 确定结帐.
    add->setAutoDefault(false);
    entryLayout->addWidget(new QLabel(u"支付方式:"_s, entry), 0, 0);
    entryLayout->addWidget(m_methodBox, 0, 1);
    entryLayout->addWidget(new QLabel(u"金额:"_s, entry), 0, 2);
    entryLayout->addWidget(m_amountEdit, 0, 3);
    entryLayout->addWidget(new QLabel(u"参考号:"_s, entry), 1, 0);
    entryLayout->addWidget(m_referenceEdit, 1, 1, 1, 3);
    // The add button spans both entry rows in column 4.
    entryLayout->addWidget(add, 0, 4, 2, 1);

    // Display only: the rows are rebuilt from m_payments by refresh, so row r is always
    // m_payments[r], which removePayment relies on.
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(u"PaymentList"_s);
    m_table->setAccessibleName(u"已付款项"_s);
    m_table->setHorizontalHeaderLabels({u"支付方式"_s, u"金额"_s, u"参考号"_s});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *remove = new QPushButton(u"删除"_s, this);
    remove->setObjectName(u"ButtonRemove"_s);
    remove->setAutoDefault(false);
    auto *ok = new QPushButton(u"确定结帐"_s, this);
    ok->setObjectName(u"ButtonOk"_s);
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"ButtonCancel"_s);
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sums);
    layout->addWidget(entry);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    // If loading throws, m_methods stays empty and the combo box gets no items; currentIndex is
    // then -1, which methodChosen and addPayment both check for. m_cardLimit is read only when a
    // member is given and stays empty otherwise.
    guard(m_ctx.prompt, this, [this] {
        m_methods = Payments::methods(m_ctx.db);
        // A bill on account names its company in the reference box, picked from the units.
        auto *units = new QCompleter(Accounts::unitNames(m_ctx.db), m_referenceEdit);
        units->setCaseSensitivity(Qt::CaseInsensitive);
        units->setFilterMode(Qt::MatchContains);
        m_unitCompleter = units;
        if (m_member)
            m_cardLimit = Checkout::cardLimit(m_ctx.db, m_member->id);
    });
    // Items go in the order of m_methods, so a combo index is also an index into m_methods.
    for (const Payments::Method &m : std::as_const(m_methods))
        m_methodBox->addItem(m.name);

    connect(add, &QPushButton::clicked, this, &TZhZfFm::addPayment);
    connect(m_amountEdit, &QLineEdit::returnPressed, this, &TZhZfFm::addPayment);
    connect(m_referenceEdit, &QLineEdit::returnPressed, this, &TZhZfFm::addPayment);
    connect(remove, &QPushButton::clicked, this, &TZhZfFm::removePayment);
    connect(ok, &QPushButton::clicked, this, &TZhZfFm::finish);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the combo box is filled, so adding items does not call methodChosen; it is
    // called by hand below.
    connect(m_methodBox, &QComboBox::currentIndexChanged, this, &TZhZfFm::methodChosen);

    // refresh puts the remaining amount in the amount box, and methodChosen then focuses and
    // selects it, so the cashier can accept it with Enter or type over it.
    refresh();
    methodChosen();
}

// Adjusts the reference box to the chosen method: enabled only when the method takes a reference,
// and for a bill on account given the company placeholder and the unit completer, which is
// detached again for any other method.
void TZhZfFm::methodChosen()
{
    const int i = m_methodBox->currentIndex();
    const bool reference = i >= 0 && Payments::takesReference(m_methods.at(i).kind);
    const bool onAccount = i >= 0 && m_methods.at(i).kind == Payments::Kind::OnAccount;
    m_referenceEdit->setEnabled(reference);
    m_referenceEdit->setPlaceholderText(onAccount ? u"挂账单位"_s : u"交易号/券号"_s);
    m_referenceEdit->setCompleter(onAccount ? m_unitCompleter : nullptr);
    if (!reference)
        m_referenceEdit->clear();
    m_amountEdit->setFocus();
    m_amountEdit->selectAll();
}

// The amount is parsed from the trimmed text; text that does not parse shows a warning and adds
// nothing. The reference is stored only for methods that take one, so leftover text is ignored.
// When guard answers false, the payment is not appended and the typed amount stays selected for
// correction.
void TZhZfFm::addPayment()
{
    const int i = m_methodBox->currentIndex();
    if (i < 0)
        return;
    const Payments::Method &method = m_methods.at(i);
    const std::optional<Money> amount = Money::parse(m_amountEdit->text().trimmed());
    if (!amount) {
        m_ctx.prompt.message(this, u"金额必须是数字!"_s, Prompt::Icon::Warning);
        m_amountEdit->setFocus();
        m_amountEdit->selectAll();
        return;
    }
    const Payments::Payment payment{method.name, method.kind, *amount,
                                    Payments::takesReference(method.kind) ? m_referenceEdit->text().trimmed()
                                                                          : QString()};
    const bool added = guard(m_ctx.prompt, this, [&] {
        Payments::checkAdd(m_due, m_payments, payment, m_member.has_value(), m_cardLimit);
    });
    if (!added) {
        m_amountEdit->setFocus();
        m_amountEdit->selectAll();
        return;
    }
    m_payments.append(payment);
    // After a successful add, refresh replaces the amount box with the new remaining amount, ready
    // for the next payment.
    m_referenceEdit->clear();
    refresh();
    m_amountEdit->setFocus();
    m_amountEdit->selectAll();
}

// currentRow is -1 when no row is selected; the upper bound keeps a stale table row from indexing
// past m_payments.
void TZhZfFm::removePayment()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_payments.size()) {
        m_ctx.prompt.message(this, u"请先选中要删除的款项!"_s, Prompt::Icon::Warning);
        return;
    }
    m_payments.removeAt(row);
    refresh();
}

// The dialog closes only when guard answers true for the settlement check; otherwise it stays open
// with the payments unchanged.
void TZhZfFm::finish()
{
    if (guard(m_ctx.prompt, this, [this] { Payments::checkSettles(m_due, m_payments); }))
        accept();
}

// Also overwrites the amount box with the remaining amount, so after a removal it offers the
// larger amount left to pay.
void TZhZfFm::refresh()
{
    const Payments::Tally t = tally();
    m_dueLabel->setText(t.due.toString());
    m_paidLabel->setText(t.paid.toString());
    m_remainingLabel->setText(t.remaining.toString());
    m_changeLabel->setText(t.change.toString());
    m_amountEdit->setText(t.remaining.toString());
    // setRowCount drops the trailing rows after a removal before the loop rewrites each remaining
    // row from m_payments.
    m_table->setRowCount(int(m_payments.size()));
    for (int r = 0; r < m_payments.size(); ++r) {
        const Payments::Payment &p = m_payments.at(r);
        m_table->setItem(r, 0, new QTableWidgetItem(p.method));
        m_table->setItem(r, 1, new QTableWidgetItem(p.amount.toString()));
        m_table->setItem(r, 2, new QTableWidgetItem(p.reference));
    }
}

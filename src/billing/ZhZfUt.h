#pragma once
// "组合支付": the cashier adds payments (method, amount, and for external methods and vouchers
// the transaction or voucher number) until nothing remains; 应收, 已付, 还需支付 and 找零 follow
// every change. "确定" hands the payments to the checkout screen, which settles with them.

#include "billing/Checkout.h"
#include "billing/Payments.h"
#include "widgets/ScreenContext.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TZhZfFm : public QDialog
{
    Q_OBJECT

public:
    // due: what the checkout screen shows to receive; member: the member identified there.
    TZhZfFm(const ScreenContext &ctx, Money due, const std::optional<Checkout::Member> &member,
            QWidget *parent = nullptr);

    const QList<Payments::Payment> &payments() const { return m_payments; }
    Payments::Tally tally() const { return Payments::tally(m_due, m_payments); }

private:
    void addPayment();
    void removePayment();
    void methodChosen();
    void finish();
    void refresh();

    ScreenContext m_ctx;
    Money m_due;
    std::optional<Checkout::Member> m_member;
    std::optional<Money> m_cardLimit;
    QList<Payments::Method> m_methods;
    QList<Payments::Payment> m_payments;

    QLabel *m_dueLabel = nullptr;
    QLabel *m_paidLabel = nullptr;
    QLabel *m_remainingLabel = nullptr;
    QLabel *m_changeLabel = nullptr;
    QComboBox *m_methodBox = nullptr;
    QLineEdit *m_amountEdit = nullptr;
    QLineEdit *m_referenceEdit = nullptr;
    QCompleter *m_unitCompleter = nullptr; // the units, while 挂账 is the method
    QTableWidget *m_table = nullptr;
};

#pragma once
// The checkout screen: gathers the lines of a tag (of its whole group for a master tag),
// identifies a member, applies discount rates, and settles the bill in cash, from the member's
// card, by another of the venue's methods or by several (组合支付), or waives it; previews the
// receipt.

#include "billing/Checkout.h"
#include "report/Receipt.h"
#include "widgets/ScreenContext.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

class QRadioButton;

namespace Ui {
class TCheckOutFm;
}

class TCheckOutFm : public QDialog
{
    Q_OBJECT

public:
    TCheckOutFm(const ScreenContext &ctx, const QString &tag, QWidget *parent = nullptr);
    ~TCheckOutFm() override;

    // The member the next settlement credits, if a lookup succeeded.
    const std::optional<Checkout::Member> &member() const { return m_member; }
    // What the receipt shows, taken from the screen as it stands.
    ReceiptValues receiptValues() const;
    // The bill number the last settlement was written with.
    qint64 settledNumber() const { return m_settledNumber; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void resetMember();
    void lookUpMember();
    void applyRate();
    void readCard();
    // payments: from the 组合支付 window; none for the single road the radio buttons choose.
    void settle(bool free, const QList<Payments::Payment> &payments = {});
    void splitPayment();
    // 应收(扣除押金) and 应退押金 for the received amount as typed; nothing for an amount that is none.
    std::optional<Payments::DepositUse> depositUse() const;
    void showDepositUse();
    void addMethodButtons();
    void preview();

    std::unique_ptr<Ui::TCheckOutFm> m_ui;
    void forgetMember();

    ScreenContext m_ctx;
    QString m_tag;
    Checkout::Bill m_bill;
    std::optional<Checkout::Member> m_member;
    qint64 m_settledNumber = 0;
    // The venue's other enabled methods, one click each beside 现金支付 and 卡内扣除.
    QList<std::pair<QRadioButton *, Payments::Method>> m_otherMethods;
};

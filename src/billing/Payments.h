#pragma once
// How a guest pays: the venue's payment methods (支付方式) and the rules of a bill paid in one or
// several payments (组合支付): what remains, the change, which payment may be added, whether a list
// of payments settles the bill, and the readable summary 结帐管理.结帐方式 keeps.

#include "db/Database.h"
#include "db/Money.h"
#include "db/Records.h"
#include "db/Refusal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Payments {

// What paying by a method does: cash may be handed back as change, a member card is charged,
// an external payment (bank card, WeChat, Alipay) and a voucher carry a reference, a bill on
// account is owed by a company.
enum class Kind
{
    Cash,
    Card,
    External,
    Voucher,
    OnAccount
};
// The word 支付方式.类别 holds: 现金, 会员卡, 外部, 券, 挂账.
QString kindText(Kind kind);
std::optional<Kind> kindOf(const QString &text);
// External payments and vouchers are traced by a transaction or voucher number; a bill on
// account names its unit (挂账单位) there.
bool takesReference(Kind kind);

struct Method
{
    qint64 id = 0;
    QString name;
    Kind kind = Kind::Cash;
    bool enabled = true;
};

// The methods in the venue's order; only the enabled ones unless all are asked for. A row whose
// 类别 is no known word is left out. Throws DbError.
QList<Method> methods(const Database &db, bool enabledOnly = true);
// The first method of the kind in the venue's order, enabled or not; a method of that kind's
// delivered name when the venue has none.
Method methodOfKind(const Database &db, Kind kind);

struct Payment
{
    QString method; // the method's name
    Kind kind = Kind::Cash;
    Money amount; // as handed over: cash may be above what remained
    QString reference;
};

// Where a list of payments stands against what is due.
struct Tally
{
    Money due;
    Money paid;      // every payment, as handed over
    Money remaining; // still to pay; nought once paid
    Money change;    // cash handed back; nought unless cash went beyond what remained
};
Tally tally(Money due, const QList<Payment> &payments);

// May the payment be added to those already made? Refused: nothing or less, nothing left to pay,
// a method other than cash above what remains, a card payment without a member or above cardLimit (the
// balance and the type's credit), a bill on account without its unit (whose limit the checkout checks).
// Refusals name 金额, or 参考号 for the unit.
void checkAdd(Money due, const QList<Payment> &made, const Payment &next, bool memberKnown,
              std::optional<Money> cardLimit = std::nullopt);

// Does the list settle the bill? Every payment above nought; what is not cash never above what is
// due; together at least what is due (the rest is change, handed back from the cash).
void checkSettles(Money due, const QList<Payment> &payments);

// Of the payments, what the card is charged.
Money cardAmount(const QList<Payment> &payments);

// 结帐管理.结帐方式: "现金支付" for cash alone, "卡内扣除" for the card alone, the method's name for
// another method alone, "组合支付" for several methods.
QString summary(const QList<Payment> &payments);

// The payment rows of a bill as written: the amounts the bill received by each method, the cash
// row less the change, which it keeps beside.
struct Row
{
    QString method;
    Kind kind = Kind::Cash;
    Money amount;
    Money change;
    QString reference;
};
QList<Row> rows(Money due, const QList<Payment> &payments);

// What the upgrade writes into 结帐支付 for the bills settled before payments were recorded: the
// one payment each was, by the venue's cash method or, for "卡内扣除", its member-card method,
// of the whole received amount. Bills that have payment rows are left alone. Other tables: none.
QStringList backfillStatements(const Dialect &dialect, const QString &table);

// A move of a deposit (押金记录.类别): 收取, 抵扣, 退还.
enum class DepositMove
{
    Taken,
    Applied,
    Returned
};
QString depositMoveText(DepositMove move);
struct DepositEntry
{
    QString tag;
    QString billNumber; // the settled bill's; empty when opening or cancelling
    QString method;
    DepositMove move = DepositMove::Taken;
    Money amount;
    QDateTime when;
    QString operatorName;
};
// Writes the row of 押金记录; nothing for an amount of nought. Inside the caller's transaction.
void recordDeposit(const Database &db, const DepositEntry &entry);

// What a deposit does to a bill: it pays the received amount as far as it goes; what it holds
// beyond that is handed back.
struct DepositUse
{
    Money applied;  // paid towards the bill
    Money refunded; // handed back
    Money due;      // still to pay by the guest after the deposit
};
DepositUse useDeposit(Money received, Money deposit);

// The deposit the tag's open bill holds, when the tag is its own master (a group's other tags
// repeat the master's deposit, which only the master's row holds); nought, and no method, else.
struct HeldDeposit
{
    Money amount;
    QString method;
};
HeldDeposit heldDeposit(const Database &db, const QString &tag);

class MethodInUse : public Refusal
{
public:
    explicit MethodInUse(const QString &name);
};

// The list screen's rules (支付方式设置): rename, enable, disable and order; a method that has been
// used is disabled, never deleted.
class MethodTable
{
public:
    static const QString Table; // 支付方式

    explicit MethodTable(const Database &db);
    static Statement listQuery(); // in the venue's order
    // A new method, last in the order and enabled unless the values say otherwise. Refused:
    // no name, a name in use, a kind that is not one of the five words.
    qint64 add(const ColumnValues &values) const;
    void change(qint64 rowNumber, const ColumnValues &values) const;
    // Refused (MethodInUse) for a method some payment row names.
    void remove(qint64 rowNumber) const;
    // Moves the method one place up (-1) or down (+1) in the order; the order is renumbered 1, 2, …
    void move(qint64 rowNumber, int by) const;

private:
    Database m_db;
};

} // namespace Payments

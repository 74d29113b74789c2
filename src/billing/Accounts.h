#pragma once
// Company accounts (挂账): a company's guests sign for their bills, and the company pays later.
// Each unit (挂账单位) has a credit limit and what it owes; every bill put on its account and
// every repayment is a row of its ledger (挂账记录). A bill goes on account only within the limit:
// two counters putting bills on one account at once never take it beyond, as the unit's row stays
// locked until the checkout's transaction ends.

#include "db/Database.h"
#include "db/Money.h"
#include "db/Period.h"
#include "db/Records.h"
#include "db/Refusal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Accounts {

inline const QString Units = QStringLiteral("挂账单位");
inline const QString Ledger = QStringLiteral("挂账记录");
// 挂账记录.类别
inline const QString Charged = QStringLiteral("挂账");
inline const QString Repaid = QStringLiteral("还款");

// The units' names, for the pickers.
QStringList unitNames(const Database &db);

// Puts the amount on the unit's account for the bill. Refused: no unit named, an unknown unit,
// or what it would then owe above its limit (挂账额度; a unit without a limit takes nothing on
// account). Inside the checkout's transaction.
void charge(const Database &db, const QString &unit, Money amount, const QString &billNumber,
            const QDateTime &when, const QString &operatorName);

// A repayment received by a method (现金, 微信, …), in a transaction of its own. Refused: nought or
// less, more than the unit owes, a unit no longer there.
void repay(const Database &db, const QString &unit, Money amount, const QString &method, const QDateTime &when,
           const QString &operatorName);

// The unit's ledger over the period: its bills and repayments in time order.
Statement statement(const QString &unit, const Period &period);
// What the ledger says for the period, and what the unit owes now.
struct Totals
{
    Money charged;
    Money repaid;
    Money owedNow;
};
Totals totals(const Database &db, const QString &unit, const Period &period);
// "挂账合计 …  还款合计 …  当前欠款 …", as the statement and its window show it.
QString totalsText(const Totals &totals);

// The list screen's rules (挂账单位管理). What a unit owes changes only by bills and repayments.
class UnitTable
{
public:
    explicit UnitTable(const Database &db);
    static Statement listQuery();
    // Refused: no name, a name in use, a negative limit.
    qint64 add(const ColumnValues &values) const;
    void change(qint64 rowNumber, const ColumnValues &values) const;
    // Refused while the unit owes anything or its ledger has rows: the ledger names it.
    void remove(qint64 rowNumber) const;

private:
    Database m_db;
};

} // namespace Accounts

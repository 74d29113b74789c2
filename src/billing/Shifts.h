#pragma once
// A counter's shifts (班次): opened at login with the float in the drawer (备用金), closed at
// hand-over (交班) with the cash counted. Every record of money written meanwhile at the counter
// (a settled bill, its payments, a deposit, a recharge, a repayment) carries the shift, so the
// shift's sheet adds up its own records, whatever the other counters do at the same time.
//
// The drawer the sheet expects holds the float, plus the cash taken (payments in cash, deposits
// taken in cash, recharges, repayments in cash), less the cash handed back (deposits returned in
// cash). A deposit that pays a bill was cash in the drawer when it was taken: the payment it makes
// is not counted again.

#include "db/Database.h"
#include "db/Money.h"
#include "db/Refusal.h"
#include "db/SqlValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Shifts {

inline const QString Open = QStringLiteral("当班");
inline const QString Closed = QStringLiteral("已交班");

struct Shift
{
    qint64 id = 0;
    QString counter;
    QString openedBy;
    QDateTime opened;
    Money openingFloat;
};

// The open shift of this counter, if there is one.
std::optional<Shift> current(const Database &db);
// The open shift's row number as a value for a record's 班次 column; null without one.
SqlValue stamp(const Database &db);

// The float typed is no amount or below nought.
QString badFloatMessage();
// Opens a shift at this counter with the float typed and logs it (开班). When one is open here
// already (the last operator did not hand over), it is taken over as it stands. Throws Refusal
// (a bad float) or DbError.
Shift open(const Database &db, const QString &operatorName, const QString &floatText, const QDateTime &now);

struct MethodTotal
{
    QString method;
    qint64 count = 0;
    Money amount;
};

// What the shift did, as the hand-over window and the printed sheet show it.
struct Sheet
{
    Shift shift;
    QDateTime until;
    qint64 bills = 0; // settled, not free
    Money consumption;
    Money received;
    Money discounts() const { return consumption - received; }
    qint64 freeBills = 0;
    Money freeAmount;
    qint64 cancelledBills = 0;
    Money cancelledAmount;
    qint64 deletedLines = 0;
    Money deletedAmount;
    QList<MethodTotal> payments; // per payment method, a deposit that paid a bill included
    qint64 recharges = 0;
    Money rechargeAmount;
    QList<MethodTotal> repayments; // company accounts repaid, per method
    Money depositsTaken;
    Money depositsReturned;
    Money depositsApplied;
    Money depositsHeld;      // by every open bill now, at every counter
    QStringList openTags;    // tags still open, carried over to the next shift
    Money cashIn;            // cash taken during the shift
    Money cashOut;           // cash handed back
    Money expectedCash() const { return shift.openingFloat + cashIn - cashOut; }
};
// The sheet of the open shift of this counter up to now. Throws Refusal when no shift is open
// here, or DbError.
Sheet sheet(const Database &db, const QDateTime &now);

// The sheet as lines of text "名称: 数值" for the hand-over window and the print.
QStringList sheetLines(const Sheet &sheet, std::optional<Money> counted);

// Closes the shift of the sheet with the cash counted (实点现金): stores the expected cash and the
// difference, and logs it (交班). Throws Refusal (the count is no amount, or the shift is no longer
// open: handed over meanwhile) or DbError, having written nothing.
Money close(const Database &db, const Sheet &sheet, const QString &countedText, const QString &operatorName,
            const QDateTime &now);

} // namespace Shifts

#pragma once
// The rules of moving guests and lines between tags and bills, without cancelling anything:
// 换牌 (a bill and its lines to a free tag), 并单 (one bill joins another as if they had been
// opened as one group) and 拆单 (lines, or part of a line's quantity, to another bill, or to a tag
// of the group that leaves it to pay on its own). Each is one transaction that locks the open
// bills it touches, as checkout does: a settlement at another counter waits for it, or has
// already settled and the move is refused. Each move is written to the operation log with it.

#include "db/Database.h"
#include "db/Money.h"
#include "db/Refusal.h"
#include "db/Statement.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace TagMoves {

// The tag has no open bill (settled or cancelled at another counter, or never opened).
QString noOpenBillMessage(const QString &tag);
// The tag's bill joined another or lost a tag since the window read it.
QString billChangedMessage(const QString &tag);
QString sameBillMessage(const QString &tag, const QString &other);
// Both bills hold a deposit, paid in different ways: one bill cannot hand back both.
QString depositMethodsDifferMessage(const QString &method, const QString &other);
// Only a tag that belongs to another tag's bill can leave it to pay on its own.
QString cannotLeaveMessage(const QString &tag);
QString nothingChosenMessage();
QString badSplitQuantityMessage(const QString &item, qint64 quantity);

// 换牌: the open bill of `from` and all its lines now stand on the free tag `to` (any room type);
// arrival, deposit, customer and room type stay; `from` is free. A master tag takes its group
// with it: every bill and line of the group names `to` as master. Throws Refusal (the target is
// not free: OpenBill::TagTaken; the bill is gone or changed) or DbError, having written nothing.
void changeTag(const Database &db, const QString &from, const QString &to, const QString &operatorName,
               const QDateTime &now);

// 并单: the bill the tag belongs to (its whole group) joins the bill `into` belongs to: every
// open bill and line of the first names the second's master, and settling that master settles
// all. The deposits add up on the new master. Throws Refusal or DbError, having written nothing.
void merge(const Database &db, const QString &tag, const QString &into, const QString &operatorName,
           const QDateTime &now);

// One line of a bill as the split window shows it and what is to move of it.
struct Part
{
    qint64 lineId = 0;
    qint64 shownQuantity = 0; // the line's quantity when the window read it
    qint64 quantity = 0;      // how much of it moves: the whole, or 1 to one less than it
};

// 拆单: the parts of lines of the tag's bill move to the open bill of `target`; or, when `target`
// is the tag itself, the tag leaves its group and becomes a bill of its own with the parts (its
// lines not chosen stay with the group, on the master tag; the deposit stays with the master).
// A part of a line's quantity becomes a line of its own: the line's 合计 and commission divide
// exactly, the two parts summing to the whole. Throws Refusal or DbError, having written nothing.
void split(const Database &db, const QString &tag, const QList<Part> &parts, const QString &target,
           const QString &operatorName, const QDateTime &now);

// What the windows list, selects without an order. `typed` narrows to the tags whose number
// begins with it (as typed: % and _ are characters).
Statement freeTagsQuery(const QString &typed);
// The open bills' tags outside the bill the tag belongs to (its master read now).
Statement otherBillsQuery(const Database &db, const QString &tag, const QString &typed);
// Every tag with an open bill other than the tag, for the lines to move to.
QStringList splitTargets(const Database &db, const QString &tag);
// Whether the tag belongs to another tag's bill (and so may leave it).
bool canLeave(const Database &db, const QString &tag);

struct BillLine
{
    qint64 id = 0;
    QString tag;
    QString item;
    Money price;
    double rate = 1;
    qint64 quantity = 0;
    Money total;
    QString waiter;
    QDateTime time;
};
// The lines of the bill the tag belongs to, every tag of its group, in the order entered.
QList<BillLine> billLines(const Database &db, const QString &tag);

// The part of a line's 合计 and commission that goes with `quantity` of its `whole`: the total as
// the line prices it (unit price × quantity, then the rate), the commission in proportion, in
// whole fen, rounded down. What stays is the line's figure less these.
struct Share
{
    Money total;
    Money commission;
};
Share shareOf(Money price, double rate, qint64 whole, qint64 quantity, Money commission);

} // namespace TagMoves

#pragma once
// Charging by the clock: a billing scheme (计费方案) and the one pure function that prices a stay
// under it. The function reads no clock and no database: the board, checkout and the scheme
// screen's 试算 box give it the start and the end, and it gives the pieces and the total.
//
// A timed stay is charged the first period (起步时长, 起步价格) as soon as it begins, then every unit
// (计费单位 minutes) after it at the unit price; a unit begun counts once 进位分钟 of it have passed
// (1: every unit begun counts; the unit's length: only whole units). A time slot (星期, 开始–结束)
// replaces the unit price for the units that begin inside it. The time charge stops at the cap
// (封顶金额, 0: none). The overnight fee (过夜费) is charged once for every time the stay passes
// the overnight hour (过夜时间), on top of the capped time charge.

#include "db/Money.h"
#include "db/Refusal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace TimePricing {

inline const QString PerVisit = QStringLiteral("按次");
inline const QString ByTime = QStringLiteral("按时");

struct Slot
{
    QString weekdays; // the days it applies on, "1".."7" from Monday; empty: every day
    QTime from;       // a slot whose end is not after its start runs past midnight
    QTime to;
    Money unitPrice;
    QString name; // shown in the breakdown, e.g. "夜间"

    // Whether a unit beginning at that moment falls in the slot.
    bool contains(const QDateTime &moment) const;
};

struct Scheme
{
    QString name;
    QString kind = PerVisit;
    int firstMinutes = 60;
    Money firstPrice;
    int unitMinutes = 60;
    Money unitPrice;
    int roundUpMinutes = 1;
    Money cap; // 0: none
    std::optional<QTime> overnightAt;
    Money overnightFee;
    QList<Slot> timeSlots;

    bool timed() const { return kind == ByTime; }
};

struct Piece
{
    QString text; // "起步 1小时", "2单位×30", "过夜费 1次"
    Money amount;
};

struct Charge
{
    qint64 minutes = 0;
    QList<Piece> pieces;
    Money total;
    // "2小时15分: 起步 1小时 98 + 2单位×30 = 158".
    QString breakdown() const;
};

// A span of minutes as a cashier reads it: "2小时15分", "45分", "3小时".
QString durationText(qint64 minutes);

// The stay from start to end under the scheme (seconds of the last minute are not counted); a
// scheme that is not by time charges nothing. Throws Refusal when the end is before the start,
// or the scheme's units are not at least one minute long.
Charge price(const Scheme &scheme, const QDateTime &start, const QDateTime &end);

} // namespace TimePricing

/*
 * Turns a billing scheme and a start and end time into an itemised charge. price charges the first
 * period, then counts units after it with a round-up threshold, prices each unit by the first time
 * slot that contains its start, groups consecutive units of the same price and slot into one
 * piece, applies the cap, and adds the overnight fee on top. durationText and breakdown format the
 * result for the cashier.
 */
#include "TimePricing.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TimePricing {

bool Slot::contains(const QDateTime &moment) const
{
    const QTime t = moment.time();
    const auto onDay = [this](const QDate &day) {
        return weekdays.isEmpty() || weekdays.contains(QString::number(day.dayOfWeek()));
    };
    // A same-day slot is half-open: from 18:00 to 23:00 holds 22:59 but not 23:00.
    if (from < to)
        return t >= from && t < to && onDay(moment.date());
    if (from == to)
        return onDay(moment.date()); // the whole day
    // Past midnight: the evening belongs to its own day, the small hours to the day before.
    if (t >= from)
        return onDay(moment.date());
    // Example: a slot from 22:00 to 02:00 on "5" holds Saturday 01:00, because the day before is a
    // Friday.
    return t < to && onDay(moment.date().addDays(-1));
}

QString durationText(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    // Example: 135 gives 2小时15分, 45 gives 45分 and 180 gives 3小时.
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return u"%1分"_s.arg(rest);
    return rest == 0 ? u"%1小时"_s.arg(hours) : u"%1小时%2分"_s.arg(hours).arg(rest);
}

QString Charge::breakdown() const
{
    QStringList parts;
    for (const Piece &p : pieces)
        parts << (p.text.contains(u'×') ? p.text : p.text + u' ' + p.amount.toString());
    return u"%1: %2 = %3"_s.arg(durationText(minutes), parts.join(u" + "_s), total.toString());
}

Charge price(const Scheme &s, const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        throw Refusal(u"结束时间不能早于开始时间!"_s);
    Charge c;
    // Leftover seconds are dropped: 59 seconds count as 0 minutes.
    c.minutes = start.secsTo(end) / 60;
    if (!s.timed())
        return c;
    if (s.unitMinutes < 1 || s.firstMinutes < 0)
        throw Refusal(u"计费方案 %1 的计费单位必须至少1分钟!"_s.arg(s.name));

    // The first period is charged as soon as the stay begins.
    Money timeCharge = s.firstPrice;
    // The first price is always added to the time charge; the piece is only left out of the
    // breakdown when both its length and its price are zero.
    if (s.firstMinutes > 0 || s.firstPrice > Money())
        c.pieces.append({u"起步 "_s + durationText(s.firstMinutes), s.firstPrice});

    // Then every unit after it, each at the price of the slot it begins in.
    const qint64 rest = std::max<qint64>(0, c.minutes - s.firstMinutes);
    // The clamp relies on the check above that units are at least one minute. Example: unit 60,
    // round-up 15, first 60, stay 140 minutes: rest 80 makes 1 whole unit, and 20 ≥ 15 adds a
    // second.
    const int roundUp = std::clamp(s.roundUpMinutes, 1, s.unitMinutes);
    const qint64 units = rest / s.unitMinutes + (rest % s.unitMinutes >= roundUp ? 1 : 0);
    const QDateTime firstUnit = start.addSecs(qint64(s.firstMinutes) * 60);
    struct Run
    {
        Money price;
        QString slot;
        qint64 count = 0;
    };
    QList<Run> runs;
    for (qint64 u = 0; u < units; ++u) {
        Money unitPrice = s.unitPrice;
        QString slotName;
        if (!s.timeSlots.isEmpty()) {
            // Slots are tried in list order, so where slots overlap the first one listed sets the
            // price.
            const QDateTime begins = firstUnit.addSecs(u * s.unitMinutes * 60);
            for (const Slot &slot : s.timeSlots) {
                if (slot.contains(begins)) {
                    unitPrice = slot.unitPrice;
                    slotName = slot.name;
                    break;
                }
            }
        }
        // Only adjacent units merge, so the same price before and after a slot shows as two runs.
        if (runs.isEmpty() || runs.last().price != unitPrice || runs.last().slot != slotName)
            runs.append({unitPrice, slotName, 0});
        ++runs.last().count;
    }
    for (const Run &r : runs) {
        const Money amount = r.price * r.count;
        timeCharge += amount;
        c.pieces.append({u"%1单位×%2%3"_s.arg(r.count).arg(r.price.toString(), r.slot.isEmpty() ? QString() : u'(' + r.slot + u')'),
                         amount});
    }
    if (s.cap > Money() && timeCharge > s.cap) {
        // Example: a time charge of 180 under a cap of 150 adds a 封顶 piece of −30.
        c.pieces.append({u"封顶"_s, s.cap - timeCharge});
        timeCharge = s.cap;
    }
    c.total = timeCharge;

    // The overnight fee, once for every overnight hour the stay passes.
    if (s.overnightAt && s.overnightFee > Money()) {
        qint64 nights = 0;
        for (QDate day = start.date(); day <= end.date(); day = day.addDays(1)) {
            QDateTime at = start;
            at.setDate(day);
            at.setTime(*s.overnightAt);
            // The hour is counted on each calendar day it falls strictly after the start and no
            // later than the end. Example: at 02:00, a stay from 23:00 to 03:00 the next day
            // counts 1; a stay starting exactly at 02:00 does not count that day.
            if (at > start && at <= end)
                ++nights;
        }
        if (nights > 0) {
            const Money fee = s.overnightFee * nights;
            c.pieces.append({u"过夜费 %1次"_s.arg(nights), fee});
            c.total += fee;
        }
    }
    return c;
}

} // namespace TimePricing

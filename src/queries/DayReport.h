#pragma once
// The day's report 营业日报: what the venue took, from whom and for what over one day or a
// period of days, each figure read from the rows checkout, recharging and the operation log
// wrote. Widget-free: the screen TYyRbFm only shows what compute() returns.

#include "db/Database.h"
#include "db/Money.h"
#include "db/Period.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

class DayReport
{
public:
    // One row of a breakdown: a payment method, an item type, an item or a waiter.
    struct Line
    {
        QString name;
        qint64 quantity = 0; // items: 数量; types: the quantity of their items; others 0
        Money amount;
    };

    struct DayTakings
    {
        QDate day;
        Money amount;
    };

    struct Figures
    {
        Period period = Period::day(QDate(2000, 1, 1));
        // The settled bills (状态 已结) by the time each was settled.
        Money turnover;
        qint64 bills = 0;
        // 人数: the wrist tags the settled bills were settled with, one guest a tag.
        qint64 guests = 0;
        Money averagePerBill; // turnover / bills, to the cent; zero without a bill
        QList<Line> byMethod; // what the payment rows received, per method
        QList<Line> byType;   // the settled details per catalogue type, "其他" last
        qint64 freeBills = 0;
        Money freeConsumption; // 消费金额 of the free bills: what the venue gave away
        qint64 cancelledBills = 0;
        qint64 recharges = 0;
        Money recharged; // 充值金额, without the bonus
        QList<Line> topItems; // the ten items that brought in most
        Money commissions;      // every waiter's
        QList<Line> topWaiters; // the ten who earned most
        std::array<Money, 24> byHour{}; // turnover by the hour of checkout, over every day of the period
        QList<DayTakings> byDay;        // turnover of every day of the period, days without business too
    };

    // The type of an item no longer in the catalogue (or without one).
    static const QString OtherType; // 其他
    static constexpr int TopCount = 10;

    explicit DayReport(const Database &db);

    // Throws DbError.
    Figures compute(const Period &period) const;

    // 结帐时间, 实收金额 of the settled bills of the period.
    static Statement settledBills(const Period &period);
    // count(*) as 单数, sum(消费金额) as 消费金额 of the free bills of the period.
    static Statement freeBills(const Period &period);
    // count(*) of the distinct tag of every settled bill of the period, as 人数.
    static Statement guests(const Period &period);
    // count(*) of the 撤单 rows of the operation log in the period.
    static Statement cancelledBills(const Period &period);
    // count(*) as 笔数, sum(充值金额) as 充值金额 of the recharges of the period.
    static Statement recharges(const Period &period);

private:
    Database m_db;
};

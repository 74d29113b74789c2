#pragma once
// The reports' figures kept as each bill is settled, rather than regrouped from every detail of
// every year whenever a report opens:
// - over all time: per item name what was sold (项目汇总, the settled details only, as
//   营业项目统计 counts them) and per waiter number what was earned (提成汇总);
// - per calendar month: the same by month (项目月汇总 by the month each line was consumed in,
//   提成月汇总 by the month of checkout) and the takings of the settled bills (营业月汇总), so
//   that a long period adds its whole months and reads rows only for the days at its ends.
// Checkout adds to them in its own transaction; clearing the history clears them; the upgrade
// that brings a table builds it from the history a database already holds.

#include "db/Database.h"
#include "db/Period.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Summaries {

inline const QString Items = QStringLiteral("项目汇总");
inline const QString Commissions = QStringLiteral("提成汇总");
inline const QString MonthlyItems = QStringLiteral("项目月汇总");
inline const QString MonthlyCommissions = QStringLiteral("提成月汇总");
inline const QString MonthlyTurnover = QStringLiteral("营业月汇总");

// The monthly tables, in the order the upgrade makes them.
QStringList monthly();

// What a settled bill sold under one item name on the day the line was consumed.
struct Sold
{
    QString item;
    QDate day; // invalid: a line without a time, counted in all time and in no period
    qint64 quantity = 0;
    Money amount;
};

// Adds a settled bill's lines, each name (and month) once. Runs inside the checkout's transaction.
void addSold(const Database &db, const QList<Sold> &lines);
// Adds a commission row's amount to its waiter's totals. Runs inside the checkout's transaction.
void addCommission(const Database &db, const QString &waiterNumber, const QDate &day, Money amount);
// Adds a settled bill's received amount to the month's takings. Runs inside the checkout's transaction.
void addTakings(const Database &db, const QDate &day, Money received);

// The statements that make the summary table again from the rows it sums.
QStringList rebuildStatements(const Dialect &dialect, const QString &table);
// Every summary made again from the history, in one transaction.
void rebuild(const Database &db);

// A period cut where a report reads it from: the days before its first whole calendar month,
// the whole months (as the span from the first month's first day to the last one's last), and
// the days after them. A period within one month, or without a whole month, is all days.
struct Split
{
    std::optional<Period> headDays;
    std::optional<Period> months;
    std::optional<Period> tailDays;
};
Split split(const Period &period);

// Appends the rows of the period as "<select> union all <select> ...": days(st, p) appends the
// select of the rows themselves for the days p, months(st, p) the select of the monthly summary
// for the months p spans (bounds on its 月份).
using PartSelect = std::function<void(Statement &, const Period &)>;
Statement &appendRowsOf(Statement &st, const Period &period, const PartSelect &days, const PartSelect &months);

// Whether the period holds every settled detail: then the all-time figures are its figures.
bool holdsEverySettledDetail(const Database &db, const Period &period);

} // namespace Summaries

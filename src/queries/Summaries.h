#pragma once
// The all-time figures of the reports, kept as each bill is settled rather than regrouped from
// every detail of every year whenever a report opens: per item name what was sold (项目汇总,
// the settled details only, as 营业项目统计 counts them) and per waiter number what was earned
// (提成汇总). Checkout adds to them in its own transaction; clearing the history clears them; the
// upgrade that brings them builds them from the history a database already holds.

#include "db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Summaries {

inline const QString Items = QStringLiteral("项目汇总");
inline const QString Commissions = QStringLiteral("提成汇总");

// What a settled bill sold under one item name.
struct Sold
{
    QString item;
    qint64 quantity = 0;
    Money amount;
};

// Adds a settled bill's lines, each name once. Runs inside the checkout's transaction.
void addSold(const Database &db, const QList<Sold> &lines);
// Adds a commission row's amount to its waiter's total. Runs inside the checkout's transaction.
void addCommission(const Database &db, const QString &waiterNumber, Money amount);

// The statements that make the summary table again from the rows it sums.
QStringList rebuildStatements(const Dialect &dialect, const QString &table);
// Both tables made again from the history, in one transaction.
void rebuild(const Database &db);

} // namespace Summaries

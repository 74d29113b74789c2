#pragma once
// The table 流水 that the pager's and the grid's tests run over, made in the database under test,
// and its rows: amounts that grow with the row number, groups and names full of ties, names
// missing in runs longer than a block.

#include "db/Database.h"
#include "db/Transaction.h"

#include <QString>
#include <QStringList>

namespace PagerTable {

using namespace Qt::StringLiterals;

inline const QString Table = u"流水"_s;

inline void createTable(const Database &db)
{
    if (db.kind() == DbKind::Sqlite)
        db.executeScript(u"create table 流水 (id integer primary key, 名称 text, 金额 integer, 数量 integer, "
                         u"时间 text, 日期 text, 已结 integer, 折扣 real, 分组 text)"_s);
    else
        db.executeScript(u"create table 流水 (id integer primary key, 名称 text, 金额 numeric(19,4), "
                         u"数量 integer, 时间 timestamp, 日期 date, 已结 boolean, 折扣 double precision, "
                         u"分组 text)"_s);
}

inline void addRow(const Database &db, qint64 id, Money amount, const QString &group = u"甲"_s)
{
    db.execute(Statement::insert(Table, {{u"id"_s, SqlValue::integer(id)},
                                         {u"名称"_s, SqlValue::text(u"客%1"_s.arg(id))},
                                         {u"金额"_s, SqlValue::money(amount)},
                                         {u"数量"_s, SqlValue::integer(id % 3)},
                                         {u"分组"_s, SqlValue::text(group)}}));
}

// id runs 1..count; the amount grows with it, the group repeats every three rows.
inline void addRows(const Database &db, int count)
{
    Transaction transaction(db);
    const QStringList groups{u"甲"_s, u"乙"_s, u"丙"_s};
    for (int id = 1; id <= count; ++id)
        addRow(db, id, Money::fromUnits(id), groups.at(id % 3));
    transaction.commit();
}

inline QString nameOf(int id)
{
    return u"n%1"_s.arg(id / 3, 4, 10, QChar(u'0'));
}

// Names repeat ("n0000" for ids 1 and 2, then three rows a name) and every seventh row has none,
// so that the order by name has ties, and a run of NULLs longer than a block.
inline void addNamedRows(const Database &db, int count)
{
    Transaction transaction(db);
    for (int id = 1; id <= count; ++id) {
        db.execute(Statement::insert(
            Table, {{u"id"_s, SqlValue::integer(id)},
                    {u"名称"_s, id % 7 == 0 ? SqlValue::null() : SqlValue::text(nameOf(id))},
                    {u"金额"_s, SqlValue::money(Money::fromUnits(id))}}));
    }
    transaction.commit();
}

// Ten rows of 0.1, four in the group 甲 and six in 乙, and one of 5 in 丙: sums of amounts that
// binary fractions would get wrong, over a query that leaves 丙 out.
inline void addTenths(const Database &db)
{
    for (int id = 1; id <= 10; ++id)
        addRow(db, id, Money::fromRaw(1000), id <= 4 ? u"甲"_s : u"乙"_s);
    addRow(db, 11, Money::fromUnits(5), u"丙"_s);
}

inline Statement withoutGroupC()
{
    return Statement(u"select * from 流水 where 分组 <> "_s).text(u"丙"_s);
}

// The row numbers ("id") of a whole result, in its order, as the database gives it at once.
inline QList<qint64> idsOf(const Database &db, const Statement &query)
{
    Cursor c = db.query(query);
    QList<qint64> ids;
    while (c.next())
        ids.append(c.integer(u"id"_s));
    return ids;
}

} // namespace PagerTable

#pragma once
// The columns of a grid: what each shows, how wide it starts and what its footer sums, with the
// kind of value it holds taken from the schema.

#include "db/Schema.h"

#include <QList>
#include <QString>

struct GridColumn
{
    QString field;  // a column of the query's result, spelt exactly as the result names it
    QString title;  // header text; the field when empty
    int width = 80; // pixels at first; a wider header or value widens it
    ColumnKind kind = ColumnKind::Text;
    bool summed = false; // the footer shows its sum (Integer, Money and Factor columns only)
    bool visible = true; // a hidden column is still read, so value() gives it (row ids, say)
    int sumDecimals = -1; // the sum with that many decimals; -1: as the column shows its values
    QString sumPrefix = {}; // written before the sum
};

// The columns of a grid over one table, declared by name and width; each column's kind is the
// one the schema gives it, so a screen never restates what the table already says.
//   GridColumns(u"手牌消费"_s).rowNumber().add(u"单据号"_s, 150).summed(u"合计"_s, 40)
class GridColumns
{
public:
    explicit GridColumns(QString table);

    // The table's row number, read but not shown (for finding the row again).
    GridColumns &rowNumber();
    GridColumns &add(const QString &field, int width, const QString &title = {});
    // A column of the table read but not shown (to seek on, say).
    GridColumns &hidden(const QString &field);
    // A column whose sum the footer shows.
    GridColumns &summed(const QString &field, int width, const QString &title = {});
    // How the footer shows the sum of the column added last: with that many decimals, after the
    // prefix ("Sum is " gives "Sum is 1234.50").
    GridColumns &sumShown(int decimals, const QString &prefix = {});
    // A column of the result that is not one of the table's (an alias, a sum), of the kind given.
    GridColumns &computed(const QString &field, ColumnKind kind, int width, const QString &title = {},
                          bool summed = false);

    const QString &table() const { return m_table; }
    const QList<GridColumn> &columns() const { return m_columns; }
    operator QList<GridColumn>() const { return m_columns; }

private:
    QString m_table;
    QList<GridColumn> m_columns;
};

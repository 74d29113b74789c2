/*
 * Builds a grid's column list through chained calls. Each call appends one GridColumn and returns
 * the builder. A field's kind comes from the schema entry for the builder's table. hidden, summed
 * and sumShown change the column just appended, so the order of calls matters.
 */
#include "GridColumns.h"

GridColumns::GridColumns(QString table) : m_table(std::move(table)) {}

GridColumns &GridColumns::rowNumber()
{
    const QString column = Schema::rowNumberColumn(m_table);
    // An empty name means the table has no row number. Only a warning follows and nothing is
    // appended, so a sumShown right after it would change the column before.
    if (column.isEmpty())
        qWarning("GridColumns: %s has no row number", qUtf8Printable(m_table));
    else
        m_columns.append(GridColumn{column, {}, 0, ColumnKind::RowNumber, false, false});
    return *this;
}

GridColumns &GridColumns::add(const QString &field, int width, const QString &title)
{
    const ColumnDef *c = Schema::column(m_table, field);
    if (!c)
        qWarning("GridColumns: %s is not a column of %s", qUtf8Printable(field), qUtf8Printable(m_table));
    // A field the schema lacks is still appended, under its own spelling and as Text, so the grid
    // keeps its layout.
    m_columns.append(GridColumn{c ? c->name : field, title, width, c ? c->kind : ColumnKind::Text});
    return *this;
}

GridColumns &GridColumns::hidden(const QString &field)
{
    add(field, 0);
    m_columns.back().visible = false;
    return *this;
}

GridColumns &GridColumns::summed(const QString &field, int width, const QString &title)
{
    add(field, width, title);
    m_columns.back().summed = true;
    return *this;
}

GridColumns &GridColumns::sumShown(int decimals, const QString &prefix)
{
    if (!m_columns.isEmpty()) {
        m_columns.last().sumDecimals = decimals;
        m_columns.last().sumPrefix = prefix;
    }
    return *this;
}

GridColumns &GridColumns::computed(const QString &field, ColumnKind kind, int width, const QString &title,
                                   bool summed)
{
    m_columns.append(GridColumn{field, title, width, kind, summed});
    return *this;
}

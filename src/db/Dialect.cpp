/*
 * Writes the SQL that differs between SQLite, PostgreSQL and SQL Server, each method branching on
 * the kind it was made with. Statements that carry values are built through Statement, where
 * value() adds each value and sql() adds text; the definitions used to make or upgrade a database
 * are plain text, with their constants written inline by literal(). insertOrAdd() hands
 * Statement::shaped() a key made only of the kind, the table and the column names, together with
 * the values and a builder for the text.
 */
#include "Dialect.h"

#include "DateTimeText.h"

using namespace Qt::StringLiterals;

QString Dialect::lockedTable(const QString &table) const
{
    const QString name = quoteIdentifier(table);
    // The hint follows the table's name inside the "from", so the caller writes lockedTable()
    // where the table is named and forUpdate() at the end.
    return m_kind == DbKind::SqlServer ? name + u" with (updlock, rowlock)"_s : name;
}

QString Dialect::forUpdate() const
{
    return m_kind == DbKind::PostgreSql ? u" for update"_s : QString();
}

QString Dialect::page(qint64 offset, int count) const
{
    // For offset 40 and count 20, SQL Server gets " offset 40 rows fetch next 20 rows only" and
    // the others " limit 20 offset 40"; the SQL Server form needs the "order by" it follows.
    if (m_kind == DbKind::SqlServer)
        return u" offset %1 rows fetch next %2 rows only"_s.arg(offset).arg(count);
    return u" limit %1 offset %2"_s.arg(count).arg(offset);
}

bool Dialect::nullsSortFirst(Qt::SortOrder order) const
{
    // Worked through: SQLite ascending gives true == true, so NULLs first; PostgreSQL ascending
    // gives true == false, so NULLs last.
    const bool nullsLowest = m_kind != DbKind::PostgreSql;
    return (order == Qt::AscendingOrder) == nullsLowest;
}

Statement Dialect::insertReturningRowNumber(const QString &table, const QList<std::pair<QString, SqlValue>> &values,
                                            const QString &rowNumberColumn) const
{
    // SQLite gets the plain insert, with no result column; PostgreSQL's "returning" names the
    // column after the values.
    if (m_kind != DbKind::SqlServer) {
        Statement st = Statement::insert(table, values);
        if (m_kind == DbKind::PostgreSql)
            st.sql(u" returning "_s + quoteIdentifier(rowNumberColumn));
        return st;
    }
    // SQL Server names the returned column between the column list and the values.
    QStringList names;
    for (const auto &[name, v] : values)
        names.append(quoteIdentifier(name));
    // Gives "insert into t (a, b) output inserted.n values (", each value then added through
    // value(), separated by commas.
    Statement st(u"insert into "_s + quoteIdentifier(table) + u" ("_s + names.join(u", "_s) + u") output inserted."_s +
                 quoteIdentifier(rowNumberColumn) + u" values ("_s);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            st.sql(u", "_s);
        st.value(values.at(i).second);
    }
    return st.sql(u")"_s);
}

bool Dialect::returnsRowNumber() const
{
    return m_kind != DbKind::Sqlite;
}

Statement Dialect::insertOrAdd(const QString &table, const QList<std::pair<QString, SqlValue>> &keys,
                               const QList<std::pair<QString, SqlValue>> &amounts) const
{
    // The text depends on the names alone: built once, then reused with the values.
    static const QString what[] = {u"insertOrAdd on SQLite"_s, u"insertOrAdd on PostgreSQL"_s,
                                   u"insertOrAdd on SQL Server"_s};
    // Added between keys and amounts so that keys (a, b) with amount c get a different key from
    // key a with amounts (b, c), whose names are otherwise the same.
    static const QString amountsFollow; // empty, as no column is named: where the keys end
    Statement::ShapeKey shape;
    // The texts are picked by the kind's integer value, so their order in `what` has to follow
    // DbKind's values.
    shape.add(what[int(m_kind)]).add(table);
    // The values go in keys first, then amounts, the same order in which buildInsertOrAdd binds
    // keys + amounts; the two orders have to agree.
    QList<SqlValue> holes;
    holes.reserve(keys.size() + amounts.size());
    for (const auto &[column, v] : keys) {
        shape.add(column);
        holes.append(v);
    }
    shape.add(amountsFollow);
    for (const auto &[column, v] : amounts) {
        shape.add(column);
        holes.append(v);
    }
    return Statement::shaped(shape, holes, [&] { return buildInsertOrAdd(table, keys, amounts); });
}

Statement Dialect::buildInsertOrAdd(const QString &table, const QList<std::pair<QString, SqlValue>> &keys,
                                    const QList<std::pair<QString, SqlValue>> &amounts) const
{
    const QString name = quoteIdentifier(table);
    QStringList keyNames, added;
    for (const auto &[column, v] : keys)
        keyNames << quoteIdentifier(column);
    if (m_kind != DbKind::SqlServer) {
        for (const auto &[column, v] : amounts) {
            const QString c = quoteIdentifier(column);
            // For a column qty of table stock this reads "qty = coalesce(stock.qty, 0) +
            // excluded.qty": the table's name stands for the stored row, "excluded" for the row
            // that would have been inserted.
            added << c + u" = coalesce("_s + name + u'.' + c + u", 0) + excluded."_s + c;
        }
        Statement st = Statement::insert(table, keys + amounts);
        // The conflict target names the key columns, so the table needs a unique index over
        // exactly those columns.
        return st.sql(u" on conflict ("_s + keyNames.join(u", "_s) + u") do update set "_s + added.join(u", "_s));
    }
    // SQL Server merges; holdlock keeps a second counter from inserting the same key meanwhile.
    Statement st(u"merge "_s + name + u" with (holdlock) as t using (select "_s);
    QStringList all, matches, sourced;
    bool first = true;
    // The source is a one-row select whose values take the column names, read below as s.<column>.
    for (const auto &[column, v] : keys + amounts) {
        if (!first)
            st.sql(u", "_s);
        first = false;
        st.value(v).sql(u" as "_s + quoteIdentifier(column));
        all << quoteIdentifier(column);
        sourced << u"s."_s + quoteIdentifier(column);
    }
    for (const QString &k : keyNames)
        matches << u"t."_s + k + u" = s."_s + k;
    for (const auto &[column, v] : amounts) {
        const QString c = quoteIdentifier(column);
        added << c + u" = coalesce(t."_s + c + u", 0) + s."_s + c;
    }
    // The update adds s's amounts to t's, with NULL counted as 0; SQL Server requires a MERGE to
    // end with a semicolon.
    return st.sql(u") as s on "_s + matches.join(u" and "_s) + u" when matched then update set "_s +
                  added.join(u", "_s) + u" when not matched then insert ("_s + all.join(u", "_s) + u") values ("_s +
                  sourced.join(u", "_s) + u");"_s);
}

QString Dialect::monthOf(const QString &column) const
{
    switch (m_kind) {
    case DbKind::Sqlite:
        // dates and date-times are text that begins "yyyy-MM"
        return u"substr("_s + column + u", 1, 7) || '-01'"_s;
    case DbKind::PostgreSql:
        return u"cast(date_trunc('month', "_s + column + u") as date)"_s;
    case DbKind::SqlServer:
        return u"datefromparts(year("_s + column + u"), month("_s + column + u"), 1)"_s;
    }
    // Reached only for a kind outside the three, when the column is returned unchanged.
    return column;
}

QString Dialect::upgradeLock() const
{
    switch (m_kind) {
    case DbKind::Sqlite:
        // Empty means the caller has no lock statement to run.
        return {};
    case DbKind::PostgreSql:
        return u"SELECT pg_advisory_xact_lock(7312650402)"_s; // the program's own key
    case DbKind::SqlServer:
        // Owned by the transaction, the lock is released when it commits or rolls back.
        return u"EXEC sp_getapplock @Resource = N'vesk-upgrade', @LockMode = N'Exclusive', @LockOwner = N'Transaction'"_s;
    }
    return {};
}

QString Dialect::columnType(ColumnKind kind) const
{
    struct Types
    {
        const char16_t *sqlite, *postgresql, *sqlserver;
    };
    // Each case below lists its types in the order SQLite, PostgreSQL, SQL Server.
    auto pick = [this](const Types &t) {
        switch (m_kind) {
        case DbKind::Sqlite:
            return QString::fromUtf16(t.sqlite);
        case DbKind::PostgreSql:
            return QString::fromUtf16(t.postgresql);
        case DbKind::SqlServer:
            return QString::fromUtf16(t.sqlserver);
        }
        return QString();
    };
    switch (kind) {
    case ColumnKind::Text:
        return pick({u"TEXT", u"text", u"nvarchar(255)"});
    case ColumnKind::Integer:
        return pick({u"INTEGER", u"integer", u"int"});
    case ColumnKind::Money:
        return pick({u"INTEGER", u"numeric(19,4)", u"money"});
    case ColumnKind::Factor:
        return pick({u"REAL", u"double precision", u"float"});
    case ColumnKind::DateTime:
        return pick({u"TEXT", u"timestamp(0)", u"datetime"});
    case ColumnKind::Date:
        return pick({u"TEXT", u"date", u"date"});
    case ColumnKind::Boolean:
        return pick({u"INTEGER", u"boolean", u"bit"});
    case ColumnKind::RowNumber:
        // The row number brings its own primary key and automatic numbering for each kind.
        return pick({u"INTEGER PRIMARY KEY AUTOINCREMENT", u"serial PRIMARY KEY", u"int IDENTITY(1,1) PRIMARY KEY"});
    }
    return {};
}

QString Dialect::literal(const SqlValue &value) const
{
    auto quoted = [this](QString text) -> QString {
        // A single quote inside the text is doubled; SQL Server's N prefix makes the constant
        // Unicode, to match its nvarchar columns.
        text.replace(u'\'', u"''"_s);
        return (m_kind == DbKind::SqlServer ? u"N'"_s : u"'"_s) + text + u'\'';
    };
    switch (value.kind()) {
    case SqlValue::Kind::Null:
        return u"NULL"_s;
    case SqlValue::Kind::Text:
        return quoted(value.textValue());
    case SqlValue::Kind::Integer:
        return QString::number(value.integerValue());
    case SqlValue::Kind::Real:
        // Seventeen significant digits are enough for any double to read back as the same value.
        return QString::number(value.realValue(), 'g', 17);
    case SqlValue::Kind::Money:
        return m_kind == DbKind::Sqlite ? QString::number(value.moneyValue().raw())
                                        : value.moneyValue().toFixedString();
    case SqlValue::Kind::Boolean:
        // PostgreSQL's boolean takes true and false; SQLite's INTEGER and SQL Server's bit take 1
        // and 0.
        if (m_kind == DbKind::PostgreSql)
            return value.booleanValue() ? u"true"_s : u"false"_s;
        return value.booleanValue() ? u"1"_s : u"0"_s;
    case SqlValue::Kind::Date:
        return quoted(DateTimeText::date(value.dateValue()));
    case SqlValue::Kind::DateTime:
        return quoted(DateTimeText::dateTime(value.dateTimeValue()));
    }
    return {};
}

QString Dialect::columnDefinition(const ColumnDef &column) const
{
    QString sql = quoteIdentifier(column.name) + u' ';
    if (column.key && m_kind == DbKind::SqlServer)
        // Tag numbers compare case- and accent-sensitively, as on the other kinds; a unique
        // nvarchar must be short enough for SQL Server's index key.
        sql += u"nvarchar(50) COLLATE Chinese_PRC_BIN2"_s;
    else
        sql += columnType(column.kind);
    // A key gets NOT NULL UNIQUE even when it is a Boolean; any other Boolean gets NOT NULL alone.
    if (column.key)
        sql += u" NOT NULL UNIQUE"_s;
    else if (column.kind == ColumnKind::Boolean)
        sql += u" NOT NULL"_s;
    // A null default is never written, so such a column has no DEFAULT clause at all.
    if (!column.defaultValue.isNull())
        sql += u" DEFAULT "_s + literal(column.defaultValue);
    return sql;
}

QString Dialect::createTable(const TableDef &table) const
{
    QStringList columns;
    for (const ColumnDef &c : table.columns)
        columns << u"  "_s + columnDefinition(c);
    // Gives "CREATE TABLE t (\n  a ...,\n  b ...\n)", each column on its own indented line.
    return u"CREATE TABLE "_s + quoteIdentifier(table.name) + u" (\n"_s + columns.join(u",\n"_s) + u"\n)"_s;
}

QString Dialect::addColumn(const QString &table, const ColumnDef &column) const
{
    // SQL Server's "add" takes no "column".
    const QString add = m_kind == DbKind::SqlServer ? u" ADD "_s : u" ADD COLUMN "_s;
    return u"ALTER TABLE "_s + quoteIdentifier(table) + add + columnDefinition(column);
}

namespace {

// The part after the CREATE word, shared by createIndex() and createIndexIfMissing().
QString indexBody(const Dialect &d, const IndexDef &index)
{
    QStringList columns;
    for (const QString &c : index.columns)
        columns << quoteIdentifier(c);
    // SQLite ends every index with the row number already.
    if (index.endsWithRowNumber && d.kind() != DbKind::Sqlite)
        columns << quoteIdentifier(Schema::rowNumberColumn(index.table).toLower());
    // Gives e.g. "i ON t (a, b)", with each name passed through quoteIdentifier().
    return quoteIdentifier(index.name) + u" ON "_s + quoteIdentifier(index.table) + u" ("_s + columns.join(u", "_s) +
           u')';
}

QString createWord(const IndexDef &index)
{
    return index.unique ? u"CREATE UNIQUE INDEX "_s : u"CREATE INDEX "_s;
}

} // namespace

QString Dialect::createIndex(const IndexDef &index) const
{
    return createWord(index) + indexBody(*this, index);
}

QString Dialect::createIndexIfMissing(const IndexDef &index) const
{
    // SQLite and PostgreSQL accept IF NOT EXISTS after INDEX; SQL Server instead looks the index's
    // name up in sys.indexes for that table and creates it only when it is not found.
    if (m_kind != DbKind::SqlServer)
        return createWord(index) + u"IF NOT EXISTS "_s + indexBody(*this, index);
    return u"IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = "_s + literal(SqlValue::text(index.name)) +
           u" AND object_id = OBJECT_ID("_s + literal(SqlValue::text(index.table)) + u")) "_s + createIndex(index);
}

QString Dialect::dropIndexIfExists(const QString &table, const QString &index) const
{
    // SQL Server names an index within its table.
    if (m_kind == DbKind::SqlServer)
        return u"DROP INDEX IF EXISTS "_s + quoteIdentifier(index) + u" ON "_s + quoteIdentifier(table);
    return u"DROP INDEX IF EXISTS "_s + quoteIdentifier(index);
}

QString SqlTextQuote(std::optional<DatabasePlace> place)
{
    if (!place)
        return {};
    // A server gives ' and the local file gives "; an absent place gives empty text.
    return *place == DatabasePlace::Server ? u"'"_s : u"\""_s;
}

QString SqlDateQuote(std::optional<DatabasePlace> place)
{
    if (!place)
        return {};
    return *place == DatabasePlace::Server ? u"'"_s : u"#"_s;
}

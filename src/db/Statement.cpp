/*
 * Builds SQL as a list of parts, each either literal text or a hole whose index points into the
 * value list. insert and update hash the action, table and column names into a ShapeKey, and
 * shaped() looks that key up in a per-thread cache through knownShape. On a miss it builds the
 * statement and stores its parts and prepared text through keepShape; on a hit it copies those
 * parts and puts the new values in through withValues. Every append clears the cached prepared
 * text.
 */
#include "Statement.h"

#include "Refusal.h"
#include "Schema.h"

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

Statement &Statement::sql(const QString &text)
{
    // Text added after preparedText() ran would otherwise be missing from the cached text.
    m_prepared = QString();
    // Consecutive literal texts merge into one part, while text after a hole starts a new part.
    if (!m_parts.isEmpty() && m_parts.back().hole < 0)
        m_parts.back().text += text;
    else
        m_parts.append(Part{text, -1});
    return *this;
}

Statement &Statement::value(const SqlValue &value)
{
    m_prepared = QString();
    // A hole's index is its value's position, so holes number 0, 1, 2 in the order values were
    // added.
    m_parts.append(Part{QString(), m_values.size()});
    m_values.append(value);
    return *this;
}

Statement &Statement::column(const QString &table, const QString &name)
{
    const QString trimmed = name.trimmed();
    // The schema's spelling goes into the text, not the typed one: " ID " trimmed and compared
    // without case finds "ID".
    const ColumnDef *col = Schema::column(table, trimmed);
    if (!col)
        throw UnknownColumnError(table, trimmed);
    return sql(quoteIdentifier(col->name));
}

Statement &Statement::append(const Statement &other)
{
    // Holes are renumbered by re-adding each value here, so the other statement's hole 0 becomes
    // this statement's next index.
    for (const Part &p : other.m_parts) {
        if (p.hole < 0)
            sql(p.text);
        else
            value(other.m_values.at(p.hole));
    }
    return *this;
}

Statement Statement::insert(const QString &table, const QList<std::pair<QString, SqlValue>> &values)
{
    static const QString what = u"insert"_s;
    ShapeKey key;
    // Names go into the key but values do not, so two inserts naming the same columns share one
    // cached text. The key points at `what`, `table` and the names in `values`, which all outlive
    // the shaped() call.
    key.add(what).add(table);
    QList<SqlValue> holes;
    holes.reserve(values.size());
    for (const auto &[name, v] : values) {
        key.add(name);
        holes.append(v);
    }
    return shaped(key, holes, [&] {
        Statement st;
        QStringList names;
        for (const auto &[name, v] : values)
            names.append(quoteIdentifier(name));
        st.sql(u"insert into "_s + quoteIdentifier(table) + u" ("_s + names.join(u", "_s) + u") values ("_s);
        bool first = true;
        for (const auto &[name, v] : values) {
            if (!first)
                st.sql(u", "_s);
            first = false;
            st.value(v);
        }
        st.sql(u")"_s);
        return st;
    });
}

Statement Statement::update(const QString &table, const QList<std::pair<QString, SqlValue>> &values,
                            const QString &keyColumn, const SqlValue &key)
{
    static const QString what = u"update"_s;
    ShapeKey shape;
    shape.add(what).add(table).add(keyColumn);
    QList<SqlValue> holes;
    holes.reserve(values.size() + 1);
    for (const auto &[name, v] : values) {
        shape.add(name);
        holes.append(v);
    }
    // The key takes the last hole, after the set values, in the same order make() adds them.
    holes.append(key);
    return shaped(shape, holes, [&] {
        Statement st(u"update "_s + quoteIdentifier(table) + u" set "_s);
        bool first = true;
        for (const auto &[name, v] : values) {
            st.sql((first ? QString() : u", "_s) + quoteIdentifier(name) + u" = "_s);
            st.value(v);
            first = false;
        }
        st.sql(u" where "_s + quoteIdentifier(keyColumn) + u" = "_s);
        st.value(key);
        return st;
    });
}

Statement Statement::remove(const QString &table, const QString &keyColumn, const SqlValue &key)
{
    // Built afresh on every call, without the shape cache.
    Statement st(u"delete from "_s + quoteIdentifier(table) + u" where "_s + quoteIdentifier(keyColumn) + u" = "_s);
    st.value(key);
    return st;
}

namespace {

// Per thread: statements are built on the pool's threads too, and a cache each needs no lock.
// The keys are names the program writes; a screen that saves whichever columns changed makes a
// few more, so the cache starts again once it holds more than a program's worth.
constexpr size_t MostShapes = 512;
struct Shape
{
    QStringList names;
    Statement statement;
};
// A multimap, since different name lists can share a hash; sameAs picks the entry whose names
// match.
thread_local std::unordered_multimap<size_t, Shape> shapes;

} // namespace

bool Statement::ShapeKey::sameAs(const QStringList &names) const
{
    // Names are compared by position, so the same columns in another order are a different shape.
    if (names.size() != m_names.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i) != *m_names.at(i))
            return false;
    }
    return true;
}

QStringList Statement::ShapeKey::names() const
{
    QStringList names;
    names.reserve(m_names.size());
    for (const QString *name : m_names)
        names.append(*name);
    return names;
}

const Statement *Statement::knownShape(const ShapeKey &key)
{
    const auto [from, to] = shapes.equal_range(key.hash());
    for (auto it = from; it != to; ++it) {
        if (key.sameAs(it->second.names))
            return &it->second.statement;
    }
    return nullptr;
}

void Statement::keepShape(const ShapeKey &key, const Statement &made)
{
    // A full cache is dropped whole, not one entry at a time, and later calls rebuild what they
    // need.
    if (shapes.size() >= MostShapes)
        shapes.clear();
    Statement shape;
    // The made statement's values are not kept; each hit supplies its own through withValues.
    shape.m_parts = made.m_parts;
    shape.m_prepared = made.preparedText();
    shapes.emplace(key.hash(), Shape{key.names(), shape});
}

Statement Statement::withValues(const QList<SqlValue> &values) const
{
    // Holes index the values directly, so their count must match.
    Q_ASSERT(std::count_if(m_parts.begin(), m_parts.end(), [](const Part &p) { return p.hole >= 0; }) ==
             values.size());
    Statement st;
    st.m_parts = m_parts;
    st.m_values = values;
    st.m_prepared = m_prepared;
    return st;
}

QString Statement::preparedText() const
{
    if (!m_prepared.isNull())
        return m_prepared;
    QString out;
    for (const Part &p : m_parts)
        out += p.hole < 0 ? p.text : u"?"_s;
    return out;
}

QString Statement::display(const QString &textQuote, const QString &dateQuote) const
{
    QString out;
    for (const Part &p : m_parts)
        out += p.hole < 0 ? p.text : m_values.at(p.hole).display(textQuote, dateQuote);
    return out;
}

QString quoteIdentifier(const QString &name)
{
    // Quoted names keep their case, and PostgreSQL folds the unquoted ones the tables were
    // created with ("ID" is id there); so only a keyword or an unusual name is quoted.
    bool plain = !name.isEmpty() && !name.front().isDigit() && name.compare(u"add"_s, Qt::CaseInsensitive) != 0;
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    if (plain)
        return name;
    QString escaped = name;
    // An embedded double quote is doubled, so a"b becomes "a""b".
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

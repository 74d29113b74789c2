/*
 * Opens connections of three kinds through Qt's SQL drivers and runs statements over them, taking
 * each prepared statement from StatementCache and giving it back. prepare reopens a lost
 * connection, takes the cached statement and binds values, either through SQLite's own API when
 * the cache hands back a native statement or through QSqlQuery. query, execute and insert then run
 * it, and release or the Cursor's destructor returns it under its text and generation. Failures go
 * through fail, which closes a connection reported lost so the next prepare reopens it. Cursor
 * steps a native statement itself or walks a QSqlQuery, and the *From methods turn stored values
 * back into program forms per database kind.
 */
#include "Database.h"

#include "DateTimeText.h"
#include "NativeSqlite.h"
#include "Schema.h"
#include "StatementCache.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

using namespace Qt::StringLiterals;

namespace {

// The statement's text for DbError messages, from Statement::display with a single quote as both
// of its marks.
QString shownStatement(const Statement &st)
{
    return st.display(u"'"_s, u"'"_s);
}

// Text as typed or pasted may carry control characters; a NUL ends the text on PostgreSQL and
// none of them means anything in a name or a remark. Tabs and line ends stay.
QString printable(const QString &text)
{
    // Keeps printable characters plus tab, LF and CR: a 0x01 or a DEL (0x7f) is dropped, while 'a'
    // and a tab stay.
    const auto kept = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x20 && u != 0x7f) || u == u'\t' || u == u'\n' || u == u'\r';
    };
    // The check comes first, so the usual text goes back unchanged without being rebuilt character
    // by character.
    if (!text.isNull() && std::all_of(text.begin(), text.end(), kept))
        return text; // as it was (a null text still becomes an empty one)
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u != 0x7f) || u == u'\t' || u == u'\n' || u == u'\r')
            out.append(c);
    }
    return out;
}

[[noreturn]] void throwOpenFailure(const QString &connectionName, const QString &why)
{
    // The name is unregistered before throwing, so a failed open leaves no connection behind under
    // it; callers clear their own handle first.
    QSqlDatabase::removeDatabase(connectionName);
    throw DbError(u"数据库连接失败"_s, why);
}

// The embedded file keeps a write-ahead log: a commit appends to the log and syncs it once,
// instead of syncing a rollback journal and the database file, and readers never wait for a
// writer. synchronous=FULL syncs the log at every commit, so a settled bill survives a power cut
// (NORMAL would sync only at checkpoints and could lose the last bills of the day). The mode is
// kept in the file itself; synchronous holds for this connection.
void configureSqlite(const QSqlDatabase &db)
{
    // A file that is no database refuses this; the first statement then says what it is.
    QSqlQuery(u"pragma journal_mode=WAL"_s, db);
    // synchronous holds only for this connection, which is why reopenIfLost applies this again
    // after opening.
    QSqlQuery(u"pragma synchronous=FULL"_s, db);
}

} // namespace

Database Database::open(const QString &connectionString, const QString &baseDir,
                        const QString &connectionName, int timeoutSeconds)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    const std::optional<DbKind> kind = cs.kind();
    if (!kind)
        throw DbError(u"数据库连接失败"_s, u"连接字符串没有可用的数据库类型: "_s + connectionString);
    // An earlier connection under the same name is checkpointed and unregistered before
    // addDatabase reuses the name.
    if (QSqlDatabase::contains(connectionName))
        remove(connectionName);

    QSqlDatabase db;
    switch (*kind) {
    case DbKind::Sqlite: {
        const QString source = cs.value(u"Data Source"_s).trimmed();
        if (source.isEmpty())
            throw DbError(u"数据库连接失败"_s, u"连接字符串没有指定数据库文件"_s);
        // A relative source is taken under baseDir, so "data.mdb" with baseDir "/app" becomes
        // "/app/data.mdb"; an absolute source stays as given.
        const QString path = QDir(baseDir).absoluteFilePath(source);
        // Opening must never create an empty database in place of a missing one.
        if (!QFileInfo(path).isFile())
            throw DbError(u"数据库连接失败"_s, u"找不到数据库文件: "_s + QDir::toNativeSeparators(path));
        db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
        db.setDatabaseName(path);
        // Timeout 5 gives QSQLITE_BUSY_TIMEOUT=5000 milliseconds of waiting on a locked file; 0 or
        // a negative value gives 10000.
        db.setConnectOptions(
            u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(timeoutSeconds > 0 ? timeoutSeconds * 1000 : 10000));
        break;
    }
    case DbKind::PostgreSql: {
        db = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
        QString host = cs.value(u"Data Source"_s).trimmed();
        // "host:port" unless it is a socket folder
        const qsizetype colon = host.lastIndexOf(u':');
        // "db:5433" becomes host "db" and port 5433. A host starting with '/' stays whole, and
        // colon > 0 leaves a leading ':' unsplit.
        if (colon > 0 && !host.startsWith(u'/')) {
            db.setPort(host.mid(colon + 1).toInt());
            host.truncate(colon);
        }
        // An explicit Port key wins over a port written after the host.
        if (cs.contains(u"Port"_s))
            db.setPort(cs.value(u"Port"_s).toInt());
        db.setHostName(host);
        db.setDatabaseName(cs.value(u"Initial Catalog"_s));
        db.setUserName(cs.value(u"User ID"_s));
        db.setPassword(cs.value(u"Password"_s));
        if (timeoutSeconds > 0)
            db.setConnectOptions(u"connect_timeout=%1"_s.arg(timeoutSeconds));
        break;
    }
    case DbKind::SqlServer: {
        db = QSqlDatabase::addDatabase(u"QODBC"_s, connectionName);
        QString host = cs.value(u"Data Source"_s).trimmed();
        QString port = u"1433"_s;
        // "srv,1444" becomes host "srv" and port "1444"; without a comma the port stays 1433, and
        // a leading comma is not split.
        const qsizetype comma = host.lastIndexOf(u',');
        if (comma > 0) {
            port = host.mid(comma + 1).trimmed();
            host.truncate(comma);
        }
        // compose quotes any value that needs it, so a password holding ';' stays one value in the
        // ODBC string.
        const QString odbc = ConnectionString::compose({
            {u"DRIVER"_s, u"{FreeTDS}"_s},
            {u"SERVER"_s, host},
            {u"PORT"_s, port},
            {u"DATABASE"_s, cs.value(u"Initial Catalog"_s)},
            {u"UID"_s, cs.value(u"User ID"_s)},
            {u"PWD"_s, cs.value(u"Password"_s)},
            {u"TDS_Version"_s, u"7.4"_s},
            {u"ClientCharset"_s, u"UTF-8"_s},
        });
        db.setDatabaseName(odbc);
        if (timeoutSeconds > 0)
            db.setConnectOptions(
                u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1"_s.arg(timeoutSeconds));
        break;
    }
    }
    // Decimal columns come back as text, so money is never read through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString why = db.lastError().text();
        // The local handle is dropped before throwOpenFailure removes the connection, so no copy
        // of it is still held.
        db = QSqlDatabase();
        throwOpenFailure(connectionName, why);
    }
    if (*kind == DbKind::Sqlite)
        configureSqlite(db);
    return Database(db, *kind);
}

Database Database::openLike(const QString &existing, DbKind kind, const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        remove(connectionName);
    // The overload by name may be called from any thread.
    QSqlDatabase db = QSqlDatabase::cloneDatabase(existing, connectionName);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        throwOpenFailure(connectionName, why);
    }
    return Database(db, kind);
}

namespace {

void checkpointAndClose(QSqlDatabase db)
{
    // An unknown name gives an invalid handle, which is never open, so remove() on a name never
    // opened does nothing here.
    if (!db.isOpen())
        return;
    // Moves the write-ahead log into the file and empties it, so that the data is whole in
    // data.mdb alone (what a copy of the folder takes). SQLite also does this when its last
    // connection closes; asking for it here does it while other counters still have the file
    // open. A checkpoint that cannot finish now is done by a later one.
    StatementCache::forget(db.connectionName());
    if (db.driverName() == u"QSQLITE"_s)
        QSqlQuery(u"pragma wal_checkpoint(TRUNCATE)"_s, db);
    db.close();
}

} // namespace

void Database::remove(const QString &connectionName)
{
    // Checkpoint and close first, then forget cached statements and unregister, so nothing of the
    // name stays registered.
    checkpointAndClose(QSqlDatabase::database(connectionName, false));
    StatementCache::forget(connectionName);
    QSqlDatabase::removeDatabase(connectionName);
}

void Database::close() const
{
    // An invalid handle skips closing, but its cached statements are still forgotten.
    if (m_db.isValid())
        checkpointAndClose(m_db);
    StatementCache::forget(m_db.connectionName());
}

QString Database::filePath() const
{
    if (m_kind != DbKind::Sqlite || !m_db.isValid())
        return {};
    return QFileInfo(m_db.databaseName()).absoluteFilePath();
}

void Database::reopenIfLost() const
{
    // Only a valid connection that was closed (by fail, or by close()) is opened again; one never
    // set up stays untouched.
    if (!m_db.isValid() || m_db.isOpen())
        return;
    // Statements prepared on the closed connection belong to it, so the cache drops them before
    // the connection opens again.
    StatementCache::forget(m_db.connectionName());
    // m_db is const here; a copy of a QSqlDatabase works on the same connection.
    QSqlDatabase handle = m_db;
    if (!handle.open())
        throw DbError(u"无法连接数据库服务器,本次操作没有完成.请检查网络和服务器后重试."_s,
                      handle.lastError().text());
    if (m_kind == DbKind::Sqlite)
        configureSqlite(handle);
}

void Database::fail(const QString &generic, const QString &driverText, const QString &statement) const
{
    const DbError error = DbError::failure(generic, driverText, statement);
    // Only a lost connection is closed; for any other fault the connection stays open for the next
    // statement.
    if (error.fault() == DbFault::ConnectionLost) {
        StatementCache::forget(m_db.connectionName());
        QSqlDatabase handle = m_db;
        handle.close();
    }
    throw error;
}

Database::Prepared Database::prepare(const Statement &statement, const QVariantList &storedValues) const
{
    reopenIfLost();
    Prepared p;
    p.sql = statement.preparedText();
    StatementCache::Taken taken = StatementCache::take(m_db, p.sql);
    if (!taken.prepared)
        fail(u"数据库操作失败"_s, taken.error, shownStatement(statement));
    p.native = std::move(taken.native);
    p.query = std::move(taken.query);
    p.generation = taken.generation;
    // A native statement is bound through SQLite's API, and everything below serves Qt's query
    // only.
    if (p.native) {
        bindNative(p, statement, storedValues);
        return p;
    }
    const QList<SqlValue> &values = statement.values();
    // Qt's positions start at 0: with two statement values and one stored value, the holes are 0,
    // 1 and 2.
    for (qsizetype i = 0; i < values.size(); ++i)
        p.query->bindValue(int(i), bindValue(values.at(i)));
    for (qsizetype i = 0; i < storedValues.size(); ++i)
        p.query->bindValue(int(values.size() + i), storedValues.at(i));
    return p;
}

// The values in the forms bindValue() gives, bound as SQLite's own: no QVariant on the way.
void Database::bindNative(const Prepared &p, const Statement &statement, const QVariantList &storedValues) const
{
    sqlite3_stmt *const stmt = p.native->stmt;
    const QList<SqlValue> &values = statement.values();
    // The counts are checked before any binding: two statement values plus one stored value need
    // exactly three holes.
    if (NativeSqlite::parameterCount(stmt) != values.size() + storedValues.size())
        fail(u"数据库操作失败"_s, u"Parameter count mismatch"_s, shownStatement(statement));
    // SQLite numbers holes from 1, so the counter is raised before each bind.
    int hole = 0;
    for (const SqlValue &value : values) {
        ++hole;
        bool ok = false;
        switch (value.kind()) {
        case SqlValue::Kind::Null:
            ok = NativeSqlite::bindNull(stmt, hole);
            break;
        case SqlValue::Kind::Text:
            // Each text gets a new element of the native statement's held list rather than a
            // temporary.
            ok = NativeSqlite::bindText(stmt, hole, printable(value.textValue()), p.native->held.emplace_back());
            break;
        case SqlValue::Kind::Integer:
        case SqlValue::Kind::Money:   // SQLite keeps ten-thousandths in an INTEGER
        case SqlValue::Kind::Boolean: // 1 or 0
            ok = NativeSqlite::bindInteger(stmt, hole, value.integerValue());
            break;
        case SqlValue::Kind::Real:
            ok = NativeSqlite::bindReal(stmt, hole, value.realValue());
            break;
        case SqlValue::Kind::Date:
        case SqlValue::Kind::DateTime:
            // Dates go through bindValue, so they are stored as the same text the Qt path writes.
            ok = NativeSqlite::bindVariant(stmt, hole, bindValue(value));
            break;
        }
        if (!ok)
            fail(u"数据库操作失败"_s, NativeSqlite::errorText(stmt), shownStatement(statement));
    }
    for (const QVariant &stored : storedValues) {
        if (!NativeSqlite::bindVariant(stmt, ++hole, stored))
            fail(u"数据库操作失败"_s, NativeSqlite::errorText(stmt), shownStatement(statement));
    }
}

void Database::runNative(Prepared &p, const Statement &statement) const
{
    NativeSqlite::Step step;
    // Steps past any rows the statement yields until SQLite reports done or failed.
    do
        step = NativeSqlite::step(p.native->stmt);
    while (step == NativeSqlite::Step::Row);
    if (step == NativeSqlite::Step::Failed) {
        const QString why = NativeSqlite::errorText(p.native->stmt);
        // The statement goes back to the cache before fail throws.
        release(std::move(p));
        fail(u"数据库操作失败"_s, why, shownStatement(statement));
    }
}

void Database::release(Prepared &&prepared) const
{
    // A Prepared holding neither a native statement nor a query gives nothing back.
    if (prepared.native)
        StatementCache::give(m_db, prepared.sql, std::move(prepared.native), prepared.generation);
    else if (prepared.query)
        StatementCache::give(m_db, prepared.sql, std::move(*prepared.query), prepared.generation);
}

Cursor Database::query(const Statement &statement) const
{
    return query(statement, {});
}

Cursor Database::query(const Statement &statement, const QVariantList &storedValues) const
{
    Prepared p = prepare(statement, storedValues);
    if (p.native) {
        // The first row is read now, as Qt's driver does: a failure to start is this call's.
        const NativeSqlite::Step first = NativeSqlite::step(p.native->stmt);
        if (first == NativeSqlite::Step::Failed) {
            const QString why = NativeSqlite::errorText(p.native->stmt);
            release(std::move(p));
            fail(u"数据库操作失败"_s, why, shownStatement(statement));
        }
        return Cursor(*this, std::move(p), first == NativeSqlite::Step::Row);
    }
    if (!p.query->exec())
        fail(u"数据库操作失败"_s, p.query->lastError().text(), shownStatement(statement));
    // The text and generation go with the query, so the Cursor's destructor can return it to the
    // cache.
    return Cursor(*this, std::move(*p.query), std::move(p.sql), p.generation);
}

int Database::execute(const Statement &statement) const
{
    Prepared p = prepare(statement);
    if (p.native) {
        runNative(p, statement);
        // The change count is read while the statement is still held, before release() hands it
        // back.
        const int touched = NativeSqlite::changes(p.native->stmt);
        release(std::move(p));
        return touched;
    }
    if (!p.query->exec())
        fail(u"数据库操作失败"_s, p.query->lastError().text(), shownStatement(statement));
    const int touched = p.query->numRowsAffected();
    release(std::move(p));
    return touched;
}

void Database::executeScript(const QString &script) const
{
    QString current;
    // The script is cut at line ends: "create table a(x);", a "-- note" line and "create table b("
    // followed by "y);" run as two statements. Blank and "--" lines are skipped, and the final ';'
    // is cut off.
    const QStringList lines = script.split(u'\n');
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u"--"_s))
            continue;
        current += rawLine + u'\n';
        if (line.endsWith(u';')) {
            // Script statements run on plain QSqlQuery objects, outside the statement cache.
            QSqlQuery q(m_db);
            const QString sql = current.trimmed().chopped(1);
            if (!q.exec(sql))
                fail(u"数据库操作失败"_s, q.lastError().text(), sql);
            current.clear();
        }
    }
    // A last statement with no closing ';' still runs as it stands.
    if (!current.trimmed().isEmpty()) {
        QSqlQuery q(m_db);
        if (!q.exec(current))
            fail(u"数据库操作失败"_s, q.lastError().text(), current);
    }
}

QVariant Database::scalar(const Statement &statement) const
{
    Cursor c = query(statement);
    // With no row the result is an invalid QVariant; the cursor gives its statement back when it
    // goes out of scope either way.
    if (!c.next())
        return {};
    return c.raw(0);
}

qint64 Database::insert(const QString &table, const QList<std::pair<QString, SqlValue>> &values) const
{
    const QString rowNumber = Schema::rowNumberColumn(table);
    // A table the schema gives no row-number column is refused before any SQL runs.
    if (rowNumber.isEmpty())
        throw DbError(u"数据库操作失败"_s, u"表 "_s + table + u" 没有行号"_s);
    const Dialect d = dialect();
    const Statement st = d.insertReturningRowNumber(table, values, rowNumber);
    // When the dialect returns the row number, the insert itself yields it as a one-value result.
    if (d.returnsRowNumber())
        return scalar(st).toLongLong();
    // SQLite: the connection's own last row number, read from the statement that inserted.
    Prepared p = prepare(st);
    if (p.native) {
        runNative(p, st);
        // The id is read before release, from the statement that inserted.
        const qint64 id = NativeSqlite::lastInsertId(p.native->stmt);
        release(std::move(p));
        return id;
    }
    if (!p.query->exec())
        fail(u"数据库操作失败"_s, p.query->lastError().text(), shownStatement(st));
    const qint64 id = p.query->lastInsertId().toLongLong();
    release(std::move(p));
    return id;
}

QVariant Database::bindValue(const SqlValue &value) const
{
    switch (value.kind()) {
    case SqlValue::Kind::Null:
        return QVariant();
    case SqlValue::Kind::Text:
        return printable(value.textValue());
    case SqlValue::Kind::Integer:
        return value.integerValue();
    case SqlValue::Kind::Real:
        return value.realValue();
    case SqlValue::Kind::Money:
        // SQLite keeps ten-thousandths in an INTEGER; the servers take the decimal text.
        if (m_kind == DbKind::Sqlite)
            return value.moneyValue().raw();
        return value.moneyValue().toFixedString();
    case SqlValue::Kind::Boolean:
        // SQLite gets 1 or 0, and the servers get a bool.
        if (m_kind == DbKind::Sqlite)
            return value.booleanValue() ? 1 : 0;
        return value.booleanValue();
    case SqlValue::Kind::Date:
        // An invalid date or date-time is stored as NULL.
        return value.dateValue().isValid() ? QVariant(DateTimeText::date(value.dateValue())) : QVariant();
    case SqlValue::Kind::DateTime:
        return value.dateTimeValue().isValid() ? QVariant(DateTimeText::dateTime(value.dateTimeValue()))
                                               : QVariant();
    }
    return {};
}

Money Database::moneyFrom(const QVariant &stored) const
{
    if (!stored.isValid() || stored.isNull())
        return Money();
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // An integer is ten-thousandths on SQLite but whole units from a server, such as the sum
        // of an integer column.
        return m_kind == DbKind::Sqlite ? Money::fromRaw(stored.toLongLong())
                                        : Money::fromUnits(stored.toLongLong());
    case QMetaType::Double:
        if (m_kind == DbKind::Sqlite) // an average or a value written by hand
            return Money::fromRaw(qint64(std::llround(stored.toDouble())));
        // A server double is written with four decimals before parsing, so 2.5 is read as
        // "2.5000".
        return Money::parse(QString::number(stored.toDouble(), 'f', 4)).value_or(Money());
    default:
        // Text that does not parse gives a default Money.
        return Money::parse(stored.toString()).value_or(Money());
    }
}

QDateTime Database::dateTimeFrom(const QVariant &stored) const
{
    if (!stored.isValid() || stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime();
    // A plain date is read as the start of that day.
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate().startOfDay();
    return DateTimeText::parseDateTime(stored.toString());
}

QDate Database::dateFrom(const QVariant &stored) const
{
    if (!stored.isValid() || stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    return DateTimeText::parseDate(stored.toString());
}

bool Database::booleanFrom(const QVariant &stored) const
{
    if (!stored.isValid() || stored.isNull())
        return false;
    if (stored.typeId() == QMetaType::QString) {
        const QString t = stored.toString().trimmed().toLower();
        // Only "1", "true", "t" and "-1" count as true, in any case and with spaces trimmed, so
        // "yes" is false.
        return t == u"1"_s || t == u"true"_s || t == u"t"_s || t == u"-1"_s;
    }
    // A number is true when it is not zero.
    return stored.toLongLong() != 0;
}

QStringList Database::tableNames() const
{
    // Listing tables needs an open connection, as statements do.
    reopenIfLost();
    return m_db.tables(QSql::Tables);
}

Cursor::Cursor(const Database &db, QSqlQuery query, QString sql, quint64 generation)
    : m_db(db), m_query(std::move(query)), m_sql(std::move(sql)), m_generation(generation)
{
}

Cursor::Cursor(const Database &db, Database::Prepared &&prepared, bool firstRow)
    : m_db(db), m_native(std::move(prepared.native)), m_sql(std::move(prepared.sql)),
      m_generation(prepared.generation), m_position(firstRow ? Position::FirstRowAhead : Position::NoRowAhead)
{
}

Cursor::~Cursor()
{
    // A cursor over a query outside the cache has no text, and gives nothing back.
    if (m_sql.isEmpty())
        return;
    m_db.release(Database::Prepared{std::move(m_native), std::move(m_query), std::move(m_sql), m_generation});
}

bool Cursor::next()
{
    if (!m_native)
        return m_query->next();
    if (!m_native->stmt) // its connection closed meanwhile
        m_position = Position::AtEnd;
    // The first row was stepped in Database::query, so the first next() after it only moves to
    // OnRow.
    switch (m_position) {
    case Position::FirstRowAhead:
        m_position = Position::OnRow;
        return true;
    case Position::NoRowAhead:
    case Position::AtEnd:
        m_position = Position::AtEnd;
        return false;
    // Only a cursor already on a row steps SQLite again.
    case Position::OnRow:
        break;
    }
    switch (NativeSqlite::step(m_native->stmt)) {
    case NativeSqlite::Step::Row:
        return true;
    case NativeSqlite::Step::Done:
        m_position = Position::AtEnd;
        return false;
    case NativeSqlite::Step::Failed:
        break;
    }
    // The cursor is put at AtEnd before throwing, so a later next() returns false without
    // stepping.
    m_position = Position::AtEnd;
    m_db.fail(u"数据库操作失败"_s, NativeSqlite::errorText(m_native->stmt), m_sql);
}

bool Cursor::onNativeRow() const
{
    // Values are read only while the cursor stands on a row whose statement is still there.
    return m_position == Position::OnRow && m_native->stmt;
}

QSqlRecord Cursor::record() const
{
    if (!m_native)
        return m_query->record();
    QSqlRecord record;
    if (!m_native->stmt)
        return record;
    const QStringList names = NativeSqlite::columnNames(m_native->stmt);
    for (int i = 0; i < names.size(); ++i)
        record.append(QSqlField(names.at(i), QMetaType(), NativeSqlite::columnTable(m_native->stmt, i)));
    return record;
}

int Cursor::indexOf(const QString &column) const
{
    int i = -1;
    if (m_native) {
        // As QSqlRecord::indexOf finds a column: the first by name ignoring case, else by
        // "table.column". Where no two names differ only in case, the first of the very name is
        // that column, and found by comparing bytes.
        if (m_native->stmt) {
            // Names are cached for one preparation; when NativeSqlite::reprepared returns a new
            // value, they are read again.
            const int prepared = NativeSqlite::reprepared(m_native->stmt);
            const QStringList &names = m_native->names;
            if (m_native->namesOf != prepared) {
                m_native->names = NativeSqlite::columnNames(m_native->stmt);
                m_native->namesOf = prepared;
                m_native->namesAlike = false;
                // Columns "Id" and "ID" set namesAlike, and the exact byte comparison is then
                // skipped.
                for (int a = 0; a < names.size(); ++a) {
                    for (int b = a + 1; b < names.size() && !m_native->namesAlike; ++b)
                        m_native->namesAlike = names.at(a).compare(names.at(b), Qt::CaseInsensitive) == 0;
                }
            }
            if (!m_native->namesAlike)
                i = int(names.indexOf(column));
            // Falls back to the first name equal without case.
            for (int c = 0; i < 0 && c < names.size(); ++c) {
                if (names.at(c).compare(column, Qt::CaseInsensitive) == 0)
                    i = c;
            }
            const qsizetype dot = column.indexOf(u'.');
            // "bill.id" matches a column "id" whose table is "bill". dot > 0, so ".id" is never
            // split.
            for (int c = 0; i < 0 && dot > 0 && c < m_native->names.size(); ++c) {
                if (QStringView(column).mid(dot + 1).compare(m_native->names.at(c), Qt::CaseInsensitive) == 0 &&
                    QStringView(column).left(dot).compare(NativeSqlite::columnTable(m_native->stmt, c),
                                                          Qt::CaseInsensitive) == 0)
                    i = c;
            }
        }
    } else {
        // The Qt record is built once and reused for every later lookup.
        if (!m_columns)
            m_columns = m_query->record();
        i = m_columns->indexOf(column);
    }
    // An unknown column throws instead of giving an index of -1.
    if (i < 0)
        throw DbError(u"没有这个字段:"_s + column);
    return i;
}

QVariant Cursor::raw(int index) const
{
    if (!m_native)
        return m_query->value(index);
    // With no current row, or an index out of range, the result is an invalid QVariant.
    if (!onNativeRow() || index < 0 || index >= NativeSqlite::columnCount(m_native->stmt))
        return {};
    return NativeSqlite::value(m_native->stmt, index);
}

bool Cursor::isNull(const QString &column) const
{
    const int i = indexOf(column);
    if (!m_native)
        return m_query->isNull(i);
    // Without a current row every column counts as null.
    return !onNativeRow() || NativeSqlite::isNull(m_native->stmt, i);
}

QVariant Cursor::raw(const QString &column) const
{
    return raw(indexOf(column));
}

QString Cursor::text(const QString &column) const
{
    return raw(column).toString();
}

qint64 Cursor::integer(const QString &column) const
{
    return raw(column).toLongLong();
}

double Cursor::real(const QString &column) const
{
    return raw(column).toDouble();
}

Money Cursor::money(const QString &column) const
{
    return m_db.moneyFrom(raw(column));
}

bool Cursor::boolean(const QString &column) const
{
    return m_db.booleanFrom(raw(column));
}

QDateTime Cursor::dateTime(const QString &column) const
{
    return m_db.dateTimeFrom(raw(column));
}

QDate Cursor::date(const QString &column) const
{
    return m_db.dateFrom(raw(column));
}

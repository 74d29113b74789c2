/*
 * Keeps company credit accounts: it puts bills on a unit's account within its limit, records
 * repayments, reports a unit's ledger and totals for a period, and maintains the list of units.
 * charge and repay follow the same path: lockUnit reads and locks the unit's row, the new amount
 * owed is checked against the limit or the current debt, setOwed writes it, and addToLedger
 * appends the matching ledger row. charge runs inside the caller's transaction, while repay opens
 * and commits its own. Ledger rows name their unit by name rather than id, so UnitTable rewrites
 * them on a rename and refuses to delete a unit that has any. UnitTable passes values through
 * checkValues and then editable before writing, so 欠款 never changes through the list screen.
 */
#include "Accounts.h"
#include "billing/Shifts.h"

#include "db/Transaction.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Accounts {

namespace {

// The locked row's id, limit and amount owed, as charge and repay need them to decide and write.
struct Held
{
    qint64 id = 0;
    Money limit;
    Money owed;
};

// The unit's row, locked until the transaction ends; nothing when there is no such unit.
std::optional<Held> lockUnit(const Database &db, const QString &unit)
{
    // The dialect supplies the locked form of the table name and the row-lock clause, because both
    // differ between database servers.
    const Dialect d = db.dialect();
    Cursor c = db.query(Statement(u"select id, 挂账额度, 欠款 from "_s + d.lockedTable(Units) + u" where 名称 = "_s)
                            .text(unit)
                            .sql(d.forUpdate()));
    if (!c.next())
        return std::nullopt;
    return Held{c.integer(u"id"_s), c.money(u"挂账额度"_s), c.money(u"欠款"_s)};
}

// Charges pass an empty method and repayments an empty bill number; the shift column comes from
// Shifts::stamp on the same database.
void addToLedger(const Database &db, const QString &unit, const QString &kind, const QString &billNumber,
                 Money amount, const QString &method, const QDateTime &when, const QString &operatorName)
{
    db.execute(Statement::insert(Ledger, {{u"单位"_s, SqlValue::text(unit)},
                                          {u"类别"_s, SqlValue::text(kind)},
                                          {u"单据号"_s, SqlValue::text(billNumber)},
                                          {u"金额"_s, SqlValue::money(amount)},
                                          {u"支付方式"_s, SqlValue::text(method)},
                                          {u"记录时间"_s, SqlValue::dateTime(when)},
                                          {u"营业员"_s, SqlValue::text(operatorName)},
                                          {u"班次"_s, Shifts::stamp(db)}}));
}

// Writes an absolute amount rather than an increment, so it relies on the caller holding the row
// lock since it read the old value.
void setOwed(const Database &db, qint64 id, Money owed)
{
    db.execute(Statement(u"update 挂账单位 set 欠款 = "_s).money(owed).sql(u" where id = "_s).integer(id));
}

// The name is checked when it is given, and always on insert, where row is empty; when editing,
// the row itself is left out of the duplicate count, so saving row 7 under its own name counts 0
// others.
void checkValues(const Database &db, const ColumnValues &values, std::optional<qint64> row)
{
    if (Records::has(values, u"名称"_s) || !row) {
        const QString name = Records::trimmedText(values, u"名称"_s);
        if (name.isEmpty())
            throw Refusal(u"挂账单位名称必须填写!"_s, u"名称"_s);
        Statement same = Statement(u"select count(*) from 挂账单位 where 名称 = "_s).text(name);
        if (row)
            same.sql(u" and id <> "_s).integer(*row);
        if (db.scalar(same).toLongLong() > 0)
            throw Refusal(u"挂账单位\"%1\"已经存在!"_s.arg(name), u"名称"_s);
    }
    // A limit of 0 is accepted; it lets a unit take no positive amount on account.
    for (const auto &[name, value] : values) {
        if (name == u"挂账额度"_s && value.moneyValue() < Money())
            throw Refusal(u"挂账额度不能小于0!"_s, u"挂账额度"_s);
    }
}

ColumnValues editable(ColumnValues values)
{
    // 欠款 moves only with bills and repayments; a name is kept without the blanks around it.
    values.removeIf([](const auto &v) { return v.first == u"欠款"_s; });
    for (auto &[name, value] : values) {
        if (name == u"名称"_s)
            value = SqlValue::text(value.textValue().trimmed());
    }
    return values;
}

} // namespace

QStringList unitNames(const Database &db)
{
    QStringList names;
    Cursor c = db.query(Statement(u"select 名称 from 挂账单位 order by 名称"_s));
    while (c.next())
        names << c.text(u"名称"_s);
    return names;
}

// No transaction is opened here, so the row lock lasts until the checkout's transaction ends, and
// a refusal leaves it to the caller to undo.
void charge(const Database &db, const QString &unit, Money amount, const QString &billNumber,
            const QDateTime &when, const QString &operatorName)
{
    // The lookup uses the trimmed name, which matches stored names because editable trims them.
    const QString name = unit.trimmed();
    if (name.isEmpty())
        throw Refusal(u"挂账请选择挂账单位!"_s);
    const std::optional<Held> held = lockUnit(db, name);
    if (!held)
        throw Refusal(u"没有挂账单位\"%1\",请先在挂账单位管理中添加!"_s.arg(name));
    // Reaching the limit exactly is allowed: with limit 1000 and 800 owed, a 200 bill brings the
    // debt to 1000 and passes, while 250 would bring it to 1050 and is refused.
    const Money owed = held->owed + amount;
    if (owed > held->limit)
        throw Refusal(u"挂账单位\"%1\"挂账额度 %2,已欠 %3,本单挂账 %4 将超过额度!"_s.arg(
            name, held->limit.toString(), held->owed.toString(), amount.toString()));
    setOwed(db, held->id, owed);
    addToLedger(db, name, Charged, billNumber, amount, QString(), when, operatorName);
}

void repay(const Database &db, const QString &unit, Money amount, const QString &method, const QDateTime &when,
           const QString &operatorName)
{
    // These checks run before the transaction is opened, so bad input touches nothing.
    if (amount <= Money() || !amount.isWithinLimit())
        throw Refusal(u"还款金额必须大于0!"_s, u"金额"_s);
    if (method.trimmed().isEmpty())
        throw Refusal(u"请选择还款的支付方式!"_s, u"支付方式"_s);
    Transaction tx(db);
    // Unlike charge, the unit name is used exactly as given.
    const std::optional<Held> held = lockUnit(db, unit);
    if (!held)
        throw Refusal(u"挂账单位\"%1\"已被删除!"_s.arg(unit));
    // A repayment may clear the debt exactly: with 300 owed, repaying 300 leaves 0, while 301 is
    // refused.
    if (amount > held->owed)
        throw Refusal(u"还款 %1 超过欠款 %2!"_s.arg(amount.toString(), held->owed.toString()), u"金额"_s);
    setOwed(db, held->id, held->owed - amount);
    addToLedger(db, unit, Repaid, QString(), amount, method, when, operatorName);
    tx.commit();
}

Statement statement(const QString &unit, const Period &period)
{
    Statement st(u"select * from 挂账记录 where 单位 = "_s);
    st.text(unit).sql(u" and "_s);
    // Ordering by id after time gives rows with the same time a fixed order.
    return period.appendBounds(st, u"记录时间"_s).sql(u" order by 记录时间, id"_s);
}

Totals totals(const Database &db, const QString &unit, const Period &period)
{
    Totals t;
    Statement st(u"select 类别, sum(金额) as 合计 from 挂账记录 where 单位 = "_s);
    st.text(unit).sql(u" and "_s);
    period.appendBounds(st, u"记录时间"_s).sql(u" group by 类别"_s);
    {
        Cursor c = db.query(st);
        while (c.next())
            (c.text(u"类别"_s) == Charged ? t.charged : t.repaid) += c.money(u"合计"_s);
    }
    // owedNow falls back to zero when the unit is gone or its 欠款 is null.
    const QVariant owed = db.scalar(Statement(u"select 欠款 from 挂账单位 where 名称 = "_s).text(unit));
    t.owedNow = owed.isValid() && !owed.isNull() ? db.moneyFrom(owed) : Money();
    return t;
}

QString totalsText(const Totals &totals)
{
    return u"挂账合计: %1    还款合计: %2    当前欠款: %3"_s.arg(totals.charged.toString(), totals.repaid.toString(),
                                                            totals.owedNow.toString());
}

UnitTable::UnitTable(const Database &db) : m_db(db) {}

Statement UnitTable::listQuery()
{
    return Statement(u"select * from 挂账单位"_s);
}

qint64 UnitTable::add(const ColumnValues &values) const
{
    checkValues(m_db, values, std::nullopt);
    // The inserted values lack 欠款, since editable drops it; the return value is whatever
    // Records::insert gives back for the new row.
    return Records::insert(m_db, Units, editable(values));
}

void UnitTable::change(qint64 rowNumber, const ColumnValues &values) const
{
    // Validation runs before the transaction, and the old name is read inside it, just before the
    // update.
    checkValues(m_db, values, rowNumber);
    Transaction tx(m_db);
    // A renamed unit keeps its ledger: the rows name it by name.
    const QString before =
        m_db.scalar(Statement(u"select 名称 from 挂账单位 where id = "_s).integer(rowNumber)).toString();
    const ColumnValues changed = editable(values);
    // The update is skipped when nothing editable remains, for example when only 欠款 was sent; an
    // update that touches no row means the unit was deleted meanwhile.
    if (!changed.isEmpty() &&
        m_db.execute(Statement::update(Units, changed, u"id"_s, SqlValue::integer(rowNumber))) == 0)
        throw Refusal(u"该挂账单位已被删除,无法保存修改!"_s);
    // The trimmed new name matches what editable stored, so ledger rows follow it; they are
    // rewritten only when a name was sent and it differs from the old one.
    const QString after = Records::trimmedText(values, u"名称"_s);
    if (Records::has(values, u"名称"_s) && after != before)
        m_db.execute(Statement(u"update 挂账记录 set 单位 = "_s).text(after).sql(u" where 单位 = "_s).text(before));
    tx.commit();
}

void UnitTable::remove(qint64 rowNumber) const
{
    Transaction tx(m_db);
    QString name;
    Money owed;
    {
        Cursor c = m_db.query(Statement(u"select 名称, 欠款 from 挂账单位 where id = "_s).integer(rowNumber));
        // A row that is already gone is treated as removed, with no refusal.
        if (!c.next())
            return;
        name = c.text(u"名称"_s);
        owed = c.money(u"欠款"_s);
    }
    // Only an exactly zero balance permits deletion.
    if (owed != Money())
        throw Refusal(u"挂账单位\"%1\"还欠 %2,不能删除!"_s.arg(name, owed.toString()));
    if (m_db.scalar(Statement(u"select count(*) from 挂账记录 where 单位 = "_s).text(name)).toLongLong() > 0)
        throw Refusal(u"挂账单位\"%1\"有挂账记录,不能删除!"_s.arg(name));
    m_db.execute(Statement::remove(Units, u"id"_s, SqlValue::integer(rowNumber)));
    tx.commit();
}

} // namespace Accounts

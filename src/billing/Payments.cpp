/*
 * Holds the payment rules used at settlement and when editing the payment-method table. kindWords
 * is the single table from which kindText, kindOf and methodOfKind get their words, and it sets
 * which 类别 values checkValues accepts. checkAdd judges one new payment against those already made.
 * checkSettles judges a whole list before settling, and rows turns the list into stored rows,
 * taking any change out of cash. Deposit helpers record deposits, find the one a tag holds, and
 * split it against what is received. MethodTable adds, changes, deletes and reorders 支付方式 rows,
 * with renumbering and deletion done inside a transaction.
 */
#include "Payments.h"
#include "billing/Shifts.h"

#include "db/Transaction.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Payments {

namespace {

const QString AmountField = u"金额"_s;
const QString ReferenceField = u"参考号"_s;

QString onAccountNeedsUnit()
{
    return u"挂账请在参考号中选择挂账单位!"_s;
}

// word is the text stored in 类别. deliveredName is the method name used when the table has no
// method of that kind.
struct KindWord
{
    Kind kind;
    QString word;
    QString deliveredName;
};

const QList<KindWord> &kindWords()
{
    static const QList<KindWord> all{
        {Kind::Cash, u"现金"_s, u"现金"_s},       {Kind::Card, u"会员卡"_s, u"会员卡"_s},
        {Kind::External, u"外部"_s, u"银行卡"_s}, {Kind::Voucher, u"券"_s, u"团购券"_s},
        {Kind::OnAccount, u"挂账"_s, u"挂账"_s},
    };
    return all;
}

// With cash set to true it sums only cash payments; with false it sums every other kind.
Money sumOf(const QList<Payment> &payments, bool cash)
{
    Money sum;
    for (const Payment &p : payments) {
        if ((p.kind == Kind::Cash) == cash)
            sum += p.amount;
    }
    return sum;
}

} // namespace

QString kindText(Kind kind)
{
    for (const KindWord &k : kindWords()) {
        if (k.kind == kind)
            return k.word;
    }
    return {};
}

std::optional<Kind> kindOf(const QString &text)
{
    for (const KindWord &k : kindWords()) {
        // Surrounding blanks in the text are ignored, but the word itself must match exactly.
        if (k.word == text.trimmed())
            return k.kind;
    }
    return std::nullopt;
}

bool takesReference(Kind kind)
{
    return kind == Kind::External || kind == Kind::Voucher || kind == Kind::OnAccount;
}

QList<Method> methods(const Database &db, bool enabledOnly)
{
    QList<Method> list;
    Cursor c = db.query(Statement(u"select * from 支付方式 order by 排序, id"_s));
    while (c.next()) {
        const std::optional<Kind> kind = kindOf(c.text(u"类别"_s));
        // Rows whose 类别 is no known word are skipped, even when disabled methods are asked for.
        if (!kind)
            continue;
        Method m{c.integer(u"id"_s), c.text(u"名称"_s), *kind, c.boolean(u"启用"_s)};
        if (m.enabled || !enabledOnly)
            list.append(m);
    }
    return list;
}

Method methodOfKind(const Database &db, Kind kind)
{
    // Disabled methods count here too. The first of the kind in 排序, id order wins.
    for (const Method &m : methods(db, false)) {
        if (m.kind == kind)
            return m;
    }
    for (const KindWord &k : kindWords()) {
        // The fallback method has id 0, counts as enabled, and takes the kind's delivered name.
        if (k.kind == kind)
            return Method{0, k.deliveredName, kind, true};
    }
    return {};
}

// Only one of remaining and change gets a value. For example, due 100 with payments of 60 and 50
// gives paid 110 and change 10. Due 100 with paid 70 gives remaining 30.
Tally tally(Money due, const QList<Payment> &payments)
{
    Tally t;
    t.due = due;
    for (const Payment &p : payments)
        t.paid += p.amount;
    if (t.paid < due)
        t.remaining = due - t.paid;
    else
        t.change = t.paid - due;
    return t;
}

void checkAdd(Money due, const QList<Payment> &made, const Payment &next, bool memberKnown,
              std::optional<Money> cardLimit)
{
    if (!next.amount.isWithinLimit())
        throw Refusal(u"金额超出范围:单笔金额必须小于%1!"_s.arg(Money::limitText()), AmountField);
    if (next.amount <= Money())
        throw Refusal(u"支付金额必须大于0!"_s, AmountField);
    const Tally t = tally(due, made);
    // Once the paid total reaches the amount due, any further payment is refused, cash included.
    if (t.remaining.isZero())
        throw Refusal(u"本单已付清,不需要再支付."_s, AmountField);
    if (next.kind == Kind::OnAccount && next.reference.trimmed().isEmpty())
        throw Refusal(onAccountNeedsUnit(), ReferenceField);
    // Only cash may exceed what is still owed. With 80 paid on a bill of 100, a card payment of 30
    // is refused, while 30 in cash is allowed and leaves 10 change.
    if (next.kind != Kind::Cash && next.amount > t.remaining)
        throw Refusal(u"%1支付 %2 超过还需支付的 %3:只有现金可以多付找零."_s.arg(
                          next.method, next.amount.toString(), t.remaining.toString()),
                      AmountField);
    if (next.kind == Kind::Card) {
        if (!memberKnown)
            throw Refusal(u"会员卡支付前请先在结帐窗口输入会员卡号和密码,找到会员后再支付!"_s, AmountField);
        // The card limit applies to all card payments together. With a limit of 50 and 30 already
        // on card, a further 25 gives 55 and is refused. A nullopt limit skips this check.
        const Money card = cardAmount(made) + next.amount;
        if (cardLimit && card > *cardLimit)
            throw Refusal(u"卡内余额不足!本卡最多可付 %1,本单卡内共需扣 %2."_s.arg(cardLimit->toString(),
                                                                                   card.toString()),
                          AmountField);
    }
}

// Checks the whole list again rather than trusting the earlier checkAdd calls.
void checkSettles(Money due, const QList<Payment> &payments)
{
    for (const Payment &p : payments) {
        if (p.amount <= Money() || !p.amount.isWithinLimit())
            throw Refusal(u"支付金额必须大于0!"_s, AmountField);
        if (p.kind == Kind::OnAccount && p.reference.trimmed().isEmpty())
            throw Refusal(onAccountNeedsUnit(), ReferenceField);
    }
    // With 100 due, a card payment of 80 plus an external payment of 30 gives 110 beyond cash and
    // is refused.
    if (sumOf(payments, false) > due)
        throw Refusal(u"现金以外的支付合计 %1 超过应收 %2:只有现金可以多付找零."_s.arg(
                          sumOf(payments, false).toString(), due.toString()),
                      AmountField);
    const Tally t = tally(due, payments);
    // Nothing may remain owing. An overpayment made through cash passes.
    if (!t.remaining.isZero())
        throw Refusal(u"支付不足:应收 %1,已付 %2,还需支付 %3."_s.arg(due.toString(), t.paid.toString(),
                                                                     t.remaining.toString()),
                      AmountField);
}

QStringList backfillStatements(const Dialect &dialect, const QString &table)
{
    // Statements are produced only for 结帐支付; any other table gets none.
    if (table != u"结帐支付"_s)
        return {};
    const auto word = [&dialect](const QString &text) -> QString { return dialect.literal(SqlValue::text(text)); };
    const QString card = word(kindText(Kind::Card));
    const QString cash = word(kindText(Kind::Cash));
    const QString byCard = u"b.结帐方式 = "_s + word(u"卡内扣除"_s);
    const auto methodOf = [&](const QString &kind) -> QString {
        // The method name is the smallest configured name of that kind, or the kind word itself
        // when the kind has none.
        return u"coalesce((select min(名称) from 支付方式 where 类别 = "_s + kind + u"), "_s + kind + u")"_s;
    };
    // For each settled bill with no payment row, this adds one row. It is card if 结帐方式 was 卡内扣除
    // and cash otherwise, with the full 实收金额 and no change. Bills that already have rows are
    // skipped, so running it twice adds nothing more. Every value is written into the SQL as a
    // dialect literal.
    return {u"insert into 结帐支付 (单据号, 支付方式, 类别, 金额, 找零, 支付时间, 营业员) select b.结帐单号, "
            "case when "_s + byCard + u" then "_s + methodOf(card) + u" else "_s + methodOf(cash) + u" end, "
            "case when "_s + byCard + u" then "_s + card + u" else "_s + cash + u" end, b.实收金额, 0, b.结帐时间, "
            "b.营业员 from 结帐管理 b where b.状态 = "_s + word(u"已结"_s) +
            u" and not exists (select 1 from 结帐支付 p where p.单据号 = b.结帐单号)"_s};
}

Money cardAmount(const QList<Payment> &payments)
{
    Money sum;
    for (const Payment &p : payments) {
        if (p.kind == Kind::Card)
            sum += p.amount;
    }
    return sum;
}

QString summary(const QList<Payment> &payments)
{
    QStringList names;
    for (const Payment &p : payments) {
        if (!names.contains(p.method))
            names.append(p.method);
    }
    // An empty list has no names and so also yields 组合支付. Several payments by the same method
    // count as a single method.
    if (names.size() != 1)
        return u"组合支付"_s;
    switch (payments.first().kind) {
    case Kind::Cash:
        return u"现金支付"_s;
    case Kind::Card:
        return u"卡内扣除"_s;
    default:
        return names.first();
    }
}

QList<Row> rows(Money due, const QList<Payment> &payments)
{
    // The change comes out of the cash, the last cash payment first.
    Money change = tally(due, payments).change;
    QList<Row> list;
    for (const Payment &p : payments)
        list.append(Row{p.method, p.kind, p.amount, Money(), p.reference});
    // Change is taken from cash only, starting with the last payment. Take payments of cash 50,
    // card 40 and cash 30 with change 40: the last cash drops to 0 with change 30, the card is
    // skipped, and the first cash drops to 40 with change 10.
    for (auto it = list.rbegin(); it != list.rend() && change > Money(); ++it) {
        if (it->kind != Kind::Cash)
            continue;
        const Money back = std::min(change, it->amount);
        it->amount -= back;
        it->change = back;
        change -= back;
    }
    return list;
}

QString depositMoveText(DepositMove move)
{
    switch (move) {
    case DepositMove::Taken:
        return u"收取"_s;
    case DepositMove::Applied:
        return u"抵扣"_s;
    case DepositMove::Returned:
        return u"退还"_s;
    }
    return {};
}

void recordDeposit(const Database &db, const DepositEntry &e)
{
    // An amount of nought or below writes nothing.
    if (e.amount <= Money())
        return;
    db.execute(Statement::insert(u"押金记录"_s, {
                                                    {u"手牌号码"_s, SqlValue::text(e.tag)},
                                                    {u"单据号"_s, SqlValue::text(e.billNumber)},
                                                    {u"支付方式"_s, SqlValue::text(e.method)},
                                                    {u"类别"_s, SqlValue::text(depositMoveText(e.move))},
                                                    {u"金额"_s, SqlValue::money(e.amount)},
                                                    {u"记录时间"_s, SqlValue::dateTime(e.when)},
                                                    {u"营业员"_s, SqlValue::text(e.operatorName)},
                                                    {u"班次"_s, Shifts::stamp(db)},
                                                }));
}

HeldDeposit heldDeposit(const Database &db, const QString &tag)
{
    Cursor open = db.query(Statement(u"select 押金金额, 押金方式, 主手牌号 from 手牌开单 where 手牌号码="_s).text(tag));
    if (!open.next())
        return {};
    const QString master = open.text(u"主手牌号"_s);
    // A tag that belongs to another master holds no deposit of its own. The deposit is kept on the
    // master's row.
    if (!master.isEmpty() && master != tag)
        return {};
    // A stored negative deposit is read as nought.
    return {std::max(Money(), open.money(u"押金金额"_s)), open.text(u"押金方式"_s)};
}

// The deposit is applied first, up to what was received. Received 80 against a deposit of 100
// applies 80 and refunds 20, leaving 0 due. Received 150 applies 100 and leaves 50 due.
DepositUse useDeposit(Money received, Money deposit)
{
    DepositUse use;
    const Money held = std::max(Money(), deposit);
    use.applied = std::min(held, std::max(Money(), received));
    use.refunded = held - use.applied;
    use.due = received - use.applied;
    return use;
}

MethodInUse::MethodInUse(const QString &name)
    : Refusal(u"支付方式\"%1\"已经使用过,不能删除;不再使用请取消\"启用\"."_s.arg(name))
{
}

const QString MethodTable::Table = u"支付方式"_s;

MethodTable::MethodTable(const Database &db) : m_db(db) {}

Statement MethodTable::listQuery()
{
    return Statement(u"select * from 支付方式 order by 排序, id"_s);
}

namespace {

void checkValues(const Database &db, const ColumnValues &values, std::optional<qint64> row)
{
    // On add, the name and kind are required even if absent from values; on change they are
    // checked only when present. The duplicate test leaves out the row being changed.
    if (Records::has(values, u"名称"_s) || !row) {
        const QString name = Records::trimmedText(values, u"名称"_s);
        if (name.isEmpty())
            throw Refusal(u"支付方式名称必须填写!"_s, u"名称"_s);
        Statement same = Statement(u"select count(*) from 支付方式 where 名称="_s).text(name);
        if (row)
            same.sql(u" and id<>"_s).integer(*row);
        if (db.scalar(same).toLongLong() > 0)
            throw Refusal(u"支付方式\"%1\"已经存在!"_s.arg(name), u"名称"_s);
    }
    if ((Records::has(values, u"类别"_s) || !row) && !kindOf(Records::trimmedText(values, u"类别"_s)))
        throw Refusal(u"类别必须是 现金、会员卡、外部、券、挂账 之一!"_s, u"类别"_s);
}

// Trimming here makes the stored values match what checkValues compared and what kindOf accepts.
ColumnValues trimmed(ColumnValues values)
{
    for (auto &[name, value] : values) {
        if (name == u"名称"_s || name == u"类别"_s)
            value = SqlValue::text(value.textValue().trimmed());
    }
    return values;
}

} // namespace

qint64 MethodTable::add(const ColumnValues &values) const
{
    // The table's unique name refuses a method another counter added meanwhile under the same name.
    checkValues(m_db, values, std::nullopt);
    ColumnValues row = trimmed(values);
    // Without a given order, the new method goes last at the highest 排序 plus 1. In an empty table
    // that is 1.
    if (!Records::has(row, u"排序"_s)) {
        const qint64 last =
            m_db.scalar(Statement(u"select coalesce(max(排序), 0) from 支付方式"_s)).toLongLong();
        row.append({u"排序"_s, SqlValue::integer(last + 1)});
    }
    return Records::insert(m_db, Table, row);
}

void MethodTable::change(qint64 rowNumber, const ColumnValues &values) const
{
    checkValues(m_db, values, rowNumber);
    // A false result means the row no longer exists.
    if (!Records::update(m_db, Table, rowNumber, trimmed(values)))
        throw Refusal(u"该支付方式已被删除,无法保存修改!"_s);
}

void MethodTable::remove(qint64 rowNumber) const
{
    Transaction tx(m_db);
    const QString name =
        m_db.scalar(Statement(u"select 名称 from 支付方式 where id="_s).integer(rowNumber)).toString();
    // Use is looked up by name, since that is how payment rows refer to their method.
    const qint64 used =
        m_db.scalar(Statement(u"select count(*) from 结帐支付 where 支付方式="_s).text(name)).toLongLong();
    if (used > 0)
        throw MethodInUse(name);
    // A payment row names its method by name, so a method deleted while another counter still
    // offers it leaves that payment's row intact, naming a method no longer listed.
    m_db.execute(Statement::remove(Table, u"id"_s, SqlValue::integer(rowNumber)));
    tx.commit();
}

void MethodTable::move(qint64 rowNumber, int by) const
{
    Transaction tx(m_db);
    QList<qint64> ids;
    {
        Cursor c = m_db.query(listQuery());
        while (c.next())
            ids.append(c.integer(u"id"_s));
    }
    const qsizetype at = ids.indexOf(rowNumber);
    if (at < 0)
        throw Refusal(u"该支付方式已被删除!"_s);
    // The target is clamped to the ends of the list. With four methods, moving the second by +5
    // puts it last. Then every row is renumbered 1 to n, which also closes any gaps in 排序.
    const qsizetype to = std::clamp<qsizetype>(at + by, 0, ids.size() - 1);
    ids.move(at, to);
    for (qsizetype i = 0; i < ids.size(); ++i)
        m_db.execute(
            Statement(u"update 支付方式 set 排序="_s).integer(i + 1).sql(u" where id="_s).integer(ids[i]));
    tx.commit();
}

} // namespace Payments

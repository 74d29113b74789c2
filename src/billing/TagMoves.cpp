/*
 * Moves open bills between tags: it changes a bill to a free tag, merges two groups under one
 * master, and splits lines or parts of lines either to another bill or out of a group into a bill
 * of the tag's own. It also builds the queries the windows use to offer those choices. Each move
 * opens a transaction, locks the groups involved through lockBills, checks again that what the
 * window showed still holds, writes the rows and logs the action before committing. A group is the
 * set of 手牌开单 rows that share a 主手牌号; masterNow treats a master row that names itself the same as
 * one that names no master.
 */
#include "TagMoves.h"

#include "billing/OpenBill.h"
#include "billing/Payments.h"
#include "data/TagState.h"
#include "db/Records.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "session/OperationLog.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TagMoves {

namespace {

const QString Bills = u"手牌开单"_s;
const QString Lines = u"手牌消费"_s;

// The master of the tag's open bill as it reads now: the tag itself when it is its own (or the
// row names none). Throws the refusal when the tag has no open bill.
QString masterNow(const Database &db, const QString &tag)
{
    Cursor c = db.query(Statement(u"select 主手牌号 from 手牌开单 where 手牌号码="_s).text(tag));
    if (!c.next())
        throw Refusal(noOpenBillMessage(tag));
    const QString master = c.text(u"主手牌号"_s);
    return master.isEmpty() ? tag : master;
}

// One bill a move works on, resolved to its group after locking; tags is empty until lockBills
// fills it.
struct Bill
{
    QString tag; // the tag the cashier chose
    QString master;
    QStringList tags; // every tag of the bill, the master among them
};

// Locks the open bills of each tag's group until the transaction ends, the groups in the order of
// their masters, so that two counters moving between the same bills never wait for each other in
// a circle. A tag whose master changed between the read and the lock is refused: the window
// showed a bill that is no longer there.
QList<Bill> lockBills(const Database &db, const QStringList &tags)
{
    QList<Bill> bills;
    for (const QString &tag : tags)
        bills.append({tag, masterNow(db, tag), {}});
    // Sorting pointers keeps bills in the caller's order, so callers can rely on at(0) and at(1),
    // while the locks are taken in master order. The pointers stay valid because bills is not
    // resized after this point.
    QList<Bill *> order;
    for (Bill &b : bills)
        order.append(&b);
    std::sort(order.begin(), order.end(), [](const Bill *a, const Bill *b) { return a->master < b->master; });
    for (Bill *b : std::as_const(order)) {
        b->tags = OpenBill::lockGroup(db, b->master);
        if (!b->tags.contains(b->tag))
            throw Refusal(b->tags.isEmpty() ? noOpenBillMessage(b->tag) : billChangedMessage(b->tag));
        // Reading the master again after the lock catches a change made between the first read and
        // the lock.
        if (masterNow(db, b->tag) != b->master)
            throw Refusal(billChangedMessage(b->tag));
    }
    return bills;
}

void setTagState(const Database &db, const QString &tag, TagState state)
{
    db.execute(Statement(u"update 手牌管理 set 手牌状态="_s).text(tagStateText(state)).sql(u" where 手牌号码="_s).text(tag));
}

// Every bill and line of the tags names the master.
void nameMaster(const Database &db, const QStringList &tags, const QString &master)
{
    for (const QString &t : tags) {
        db.execute(Statement(u"update 手牌开单 set 主手牌号="_s).text(master).sql(u" where 手牌号码="_s).text(t));
        db.execute(Statement(u"update 手牌消费 set 主手牌号="_s).text(master).sql(u" where 手牌号码="_s).text(t));
    }
}

// Adds a prefix match on the column and escapes LIKE's wildcards with '!'. For example, typed
// "1_2" becomes the pattern "1!_2%", so the underscore only matches itself. '[' is escaped as
// well, and an empty prefix adds no condition.
Statement beginningWith(Statement st, const QString &column, const QString &typed)
{
    if (typed.isEmpty())
        return st;
    QString escaped = typed;
    escaped.replace(u"!"_s, u"!!"_s).replace(u"%"_s, u"!%"_s).replace(u"_"_s, u"!_"_s).replace(u"["_s, u"!["_s);
    return st.sql(u" and "_s + column + u" like "_s).text(escaped + u'%').sql(u" escape '!'"_s);
}

} // namespace

QString noOpenBillMessage(const QString &tag)
{
    return u"手牌 %1 没有未结的帐单,请重新选择!"_s.arg(tag);
}

QString billChangedMessage(const QString &tag)
{
    return u"手牌 %1 的帐单已被其他收银台改动,请重新选择!"_s.arg(tag);
}

QString sameBillMessage(const QString &tag, const QString &other)
{
    return u"手牌 %1 和手牌 %2 已经在同一张单里!"_s.arg(tag, other);
}

QString depositMethodsDifferMessage(const QString &method, const QString &other)
{
    return u"两张单的押金支付方式不同(%1、%2),不能并单,请先结帐其中一张!"_s.arg(method, other);
}

QString cannotLeaveMessage(const QString &tag)
{
    return u"手牌 %1 是主手牌,不能单独拆出,请选择要移入的手牌!"_s.arg(tag);
}

QString nothingChosenMessage()
{
    return u"请先勾选要拆出的消费明细!"_s;
}

QString badSplitQuantityMessage(const QString &item, qint64 quantity)
{
    return u"%1 的拆出数量必须在1到%2之间!"_s.arg(item).arg(quantity);
}

void changeTag(const Database &db, const QString &from, const QString &to, const QString &operatorName,
               const QDateTime &now)
{
    Transaction tx(db);
    // The bill is locked before the new tag is taken, so the move cannot overlap a settlement of
    // the same bill.
    const Bill bill = lockBills(db, {from}).first();
    // The state in the where clause makes the check and the taking one step, as opening does.
    const int taken = db.execute(Statement(u"update 手牌管理 set 手牌状态="_s)
                                     .text(tagStateText(TagState::Occupied))
                                     .sql(u" where 手牌号码="_s)
                                     .text(to)
                                     .sql(u" and 手牌状态="_s)
                                     .text(tagStateText(TagState::Free)));
    // Zero rows means the target tag is not free, whether it is already occupied or does not
    // exist.
    if (taken != 1)
        throw OpenBill::TagTaken(to);
    setTagState(db, from, TagState::Free);
    // Rows are renamed after the new tag is taken and the old one freed, all in one transaction,
    // so a failure at any step leaves every row as it was.
    db.execute(Statement(u"update 手牌开单 set 手牌号码="_s).text(to).sql(u" where 手牌号码="_s).text(from));
    db.execute(Statement(u"update 手牌消费 set 手牌号码="_s).text(to).sql(u" where 手牌号码="_s).text(from));
    // When the tag being changed is its group's master, every tag of the group must name the new
    // tag as master. When it is not, its rows keep naming the unchanged master.
    if (bill.master == from) {
        QStringList group = bill.tags;
        for (QString &t : group) {
            if (t == from)
                t = to;
        }
        nameMaster(db, group, to);
    }
    OperationLog::write(db, {OperationLog::Action::ChangeTag, operatorName, now, from, {}, {},
                             OperationLog::changed(from, to)});
    tx.commit();
}

void merge(const Database &db, const QString &tag, const QString &into, const QString &operatorName,
           const QDateTime &now)
{
    Transaction tx(db);
    // bills keeps the argument order: the first entry is the bill that joins, the second the one
    // it joins, whose master stays.
    const QList<Bill> bills = lockBills(db, {tag, into});
    const Bill &joining = bills.at(0);
    const Bill &joined = bills.at(1);
    if (joining.master == joined.master)
        throw Refusal(sameBillMessage(tag, into));
    // The deposits add up on the master that stays; one bill hands back one way of payment.
    const Payments::HeldDeposit a = Payments::heldDeposit(db, joining.master);
    const Payments::HeldDeposit b = Payments::heldDeposit(db, joined.master);
    // The refusal lists the method of the bill being joined first.
    if (a.amount > Money() && b.amount > Money() && a.method != b.method)
        throw Refusal(depositMethodsDifferMessage(b.method, a.method));
    // The combined deposit keeps the method of the bill being joined if that bill holds a deposit,
    // and the joining bill's method otherwise; since differing methods were refused above, this
    // only matters when one of the amounts is nought.
    const Payments::HeldDeposit together{a.amount + b.amount, b.amount > Money() ? b.method : a.method};
    nameMaster(db, joining.tags, joined.master);
    // Every bill of a group carries the group's deposit, as opening a group writes it; only the
    // master's is read.
    if (a.amount > Money()) {
        for (const QStringList *group : {&joined.tags, &joining.tags}) {
            for (const QString &t : *group)
                db.execute(Statement(u"update 手牌开单 set 押金金额="_s)
                               .money(together.amount)
                               .sql(u", 押金方式="_s)
                               .text(together.method)
                               .sql(u" where 手牌号码="_s)
                               .text(t));
        }
    }
    // The amount logged is the deposit the joining bill brought along.
    OperationLog::write(db, {OperationLog::Action::MergeBill, operatorName, now, tag, {}, a.amount,
                             u"%1 的帐单(%2)并入 %3 的帐单(主手牌 %4)"_s.arg(tag, joining.tags.join(u','), into,
                                                                        joined.master)});
    tx.commit();
}

Share shareOf(Money price, double rate, qint64 whole, qint64 quantity, Money commission)
{
    Share s;
    s.total = (price * quantity).multipliedBy(rate);
    // In whole fen: a commission of 10 split 1 of 3 gives 3.33 here and 6.67 to the rest.
    constexpr qint64 Fen = Money::Scale / 100;
    // The share is worked out as the quotient part plus the remainder part, so commission times
    // quantity is never formed in one product. Rounding down to whole fen leaves any leftover
    // fraction with the rest of the line, because the caller subtracts this share from the
    // original commission.
    const qint64 proportional = whole == 0 ? 0 : commission.raw() / whole * quantity
                                                      + commission.raw() % whole * quantity / whole;
    s.commission = Money::fromRaw(proportional / Fen * Fen);
    return s;
}

void split(const Database &db, const QString &tag, const QList<Part> &parts, const QString &target,
           const QString &operatorName, const QDateTime &now)
{
    if (parts.isEmpty())
        throw Refusal(nothingChosenMessage());
    Transaction tx(db);
    // A target equal to the tag means the chosen lines leave the group to form the tag's own bill;
    // otherwise they move to the target's bill.
    const bool leaving = target == tag;
    const QList<Bill> bills = lockBills(db, leaving ? QStringList{tag} : QStringList{tag, target});
    const Bill &source = bills.at(0);
    if (leaving && source.master == tag)
        throw Refusal(cannotLeaveMessage(tag));
    const QString destinationMaster = leaving ? tag : bills.at(1).master;

    QStringList moved; // for the log: "项目 × 数量" of each part
    QStringList columns;
    // The line is read and copied with every column except the row number, so a partly moved line
    // keeps all its other values when it is inserted again.
    for (const ColumnDef &c : Schema::table(Lines)->columns) {
        if (c.kind != ColumnKind::RowNumber)
            columns << c.name;
    }
    for (const Part &p : parts) {
        const std::optional<ColumnValues> row = Records::read(db, Lines, p.lineId, columns);
        const auto valueOf = [&row](const QString &column) -> SqlValue {
            for (const auto &[name, value] : *row) {
                if (name == column)
                    return value;
            }
            return {};
        };
        // The line must still be the bill's, as the window showed it.
        if (!row || !source.tags.contains(valueOf(u"手牌号码"_s).textValue())
            || valueOf(u"数量"_s).integerValue() != p.shownQuantity)
            throw Refusal(billChangedMessage(tag));
        const qint64 whole = p.shownQuantity;
        moved << u"%1 × %2"_s.arg(valueOf(u"项目名"_s).textValue()).arg(p.quantity);
        // Moving the whole quantity just points the line at the target; its total and commission
        // stay as they are.
        if (p.quantity == whole) {
            db.execute(Statement(u"update 手牌消费 set 手牌号码="_s)
                           .text(target)
                           .sql(u", 主手牌号="_s)
                           .text(destinationMaster)
                           .sql(u" where id="_s)
                           .integer(p.lineId));
            continue;
        }
        // A part must leave at least 1 behind and move at least 1. For example, a line of 3
        // accepts 1 or 2; 3 was handled above as a whole move.
        if (p.quantity < 1 || p.quantity >= whole)
            throw Refusal(badSplitQuantityMessage(valueOf(u"项目名"_s).textValue(), whole), u"数量"_s);
        const Money total = valueOf(u"合计"_s).moneyValue();
        const Money commission = valueOf(u"提成金额"_s).moneyValue();
        const SqlValue rate = valueOf(u"打折率"_s);
        // A null 打折率 counts as no discount (1.0), the same way billLines reads it.
        const Share moved = shareOf(valueOf(u"单价"_s).moneyValue(), rate.isNull() ? 1.0 : rate.realValue(), whole,
                                    p.quantity, commission);
        // The original line keeps the remainder, so the original line and its copy together still
        // add up to the line's total and commission.
        db.execute(Statement::update(Lines,
                                     {{u"数量"_s, SqlValue::integer(whole - p.quantity)},
                                      {u"合计"_s, SqlValue::money(total - moved.total)},
                                      {u"提成金额"_s, SqlValue::money(commission - moved.commission)}},
                                     u"id"_s, SqlValue::integer(p.lineId)));
        ColumnValues copy = *row;
        for (auto &[name, value] : copy) {
            if (name == u"手牌号码"_s)
                value = SqlValue::text(target);
            else if (name == u"主手牌号"_s)
                value = SqlValue::text(destinationMaster);
            else if (name == u"数量"_s)
                value = SqlValue::integer(p.quantity);
            else if (name == u"合计"_s)
                value = SqlValue::money(moved.total);
            else if (name == u"提成金额"_s)
                value = SqlValue::money(moved.commission);
        }
        db.insert(Lines, copy);
    }
    if (leaving) {
        // The deposit stays with the group's master, whose bill took it.
        db.execute(Statement(u"update 手牌开单 set 主手牌号="_s)
                       .text(tag)
                       .sql(u", 押金金额="_s)
                       .money(Money())
                       .sql(u" where 手牌号码="_s)
                       .text(tag));
        // Its lines not chosen stay with the group, on the master's tag: a line of a tag names the
        // bill the tag is on.
        db.execute(Statement(u"update 手牌消费 set 手牌号码="_s)
                       .text(source.master)
                       .sql(u" where 手牌号码="_s)
                       .text(tag)
                       .sql(u" and 主手牌号="_s)
                       .text(source.master));
    }
    OperationLog::write(db, {OperationLog::Action::SplitBill, operatorName, now, tag, {}, {},
                             (leaving ? u"单独结帐: "_s : u"移到 %1: "_s.arg(target)) + moved.join(u", "_s)});
    tx.commit();
}

// Only free tags are listed, narrowed by the prefix typed.
Statement freeTagsQuery(const QString &typed)
{
    Statement st(u"select * from 手牌管理 where 手牌状态="_s);
    st.text(tagStateText(TagState::Free));
    return beginningWith(std::move(st), u"手牌号码"_s, typed);
}

Statement otherBillsQuery(const Database &db, const QString &tag, const QString &typed)
{
    const QString master = masterNow(db, tag);
    Statement st(u"select * from 手牌开单 where 手牌号码<>"_s);
    // Leaves out the tag's own group: rows whose tag or master is the group's master. A null
    // master is kept explicitly, because comparing null with <> is never true.
    st.text(master).sql(u" and (主手牌号 is null or 主手牌号<>"_s).text(master).sql(u")"_s);
    return beginningWith(std::move(st), u"手牌号码"_s, typed);
}

QStringList splitTargets(const Database &db, const QString &tag)
{
    // Lists every other open bill in opening order, including tags of the same group.
    Cursor c = db.query(Statement(u"select 手牌号码 from 手牌开单 where 手牌号码<>"_s).text(tag).sql(u" order by id"_s));
    QStringList tags;
    while (c.next())
        tags << c.text(u"手牌号码"_s);
    return tags;
}

// Returns false when the tag has no open bill, names no master, or is its own master; only a tag
// that belongs to another master can leave.
bool canLeave(const Database &db, const QString &tag)
{
    Cursor c = db.query(Statement(u"select 主手牌号 from 手牌开单 where 手牌号码="_s).text(tag));
    if (!c.next())
        return false;
    const QString master = c.text(u"主手牌号"_s);
    return !master.isEmpty() && master != tag;
}

QList<BillLine> billLines(const Database &db, const QString &tag)
{
    const QString master = masterNow(db, tag);
    // Matching the master's own tag as well picks up lines on the master that name no master.
    Cursor c = db.query(Statement(u"select * from 手牌消费 where 主手牌号="_s)
                            .text(master)
                            .sql(u" or 手牌号码="_s)
                            .text(master)
                            .sql(u" order by id"_s));
    QList<BillLine> lines;
    while (c.next()) {
        BillLine l;
        l.id = c.integer(u"id"_s);
        l.tag = c.text(u"手牌号码"_s);
        l.item = c.text(u"项目名"_s);
        l.price = c.money(u"单价"_s);
        l.rate = c.isNull(u"打折率"_s) ? 1.0 : c.real(u"打折率"_s);
        l.quantity = c.integer(u"数量"_s);
        l.total = c.money(u"合计"_s);
        l.waiter = c.text(u"服务生"_s);
        // The waiter's name is used when 服务生 is empty.
        if (l.waiter.isEmpty())
            l.waiter = c.text(u"服务生姓名"_s);
        l.time = c.dateTime(u"消费时间"_s);
        lines.append(l);
    }
    return lines;
}

} // namespace TagMoves

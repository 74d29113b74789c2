/*
 * Board's reads and decisions over the tag tables: the room types, a room's tags with their shown
 * states, counts by state, and a tag's open-bill details. A group of pure functions takes a tag's
 * icon state and the operator's permissions and decides which popup items apply and what a tool
 * button does, returning a message, a screen, or an empty ToolOutcome when that state is ignored.
 * cancelBill cancels a whole bill group inside one transaction.
 */
#include "Board.h"

#include "billing/OpenBill.h"
#include "billing/Payments.h"
#include "session/OperationLog.h"
#include "db/DateTimeText.h"
#include "db/Transaction.h"

using namespace Qt::StringLiterals;

namespace Board {

namespace {

qint64 countWhere(const Database &db, std::optional<TagState> state)
{
    Statement st(u"select count(*) from 手牌管理"_s);
    // With no state every tag row is counted.
    if (state)
        st.sql(u" where 手牌状态="_s).text(tagStateText(*state));
    return db.scalar(st).toLongLong();
}

ToolOutcome message(const QString &text)
{
    return {ToolOutcome::Kind::Message, text};
}

ToolOutcome screen()
{
    return {ToolOutcome::Kind::Screen, {}};
}

} // namespace

QStringList roomTypes(const Database &db)
{
    QStringList names;
    Cursor c = db.query(Statement(u"select * from 包厢类型 order by id"_s));
    while (c.next())
        names << c.text(u"包厢类型"_s);
    return names;
}

QList<Tag> tagsOf(const Database &db, const QString &roomType)
{
    QList<Tag> tags;
    Cursor c = db.query(Statement(u"select * from 手牌管理 where 所属包厢="_s).text(roomType).sql(u" order by id"_s));
    while (c.next())
        tags.append({c.text(u"手牌号码"_s), tagStateShown(c.text(u"手牌状态"_s))});
    return tags;
}

Counts counts(const Database &db)
{
    Counts n;
    // Each figure comes from its own count query.
    n.total = countWhere(db, std::nullopt);
    n.occupied = countWhere(db, TagState::Occupied);
    n.reserved = countWhere(db, TagState::Reserved);
    n.free = countWhere(db, TagState::Free);
    n.disabled = countWhere(db, TagState::Disabled);
    return n;
}

QString elapsedText(const QDateTime &from, const QDateTime &now)
{
    // Negative spans read as 0 and spans wrap at a day: 90000 s, 25 hours, gives 3600 and
    // "01:00:00".
    const qint64 seconds = std::max<qint64>(0, from.secsTo(now)) % 86400;
    return QTime(0, 0).addSecs(int(seconds)).toString(u"hh:mm:ss"_s);
}

Money amount(const Database &db, const QString &tag)
{
    // An empty sum reads as nought.
    return db.moneyFrom(db.scalar(Statement(u"select sum(合计) as 金额 from 手牌消费 where 手牌号码="_s).text(tag)));
}

std::optional<QString> storedState(const Database &db, const QString &tag)
{
    Cursor c = db.query(Statement(u"select * from 手牌管理 where 手牌号码="_s).text(tag));
    if (!c.next())
        return std::nullopt;
    return c.text(u"手牌状态"_s);
}

void setState(const Database &db, const QString &tag, TagState state)
{
    db.execute(Statement(u"update 手牌管理 set 手牌状态="_s).text(tagStateText(state)).sql(u" where 手牌号码="_s).text(tag));
}

std::optional<Details> details(const Database &db, const QString &tag, const QDateTime &now)
{
    // An unknown tag gives no details; a known one always gives some.
    if (!storedState(db, tag))
        return std::nullopt;
    Cursor c = db.query(Statement(u"select * from 手牌开单 where 手牌号码="_s).text(tag));
    Details d;
    d.standard = u"标准"_s;
    if (c.next()) {
        const QDateTime arrival = c.dateTime(u"进店时间"_s);
        d.state = TagState::Occupied;
        d.arrival = DateTimeText::dateTime(arrival);
        d.elapsed = elapsedText(arrival, now);
        d.deposit = c.money(u"押金金额"_s);
        // A second row means more than one open bill, which falls through to the free defaults
        // below.
        const bool single = !c.next();
        if (single) {
            d.amount = amount(db, tag);
            return d;
        }
    }
    // no open bill, or (against every rule) more than one: the tag counts as free
    d.state = TagState::Free;
    // A free tag shows "0" for arrival and elapsed time and nought for deposit and amount.
    d.arrival = d.elapsed = u"0"_s;
    d.deposit = d.amount = Money();
    return d;
}

Statement tagLinesQuery(const QString &tag)
{
    return Statement(u"select * from 手牌消费 where 手牌号码="_s).text(tag);
}

Statement allLinesQuery()
{
    return Statement(u"select * from 手牌消费"_s);
}

PopupItems popupItems(std::optional<TagState> icon, const Permissions &permissions)
{
    PopupItems items;
    // Without an icon no item is offered.
    if (!icon)
        return items;
    switch (*icon) {
    case TagState::Occupied:
        items.addConsumption = true;
        items.checkout = true;
        items.cancelBill = true;
        items.moveBill = true;
        break;
    case TagState::Reserved:
    case TagState::Free:
        items.openBill = true;
        items.changeState = true;
        break;
    case TagState::Disabled:
        items.changeState = true;
        break;
    }
    // Only these four items also need a permission; cancelBill and changeState follow the state
    // alone.
    items.openBill = items.openBill && permissions.has(Permission::OpenBill);
    items.addConsumption = items.addConsumption && permissions.has(Permission::AddConsumption);
    items.checkout = items.checkout && permissions.has(Permission::Checkout);
    items.moveBill = items.moveBill && permissions.has(Permission::MoveBill);
    return items;
}

ToolOutcome openBillButton(std::optional<TagState> icon)
{
    if (!icon)
        return message(u"没有选手牌号！"_s);
    if (*icon == TagState::Occupied)
        return message(u"请选择一个没被占用的手牌来开单"_s);
    if (*icon == TagState::Free)
        return screen();
    // A reserved or disabled tag gives the empty outcome.
    return {};
}

ToolOutcome addConsumptionButton(std::optional<TagState> icon)
{
    if (!icon)
        return message(u"没有选手牌号！"_s);
    if (*icon == TagState::Free)
        return message(u"该手牌还没有开单，无法增加消费！"_s);
    if (*icon == TagState::Occupied)
        return screen();
    // A reserved or disabled tag gives the empty outcome.
    return {};
}

ToolOutcome moveBillEntry(std::optional<TagState> icon)
{
    if (!icon)
        return message(u"没有选手牌号！"_s);
    // Every state but occupied, reserved and disabled included, gets the message.
    if (*icon != TagState::Occupied)
        return message(u"该手牌还没有开单！"_s);
    return screen();
}

ToolOutcome checkoutButton(std::optional<TagState> icon)
{
    if (!icon)
        return message(u"没有选手牌号！"_s);
    if (*icon == TagState::Free)
        return message(u"该手牌还没有开单，无法结帐！"_s);
    if (*icon == TagState::Occupied)
        return screen();
    return {};
}

ToolOutcome popupCheckout(Money amount)
{
    // Any non-zero amount, negative included, opens the checkout screen.
    if (!amount.isZero())
        return screen();
    return message(u"操作失败:消费金额为0,不能结帐."_s);
}

int findTag(const QStringList &numbers, const QString &text)
{
    // -1 when the text is not one of the numbers.
    return int(numbers.indexOf(text)); // QString equality: exact and case-sensitive
}

QString cancelledMessage()
{
    return u"撤单完毕"_s;
}

void cancelBill(const Database &db, const QString &tag, const QString &operatorName, const QDateTime &now,
                const QString &approver)
{
    // All the deposit, log, line and tag changes below take effect together at tx.commit().
    Transaction tx(db);
    // The master's bill is the group's: every tag of it is freed with it, or a tag left occupied
    // would take lines onto a bill that no longer exists. The open bills are locked before the
    // lines are deleted, so a line that another counter is adding is deleted too, or refused
    // there, never left behind on the freed tag.
    QStringList tags = OpenBill::lockGroup(db, tag);
    // The tag itself is freed even when the group lock does not list it.
    if (!tags.contains(tag))
        tags.prepend(tag);
    {
        Cursor open = db.query(Statement(u"select 押金金额, 押金方式, 主手牌号 from 手牌开单 where 手牌号码="_s).text(tag));
        if (open.next()) {
            const QString master = open.text(u"主手牌号"_s);
            // Only a tag with no master, or its own master, returns its deposit; a member tag of
            // another's bill records none.
            if (master.isEmpty() || master == tag)
                Payments::recordDeposit(db, {tag, {}, open.text(u"押金方式"_s), Payments::DepositMove::Returned,
                                             open.money(u"押金金额"_s), now, operatorName});
        }
    }
    qint64 lines = 0;
    Money amount;
    {
        // What the bill held, for the log: its lines and their sum.
        Cursor held = db.query(Statement(u"select count(*), sum(合计) from 手牌消费 where 主手牌号="_s)
                                   .text(tag)
                                   .sql(u" or 手牌号码="_s)
                                   .text(tag));
        if (held.next()) {
            lines = held.raw(0).toLongLong();
            amount = held.money(1);
        }
    }
    // The log entry is written before the lines go, inside the same transaction.
    OperationLog::write(db, {OperationLog::Action::CancelBill, operatorName, now, tag, {}, amount,
                             u"%1 张手牌, %2 条消费"_s.arg(tags.size()).arg(lines), approver});
    db.execute(Statement(u"delete from  手牌消费  where 主手牌号="_s)
                   .text(tag)
                   .sql(u"  or 手牌号码="_s)
                   .text(tag));
    for (const QString &t : std::as_const(tags)) {
        setState(db, t, TagState::Free);
        // Each tag of the group is marked free and its open-bill row deleted.
        db.execute(Statement(u"delete from  手牌开单  where 手牌号码="_s).text(t));
    }
    tx.commit();
}

} // namespace Board

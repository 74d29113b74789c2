/*
 * Carries out the database side of opening a bill. It reads a room type's fees, locks the open
 * bills of a tag's group, and lists the free tags of a room type. The main job is the
 * all-or-nothing open: the deposit text is validated first, before any transaction exists. Then,
 * inside one transaction, each tag is marked occupied, given its own 手牌开单 row naming the shared
 * master, and charged a ticket line. Last, the deposit is recorded once on the master tag. Any
 * throw before commit leaves the whole open unapplied.
 */
#include "OpenBill.h"

#include "billing/Payments.h"

#include "data/TagState.h"

#include "db/Transaction.h"

using namespace Qt::StringLiterals;

namespace OpenBill {

RoomCharges roomCharges(const Database &db, const QString &roomType)
{
    // If a room type has several rows, the one with the lowest id supplies both fees.
    Cursor c = db.query(
        Statement(u"select * from 包厢类型 where 包厢类型="_s).text(roomType).sql(u" order by id"_s));
    RoomCharges charges;
    if (c.next()) {
        charges.initialFee = c.money(u"初始费用"_s);
        charges.ticket = c.money(u"门票价格"_s);
    }
    return charges;
}

QStringList lockGroup(const Database &db, const QString &tag)
{
    const Dialect dialect = db.dialect();
    QStringList tags;
    // The lock clause and the trailing locking suffix come from the dialect, so the syntax fits
    // the database in use. The where clause picks the tag's own bill and every bill that names it
    // as master.
    Cursor open = db.query(Statement(u"select 手牌号码 from "_s + dialect.lockedTable(u"手牌开单"_s) + u" where 手牌号码="_s)
                               .text(tag)
                               .sql(u" or 主手牌号="_s)
                               .text(tag)
                               .sql(u" order by id"_s + dialect.forUpdate()));
    while (open.next()) {
        // The contains check keeps each tag only once, even when several rows carry it.
        if (!tags.contains(open.text(u"手牌号码"_s)))
            tags.append(open.text(u"手牌号码"_s));
    }
    return tags;
}

QStringList freeTags(const Database &db, const QString &roomType, const QString &master)
{
    Statement st = Statement(u"select * from 手牌管理 where 手牌状态="_s)
                       .text(tagStateText(TagState::Free))
                       .sql(u" and 所属包厢="_s)
                       .text(roomType);
    // Without a master there is nothing to leave out: "<> null" would match no row at all.
    if (!master.isEmpty())
        st.sql(u" and 手牌号码<>"_s).text(master);
    // Rows come back in id order, which is the order in which the tags were added.
    Cursor c = db.query(st.sql(u" order by id"_s));
    QStringList tags;
    while (c.next())
        tags << c.text(u"手牌号码"_s);
    return tags;
}

QString badDepositMessage()
{
    return u"押金金额必须是数字!"_s;
}

QString tagTakenMessage(const QString &tag)
{
    return u"手牌 %1 已不可用,请重新选择!"_s.arg(tag);
}

BadDeposit::BadDeposit(const QString &message) : Refusal(message, u"押金金额"_s) {}

QString negativeDepositMessage()
{
    return u"押金金额不能小于0!"_s;
}

TagTaken::TagTaken(const QString &tag) : Refusal(tagTakenMessage(tag), u"手牌号码"_s), m_tag(tag) {}

void open(const Database &db, const Request &request)
{
    // The checks run in order: no number, then below zero, then beyond the limit. So "abc" gets
    // the not-a-number message, and "-5" gets the below-zero one.
    const std::optional<Money> deposit = Money::parse(request.deposit);
    if (!deposit)
        throw BadDeposit(badDepositMessage());
    if (*deposit < Money())
        throw BadDeposit(negativeDepositMessage());
    if (!deposit->isWithinLimit())
        throw BadDeposit(u"押金金额必须小于%1!"_s.arg(Money::limitText()));

    // The transaction starts only after the deposit passes, so a bad deposit touches nothing.
    Transaction transaction(db);
    for (const QString &tag : request.tags) {
        // Another counter may have taken the tag since the list was read; the state in the
        // where clause makes the check and the marking one step. The master tag may also be
        // a reserved one: the board's pop-up menu opens bills on reserved tags.
        Statement mark(u"update 手牌管理 set 手牌状态="_s);
        // The state test sits in the same update as the marking, so a tag taken since the list was
        // read matches no row.
        mark.text(tagStateText(TagState::Occupied)).sql(u" where 手牌号码="_s).text(tag).sql(u" and (手牌状态="_s).text(tagStateText(TagState::Free));
        if (tag == request.master)
            mark.sql(u" or 手牌状态="_s).text(tagStateText(TagState::Reserved));
        // The closing parenthesis keeps the reserved alternative tied to this tag. AND binds
        // tighter than OR, so without it the update would also mark every reserved tag occupied.
        mark.sql(u")"_s);
        const int marked = db.execute(mark);
        // Zero rows means the tag was not free, or not reserved when it is the master. Throwing
        // here abandons the tags already marked in this loop.
        if (marked != 1)
            throw TagTaken(tag);

        // Every tag, the master included, gets its own bill row carrying the full charges and the
        // full deposit. With an initial fee of 50 and a ticket of 30, each row's 合计金额 is 80.
        db.execute(
            Statement::insert(u"手牌开单"_s, {{u"手牌号码"_s, SqlValue::text(tag)},
                                              {u"包厢类型"_s, SqlValue::text(request.roomType)},
                                              {u"包厢性质"_s, SqlValue::text(u"无"_s)},
                                              {u"顾客姓名"_s, SqlValue::text(request.customer)},
                                              {u"押金金额"_s, SqlValue::money(*deposit)},
                                              {u"合计金额"_s, SqlValue::money(request.charges.total())},
                                              {u"进店时间"_s, SqlValue::dateTime(request.now)},
                                              {u"备注"_s, SqlValue::text(request.remark)},
                                              {u"主手牌号"_s, SqlValue::text(request.master)},
                                              {u"押金方式"_s, SqlValue::text(request.depositMethod)}}));

        // The initial fee is never a line: it stays in the bill's 合计金额 alone.
        if (request.charges.ticket > Money())
            db.execute(
                Statement::insert(u"手牌消费"_s, {{u"手牌号码"_s, SqlValue::text(tag)},
                                                  {u"项目名"_s, SqlValue::text(u"门票"_s)},
                                                  {u"单价"_s, SqlValue::money(request.charges.ticket)},
                                                  {u"实际单价"_s, SqlValue::money(request.charges.ticket)},
                                                  {u"数量"_s, SqlValue::integer(1)},
                                                  {u"打折率"_s, SqlValue::real(1)},
                                                  {u"合计"_s, SqlValue::money(request.charges.ticket)},
                                                  {u"消费时间"_s, SqlValue::dateTime(request.now)},
                                                  {u"是否计时"_s, SqlValue::text(u"否"_s)},
                                                  {u"状态"_s, SqlValue::text(u"消费完毕"_s)},
                                                  {u"服务生编号"_s, SqlValue::text(u"无"_s)},
                                                  {u"营业员"_s, SqlValue::text(request.operatorName)},
                                                  {u"打折对象"_s, SqlValue::text(u"好汉"_s)},
                                                  {u"主手牌号"_s, SqlValue::text(request.master)}}));
    }
    // This runs once, after the loop, on the master tag with no bill number. recordDeposit writes
    // nothing for a deposit of nought.
    Payments::recordDeposit(db, {request.master, {}, request.depositMethod, Payments::DepositMove::Taken, *deposit,
                                 request.now, request.operatorName});
    transaction.commit();
}

} // namespace OpenBill

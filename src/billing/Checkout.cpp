/*
 * Implements the checkout rules declared in Checkout.h: what the screen loads for a tag, the
 * member lookup, the typed discount rate and the writing of a paid or free bill. settle and
 * settleFree both call write. Inside one transaction, write checks the amounts, draws on the held
 * deposit, locks the group's open bills and compares the lines with those the cashier saw. It then
 * takes the bill number and writes the record, payment rows, details, commissions, summaries and
 * deposit moves, and frees every tag. load reads the counter without taking it, so the number
 * written can differ from the one shown, and Outcome::numberChanged reports this. Each refusal in
 * write is thrown before tx.commit().
 */
#include "Checkout.h"

#include "billing/Accounts.h"

#include "billing/OpenBill.h"
#include "billing/Shifts.h"
#include "data/TagState.h"
#include "queries/Summaries.h"

#include "db/PasswordHash.h"
#include "session/Attempts.h"
#include "session/OperationLog.h"
#include "session/ShopInfo.h"
#include "db/Transaction.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Checkout {

namespace {

// The 状态 written to the record and to every detail row: Settled for a paid bill, Free for one
// given away.
const QString Settled = u"已结"_s;
const QString Free = u"免单"_s;

// One row of 手牌消费 as write uses it: prices, amount and waiter go into the details, commission into
// the commission rows, and tag decides which tags are freed.
struct Line
{
    qint64 id = 0;
    QString item;
    Money listPrice;
    Money price;
    qint64 quantity = 0;
    Money amount;
    Money commission;
    QDateTime at;
    QString timed;
    QString waiterNumber;
    QString waiterName;
    QString tag;
};

// Reads the rows in id order, so load's lineIds and write's ids line up, and their comparison
// fails only when a line was added or removed in between.
QList<Line> readLines(const Database &db, const QString &tag)
{
    QList<Line> lines;
    Cursor c = db.query(orderedLinesQuery(tag));
    while (c.next()) {
        Line l;
        l.id = c.integer(u"id"_s);
        l.item = c.text(u"项目名"_s);
        l.listPrice = c.money(u"单价"_s);
        l.price = c.money(u"实际单价"_s);
        l.quantity = c.integer(u"数量"_s);
        l.amount = c.money(u"合计"_s);
        l.commission = c.money(u"提成金额"_s);
        l.at = c.dateTime(u"消费时间"_s);
        l.timed = c.text(u"是否计时"_s);
        l.waiterNumber = c.text(u"服务生编号"_s);
        l.waiterName = c.text(u"服务生姓名"_s);
        l.tag = c.text(u"手牌号码"_s);
        lines.append(l);
    }
    return lines;
}

// Takes the next bill number. The update locks the counter row until the transaction
// ends, so two counters on one server never get the same number.
qint64 takeBillNumber(const Database &db)
{
    // Increment first, then read inside the same transaction, so the value returned is this
    // transaction's own. Example: counter 41 becomes 42 and 42 is returned, the same number load
    // showed as 41 + 1.
    db.execute(Statement(u"update 单据号 set 单据号=单据号+1"_s));
    return db.scalar(Statement(u"select 单据号 from 单据号"_s)).toLongLong();
}

// Locks the member's row until the transaction ends, so that two counters paying from one card
// see each other's payments, and refuses a payment the card cannot cover.
// The credit a card of the type may go below nought by.
Money creditOf(const Database &db, const QString &type)
{
    Money credit;
    Cursor c = db.query(Statement(u"select 透支额度 from 会员类型 where 类型名称="_s).text(type));
    // A type with no row or a null 透支额度 gives no credit, and a negative credit counts as 0, so
    // credit never makes the check stricter than the balance alone.
    if (c.next() && !c.isNull(u"透支额度"_s))
        credit = std::max(Money(), c.money(u"透支额度"_s));
    return credit;
}

// Reads the balance with the member's row locked, using the dialect's lock syntax, and refuses a
// payment that would take it below minus the credit. Example: balance 30, credit 50: a payment of
// 90 leaves -60 and is refused, while 80 leaves exactly -50 and passes.
void checkCardCovers(const Database &db, qint64 memberId, Money payment)
{
    const Dialect dialect = db.dialect();
    Cursor member = db.query(Statement(u"select 卡内金额, 会员类型 from "_s + dialect.lockedTable(u"会员管理"_s) +
                                       u" where id="_s)
                                 .integer(memberId)
                                 .sql(dialect.forUpdate()));
    if (!member.next())
        throw Refusal(u"该会员已被删除,不能卡内扣除!"_s);
    const Money balance = member.money(u"卡内金额"_s);
    const Money credit = creditOf(db, member.text(u"会员类型"_s));
    if (balance - payment < Money() - credit)
        throw BalanceTooLow(balance, credit, payment);
}

// What the settlement is paid with: the payments given, or the received amount by the single
// road's method.
QList<Payments::Payment> paymentsOf(const Database &db, const Settlement &s, Money due)
{
    if (!s.payments.isEmpty())
        return s.payments;
    if (due <= Money()) // a bill of nought, or paid by the deposit: nothing more was paid
        return {};
    // On the single road, Payment::Card maps to the card kind and everything else to cash. The
    // name is the venue's configured method of that kind, and the whole due becomes one payment
    // without a reference.
    const Payments::Kind kind = s.payment == Payment::Card ? Payments::Kind::Card : Payments::Kind::Cash;
    return {Payments::Payment{Payments::methodOfKind(db, kind).name, kind, due, {}}};
}

// The kind of the method of that name; cash for a name the venue no longer lists.
Payments::Kind kindOfMethod(const Database &db, const QString &name)
{
    // Matches by name, and the first method with that name decides the kind.
    for (const Payments::Method &m : Payments::methods(db, false)) {
        if (m.name == name)
            return m.kind;
    }
    return Payments::Kind::Cash;
}

Outcome write(const Database &db, const Settlement &s, const QDateTime &now, bool free)
{
    // Checked before the transaction opens, so an out-of-range amount never reaches the database.
    if (!s.received.isWithinLimit() || !s.consumption.isWithinLimit())
        throw Refusal(amountLimitMessage(), u"实收金额"_s);
    Transaction tx(db);
    const Payments::HeldDeposit deposit = Payments::heldDeposit(db, s.tag);
    // A free bill counts nothing as received, so the whole deposit goes back. Otherwise the
    // deposit pays first, as Checkout.h describes. Example: received 80, deposit 100 gives applied
    // 80, due 0 and refund 20, and paymentsOf then returns no payments.
    const Payments::DepositUse use = Payments::useDeposit(free ? Money() : s.received, deposit.amount);
    const QList<Payments::Payment> payments = free ? QList<Payments::Payment>{} : paymentsOf(db, s, use.due);
    const Money card = Payments::cardAmount(payments);
    // The card share is summed over every payment, and a card share without an identified member
    // is refused before anything is written.
    if (!free && card > Money() && !s.member)
        throw Refusal(cardNeedsMemberMessage());
    if (!free) {
        // The due is the consumption at the typed rate, so a bad rate throws BadRate here.
        // checkSettles then requires the payments to cover use.due. Neither check runs for a free
        // bill.
        checkReceived(applyRate(s.consumption, s.rate), s.received, ShopInfo::readWipeLimit(db), s.mayWaive);
        Payments::checkSettles(use.due, payments);
    }
    // What paid the bill, the deposit first.
    QList<Payments::Payment> paidWith;
    // paidWith puts the deposit's share first, with reference 押金 and the kind of its method. The
    // payment rows, the 结帐方式 summary and the on-account charges are all built from this list.
    if (use.applied > Money())
        paidWith.append({deposit.method, kindOfMethod(db, deposit.method), use.applied, u"押金"_s});
    paidWith.append(payments);
    // Lock the open bills first: a line being added at another counter waits for this
    // settlement, or this settlement sees the line and refuses.
    QStringList released = OpenBill::lockGroup(db, s.tag); // every tag of the bill, each once
    // Lines are read only after the group is locked. A line's tag not yet in released is added, so
    // a tag that carries a line is freed even when it has no open bill of its own.
    const QList<Line> lines = readLines(db, s.tag);
    QList<qint64> ids;
    for (const Line &l : lines) {
        ids.append(l.id);
        if (!released.contains(l.tag))
            released.append(l.tag);
    }
    // The ids, in id order, must equal those the cashier saw. A line added or deleted at another
    // counter throws BillChanged before a bill number is taken.
    if (ids != s.lineIds)
        throw BillChanged();
    // Each line adds its tag, so an empty list means the tag has neither an open bill nor a line.
    if (released.isEmpty())
        throw NothingToSettle(s.tag);

    Outcome out;
    // The number is taken after the line and tag checks. numberChanged compares it with load's
    // counter + 1.
    out.billNumber = takeBillNumber(db);
    out.numberChanged = out.billNumber != s.shownNumber;
    const QString number = QString::number(out.billNumber);
    const QString state = free ? Free : Settled;
    // One shift stamp is shared by the record and every payment row.
    const SqlValue shift = Shifts::stamp(db);

    // 结帐方式 names a plain road only when paidWith is empty, which happens for a free bill or for a
    // bill of nought paid with no deposit.
    QList<std::pair<QString, SqlValue>> record{
        {u"结帐单号"_s, SqlValue::text(number)},
        {u"手牌号码"_s, SqlValue::text(s.tag)},
        {u"进店时间"_s, SqlValue::dateTime(s.arrival)},
        {u"离店时间"_s, SqlValue::dateTime(now)},
        {u"实收金额"_s, SqlValue::money(s.received)},
        {u"消费金额"_s, SqlValue::money(s.consumption)},
        {u"结帐方式"_s, SqlValue::text(paidWith.isEmpty() ? (s.payment == Payment::Card ? u"卡内扣除"_s : u"现金支付"_s)
                                                          : Payments::summary(paidWith))},
        {u"状态"_s, SqlValue::text(state)},
        {u"结帐时间"_s, SqlValue::dateTime(now)},
        {u"顾客姓名"_s, SqlValue::text(s.customerName)},
        {u"备注"_s, SqlValue::text(s.remark)},
        {u"营业员"_s, SqlValue::text(s.operatorName)},
        {u"班次"_s, shift},
    };
    // Only a paid bill records a card number, and a bill without a member records 非会员.
    if (!free)
        record.append({u"会员卡号"_s, SqlValue::text(s.member ? s.member->cardNumber : u"非会员"_s)});
    db.execute(Statement::insert(u"结帐管理"_s, record));

    // Points come from the whole received amount, including the shares the deposit and other
    // methods paid, rounded to whole units.
    if (!free && s.member) {
        // Points and balance change by one statement each, so a payment at another
        // counter at the same moment is not lost.
        db.execute(Statement(u"update 会员管理 set 当前积分=当前积分+"_s)
                       .integer(s.received.roundedToUnits())
                       .sql(u" where id="_s)
                       .integer(s.member->id));
        if (card > Money()) {
            // Coverage is checked here, under the row lock, after the points update on the same
            // row. BalanceTooLow is thrown before commit, so that points change is not committed
            // either.
            checkCardCovers(db, s.member->id, card);
            db.execute(Statement(u"update 会员管理 set 卡内金额=卡内金额-"_s)
                           .money(card)
                           .sql(u" where id="_s)
                           .integer(s.member->id));
        }
    }
    if (!free) {
        // Payments::rows spreads the received amount over paidWith, giving each row its amount and
        // change. Each row is written under the bill's number.
        for (const Payments::Row &row : Payments::rows(s.received, paidWith)) {
            db.execute(Statement::insert(u"结帐支付"_s, {
                                                            {u"单据号"_s, SqlValue::text(number)},
                                                            {u"支付方式"_s, SqlValue::text(row.method)},
                                                            {u"类别"_s, SqlValue::text(Payments::kindText(row.kind))},
                                                            {u"金额"_s, SqlValue::money(row.amount)},
                                                            {u"找零"_s, SqlValue::money(row.change)},
                                                            {u"参考号"_s, SqlValue::text(row.reference)},
                                                            {u"支付时间"_s, SqlValue::dateTime(now)},
                                                            {u"营业员"_s, SqlValue::text(s.operatorName)},
                                                            {u"班次"_s, shift},
                                                        }));
        }
    }

    // Bills on account go on their units' accounts, within each unit's limit.
    for (const Payments::Payment &p : std::as_const(paidWith)) {
        // For an on-account payment, the reference names the unit whose account is charged.
        if (p.kind == Payments::Kind::OnAccount)
            Accounts::charge(db, p.reference, p.amount, number, now, s.operatorName);
    }

    // Sold quantities are gathered only for a paid bill. A free bill still calls addSold, with an
    // empty list.
    QList<Summaries::Sold> sold;
    for (const Line &l : lines) {
        if (!free)
            sold.append({l.item, l.at.date(), l.quantity, l.amount});
        // A detail row is written for every line, paid or free. A free bill's rows show the list
        // price, and a paid bill's rows show the actual price.
        db.execute(Statement::insert(u"结帐明细"_s, {
                                                         {u"单据号"_s, SqlValue::text(number)},
                                                         {u"手牌号码"_s, SqlValue::text(s.tag)},
                                                         {u"顾客姓名"_s, SqlValue::text(s.customerName)},
                                                         {u"消费项目"_s, SqlValue::text(l.item)},
                                                         {u"消费单价"_s, SqlValue::money(free ? l.listPrice : l.price)},
                                                         {u"消费数量"_s, SqlValue::integer(l.quantity)},
                                                         {u"消费金额"_s, SqlValue::money(l.amount)},
                                                         {u"消费时间"_s, SqlValue::dateTime(l.at)},
                                                         {u"是否计时"_s, SqlValue::text(l.timed)},
                                                         {u"服务生编号"_s, SqlValue::text(l.waiterNumber)},
                                                         {u"服务生姓名"_s, SqlValue::text(l.waiterName)},
                                                         {u"营业员"_s, SqlValue::text(s.operatorName)},
                                                         {u"状态"_s, SqlValue::text(state)},
                                                     }));
        // Commission counts only on a paid bill and only when it is above 0. It goes both into the
        // waiter's summary and into a 服务生提成 row, each dated by the settlement day, not by the
        // line's day.
        if (!free && l.commission > Money()) {
            Summaries::addCommission(db, l.waiterNumber, now.date(), l.commission);
            db.execute(Statement::insert(u"服务生提成"_s, {
                                                               {u"编号"_s, SqlValue::text(l.waiterNumber)},
                                                               {u"姓名"_s, SqlValue::text(l.waiterName)},
                                                               {u"结帐时间"_s, SqlValue::date(now.date())},
                                                               {u"提成金额"_s, SqlValue::money(l.commission)},
                                                               {u"单据号"_s, SqlValue::text(number)},
                                                               {u"手牌号码"_s, SqlValue::text(s.tag)},
                                                           }));
        }
    }
    Summaries::addSold(db, sold);
    // Takings are counted by settlement date, as the whole received amount.
    if (!free)
        Summaries::addTakings(db, now.date(), s.received);

    // Both deposit moves are recorded every time, with whatever amounts useDeposit gave, zero
    // included.
    Payments::recordDeposit(db, {s.tag, number, deposit.method, Payments::DepositMove::Applied, use.applied, now,
                                 s.operatorName});
    Payments::recordDeposit(db, {s.tag, number, deposit.method, Payments::DepositMove::Returned, use.refunded, now,
                                 s.operatorName});

    // Deletes the same set that linesQuery gathers: the tag's own lines and, for a master, every
    // line that names it.
    db.execute(Statement(u"delete from  手牌消费  where 主手牌号="_s).text(s.tag).sql(u"  or 手牌号码="_s).text(s.tag));
    // A tag of the group left occupied would take lines onto a bill that no longer exists, and
    // hand them to the next guest of its master: every tag of the bill is freed.
    for (const QString &tag : std::as_const(released)) {
        // Each released tag loses its open bill and is set free, one statement pair per tag.
        db.execute(Statement(u"delete from  手牌开单  where 手牌号码="_s).text(tag));
        db.execute(
            Statement(u"update 手牌管理 set 手牌状态="_s).text(tagStateText(TagState::Free)).sql(u" where 手牌号码="_s).text(tag));
    }
    // A bill given away, or paid below what it came to (a discount, 抹零), is the owner's to see.
    if (free) {
        // A free bill logs the whole consumption. A reduced bill logs the shortfall. Example:
        // consumption 100, rate 0.9, received 88 logs 12 with "消费 100, 打折率 0.9, 应收 90, 实收 88".
        OperationLog::write(db, {OperationLog::Action::FreeBill, s.operatorName, now, s.tag, number, s.consumption,
                                 s.remark});
    } else if (s.received < s.consumption) {
        OperationLog::write(db, {OperationLog::Action::Reduced, s.operatorName, now, s.tag, number,
                                 s.consumption - s.received,
                                 u"消费 %1, 打折率 %2, 应收 %3, 实收 %4"_s.arg(
                                     s.consumption.toString(), s.rate,
                                     applyRate(s.consumption, s.rate).toString(), s.received.toString())});
    }
    // Commit comes last, so everything written above either lands together or, after a throw, is
    // not committed.
    tx.commit();
    return out;
}

} // namespace

// Checks run in order: negative, above due, nothing received, then 抹零. Example: due 90, wipe limit
// 1: received 89.5 falls short by 0.5 and passes, while 89 falls short by 1, which is not below
// the limit, and is refused unless mayWaive.
void checkReceived(Money due, Money received, Money wipeLimit, bool mayWaive)
{
    const QString field = u"实收金额"_s;
    if (received < Money())
        throw Refusal(u"实收金额不能是负数!"_s, field);
    if (received > due)
        throw Refusal(u"实收金额 %1 大于应收金额 %2,请检查输入!"_s.arg(received.toString(), due.toString()), field);
    // Nothing received on a bill of nought passes, since due is 0.
    if (received.isZero() && due > Money())
        throw Refusal(nothingReceivedMessage(), field);
    if (!mayWaive && due - received >= wipeLimit)
        throw Refusal(u"操作失败:实收金额比应收金额 %1 少 %2,抹零须少于 %3;少收更多需要免单权限,"
                      u"请让有此权限的人来操作!"_s.arg(due.toString(), (due - received).toString(), wipeLimit.toString()),
                      field);
}

// The message names the credit only when the member type grants one.
BalanceTooLow::BalanceTooLow(Money balance, Money credit, Money payment)
    : Refusal(credit.isZero()
                  ? u"卡内余额不足!卡内金额 %1,本单需扣 %2."_s.arg(balance.toString(), payment.toString())
                  : u"卡内余额不足!卡内金额 %1,可透支 %2,本单需扣 %3."_s.arg(balance.toString(), credit.toString(),
                                                                        payment.toString()),
              u"实收金额"_s)
{
}

NothingToSettle::NothingToSettle(const QString &tag)
    : Refusal(u"手牌 %1 没有开单,可能已在其他收银台结帐或撤单.请关闭后刷新手牌."_s.arg(tag))
{
}

MemberNotUsable::MemberNotUsable(const QString &state)
    : Refusal(u"该会员卡当前状态为\"%1\",不能使用!"_s.arg(state), u"会员卡号"_s)
{
}

BadRate::BadRate() : Refusal(u"打折率必须是大于0且不大于1的数字!"_s, u"打折率"_s) {}

BillChanged::BillChanged()
    : Refusal(u"这张单的消费明细已被其他收银台改动,请关闭后重新结帐."_s)
{
}

Statement linesQuery(const QString &tag)
{
    // Gathers the tag's own lines and those whose 主手牌号 is the tag, so a master collects its whole
    // group.
    return Statement(u"select * from 手牌消费 where 主手牌号="_s).text(tag).sql(u" or 手牌号码="_s).text(tag);
}

Statement orderedLinesQuery(const QString &tag)
{
    return linesQuery(tag).sql(u" order by id"_s);
}

// A tag without an open bill still gathers its lines, but keeps an empty customer name, a deposit
// of 0 and an invalid arrival.
Bill load(const Database &db, const QString &tag)
{
    Bill bill;
    // The counter is read, not advanced, so the number shown is only a guess until write takes
    // one.
    bill.shownNumber = db.scalar(Statement(u"select 单据号 from 单据号"_s)).toLongLong() + 1;
    Cursor open = db.query(Statement(u"select * from 手牌开单 where 手牌号码="_s).text(tag));
    if (open.next()) {
        bill.customerName = open.text(u"顾客姓名"_s);
        bill.deposit = open.money(u"押金金额"_s);
        bill.depositMethod = open.text(u"押金方式"_s);
        const QString master = open.text(u"主手牌号"_s);
        // Only a tag with no master, or its own master, holds the deposit. A negative stored
        // deposit counts as 0.
        if (master.isEmpty() || master == tag)
            bill.heldDeposit = std::max(Money(), bill.deposit);
        bill.arrival = open.dateTime(u"进店时间"_s);
    }
    for (const Line &l : readLines(db, tag)) {
        bill.lineIds.append(l.id);
        bill.tagList.append(l.tag);
        bill.total += l.amount;
    }
    return bill;
}

std::optional<Member> lookUp(const Database &db, const QString &cardNumber, const QString &password,
                             const QDateTime &now)
{
    // A locked card is refused before any password is compared.
    Attempts::checkNotLocked(db, Attempts::Kind::Member, cardNumber, now);
    std::optional<Member> found;
    bool known = false;
    {
        // Several members may share one card number. Rows are tried in id order, and the first
        // whose password verifies wins.
        Cursor c = db.query(Statement(u"select * from 会员管理 where 会员卡号="_s).text(cardNumber).sql(u" order by id"_s));
        while (!found && c.next()) {
            known = true;
            if (!PasswordHash::verify(password, c.text(u"密码"_s)))
                continue;
            Member m;
            m.id = c.integer(u"id"_s);
            m.cardNumber = c.text(u"会员卡号"_s);
            m.name = c.text(u"会员姓名"_s);
            m.type = c.text(u"会员类型"_s);
            m.points = c.integer(u"当前积分"_s);
            m.balance = c.money(u"卡内金额"_s);
            m.state = c.text(u"当前状态"_s);
            found = m;
        }
    }
    // The read is over before anything is written, so the write waits for another counter's.
    if (!found) {
        // A failure is counted only when the card number exists, so an unknown number adds no
        // attempt.
        if (known)
            Attempts::recordFailure(db, Attempts::Kind::Member, cardNumber, now);
        return std::nullopt;
    }
    // Attempts are cleared before the state check, so a right password on an unusable card clears
    // them and then throws MemberNotUsable.
    Attempts::clear(db, Attempts::Kind::Member, cardNumber);
    if (found->state != u"可用"_s)
        throw MemberNotUsable(found->state);
    return found;
}

std::optional<double> typeRate(const Database &db, const QString &type)
{
    Cursor c = db.query(Statement(u"select * from 会员类型 where 类型名称="_s).text(type));
    if (!c.next())
        return std::nullopt;
    // Returns 1.0, full price, for a known type with a null rate.
    return c.isNull(u"打折率"_s) ? 1.0 : c.real(u"打折率"_s); // a type without a rate gives none
}

QString rateText(double rate)
{
    // A NaN also fails this test, because comparisons with NaN are false, so it is returned as
    // text unrounded.
    if (!(std::abs(rate) <= 1000)) // no rate at all (a row edited by hand): shown as stored, refused when applied
        return QString::number(rate);
    // Rounded as the decimal the rate is written as, so 0.875 shows 0.88 and 0.865 shows 0.87.
    const Money scaled = Money::fromRaw(10000).multipliedBy(rate);
    // Rounds half away from zero. Example: -0.125 scales to -1250, (-1250 - 50) / 100 truncates to
    // -13, shown as "-0.13".
    const qint64 hundredths = (scaled.raw() + (scaled.raw() >= 0 ? 50 : -50)) / 100;
    return QString::number(double(hundredths) / 100.0, 'f', 2);
}

Money applyRate(Money consumption, const QString &rate)
{
    // The rate is parsed as Money, so its precision is Money's. Text that is not a number, 0, a
    // negative rate or anything above 1 is refused. Example: consumption 100 at "0.9" gives 90.
    const std::optional<Money> factor = Money::parse(rate);
    if (!factor || *factor <= Money() || *factor > Money::fromUnits(1))
        throw BadRate();
    return consumption.multipliedBy(double(factor->raw()) / double(Money::Scale));
}

Money cardLimit(const Database &db, qint64 memberId)
{
    // This read takes no lock, so the limit is only a hint for the screen. A deleted member gives
    // 0.
    Cursor member = db.query(Statement(u"select 卡内金额, 会员类型 from 会员管理 where id="_s).integer(memberId));
    if (!member.next())
        return Money();
    return member.money(u"卡内金额"_s) + creditOf(db, member.text(u"会员类型"_s));
}

Outcome settle(const Database &db, const Settlement &s, const QDateTime &now)
{
    // settle and settleFree differ only in the free flag passed to write.
    return write(db, s, now, false);
}

Outcome settleFree(const Database &db, const Settlement &s, const QDateTime &now)
{
    return write(db, s, now, true);
}

QString closingMessage(const Outcome &outcome)
{
    // Plain thanks when the number shown was the one written. Otherwise the message adds the
    // number actually used.
    if (!outcome.numberChanged)
        return u"谢谢光临！"_s;
    return u"谢谢光临！\n结帐单号已被其他收银台使用,本单的结帐单号为 %1."_s.arg(outcome.billNumber);
}

QString noFreeBillPermissionMessage()
{
    return u"操作失败:您没有免单权限,请让有更高权限的人来操作!"_s;
}

QString memberNotFoundMessage()
{
    return u"没有找到该会员的信息，请检查该会员是否处于停用状态，或者是您密码错误！"_s;
}

QString cardNeedsMemberMessage()
{
    return u"卡内扣除前请先输入会员卡号和密码,找到会员后再结帐!"_s;
}

QString nothingReceivedMessage()
{
    return u"实收金额为0:不收钱的帐单请用\"免单[F3]\"结帐."_s;
}

QString amountLimitMessage()
{
    return u"金额超出范围:单笔金额必须小于%1!"_s.arg(Money::limitText());
}

QString badReceivedAmountMessage()
{
    return u"实收金额必须是数字!"_s;
}

} // namespace Checkout

/*
 * Works out a counter's shifts against the database: opening one with a float, summing the records
 * stamped with the open shift into a hand-over sheet, turning that sheet into text lines, and
 * closing the shift with the counted cash. current and stamp find this counter's open shift by
 * OperationLog::counterName, and every later step starts from that shift's row number. The sheet
 * has to be built before close, because close stores the sheet's expected cash rather than working
 * it out again. close only changes a row that is still open, so two hand-overs of one shift cannot
 * both succeed.
 */
#include "Shifts.h"

#include "billing/Payments.h"
#include "db/Transaction.h"
#include "queries/BillState.h"
#include "queries/CurrentConsumption.h"
#include "session/OperationLog.h"

using namespace Qt::StringLiterals;

namespace Shifts {

namespace {

const QString Table = u"班次"_s;
// Cash payment rows carrying this reference are left out of the drawer's cash, because the deposit
// behind them was already counted when it was taken.
const QString Deposit = u"押金"_s; // the reference of the payment a deposit makes

// Reads only the columns a Shift holds from the current row of a 班次 query; the hand-over columns
// are not read.
Shift shiftFrom(const Cursor &c)
{
    Shift s;
    s.id = c.integer(u"id"_s);
    s.counter = c.text(u"收银台"_s);
    s.openedBy = c.text(u"营业员"_s);
    s.opened = c.dateTime(u"开班时间"_s);
    s.openingFloat = c.money(u"备用金"_s);
    return s;
}

// A sum over no rows comes back null, which this turns into nought; so a shift with no matching
// records adds nothing instead of failing.
Money sumOf(const Database &db, const Statement &st)
{
    const QVariant v = db.scalar(st);
    return v.isValid() && !v.isNull() ? db.moneyFrom(v) : Money();
}

// The count and sum of the entries of one action logged at the shift's counter while it was open.
std::pair<qint64, Money> logged(const Database &db, const Shift &shift, const QDateTime &until, const QString &action)
{
    // The window runs from the shift's opening to until, both ends included, and only this
    // counter's entries count. An entry whose amount is null adds nothing to the sum.
    Cursor c = db.query(Statement(u"select count(*), sum(金额) from 操作日志 where 收银台="_s)
                            .text(shift.counter)
                            .sql(u" and 动作="_s)
                            .text(action)
                            .sql(u" and 时间>="_s)
                            .dateTime(shift.opened)
                            .sql(u" and 时间<="_s)
                            .dateTime(until));
    // An aggregate query always yields one row, so this is only a guard: without a row the result
    // is a count of 0 and an amount of nought.
    if (!c.next())
        return {};
    return {c.raw(0).toLongLong(), c.raw(1).isNull() ? Money() : c.money(1)};
}

// Expects the statement to select the method, the count and the sum, in that order. Both callers
// order the groups by their first row, so methods appear in the order they were first used in the
// shift.
QList<MethodTotal> perMethod(const Database &db, Statement st)
{
    QList<MethodTotal> totals;
    Cursor c = db.query(st);
    while (c.next())
        totals.append({c.raw(0).toString(), c.raw(1).toLongLong(), c.money(2)});
    return totals;
}

QString yuan(Money m)
{
    return m.toFixedString(2);
}

} // namespace

// Ordering by id descending makes the newest open shift win if this counter somehow has several
// open.
std::optional<Shift> current(const Database &db)
{
    Cursor c = db.query(Statement(u"select * from 班次 where 收银台="_s)
                            .text(OperationLog::counterName())
                            .sql(u" and 状态="_s)
                            .text(Open)
                            .sql(u" order by id desc"_s));
    if (!c.next())
        return std::nullopt;
    return shiftFrom(c);
}

// max(id) picks the same shift that current would return. With no open shift the value is null, so
// records written then carry no shift and appear on no sheet.
SqlValue stamp(const Database &db)
{
    const QVariant id = db.scalar(Statement(u"select max(id) from 班次 where 收银台="_s)
                                      .text(OperationLog::counterName())
                                      .sql(u" and 状态="_s)
                                      .text(Open));
    return id.isValid() && !id.isNull() ? SqlValue::integer(id.toLongLong()) : SqlValue::null();
}

QString badFloatMessage()
{
    return u"备用金必须是不小于0的数字!"_s;
}

Shift open(const Database &db, const QString &operatorName, const QString &floatText, const QDateTime &now)
{
    // An empty field counts as a float of 0. Text that does not parse, a negative amount or one
    // beyond Money's limit is refused, with the field named 备用金.
    const std::optional<Money> openingFloat = Money::parse(floatText.isEmpty() ? u"0"_s : floatText);
    if (!openingFloat || *openingFloat < Money() || !openingFloat->isWithinLimit())
        throw Refusal(badFloatMessage(), u"备用金"_s);
    // The check for an open shift and the insert share one transaction, so a second login at the
    // same counter finds the first shift instead of opening another.
    Transaction tx(db);
    // A shift that is already open is returned unchanged, with its own float and operator; the
    // float typed now is dropped.
    if (std::optional<Shift> open = current(db)) {
        tx.commit();
        return *open; // taken over as it stands
    }
    Shift s{0, OperationLog::counterName(), operatorName, now, *openingFloat};
    s.id = db.insert(Table, {{u"收银台"_s, SqlValue::text(s.counter)},
                             {u"营业员"_s, SqlValue::text(operatorName)},
                             {u"开班时间"_s, SqlValue::dateTime(now)},
                             {u"备用金"_s, SqlValue::money(s.openingFloat)},
                             {u"状态"_s, SqlValue::text(Open)}});
    OperationLog::write(db, {OperationLog::Action::ShiftOpened, operatorName, now, {}, {}, s.openingFloat,
                             u"班次 %1, 备用金 %2"_s.arg(s.id).arg(yuan(s.openingFloat))});
    tx.commit();
    return s;
}

Sheet sheet(const Database &db, const QDateTime &now)
{
    const std::optional<Shift> open = current(db);
    if (!open)
        throw Refusal(u"本收银台没有当班的班次!"_s);
    Sheet sh;
    sh.shift = *open;
    sh.until = now;
    const qint64 id = open->id;
    // Settled bills supply the count, consumption and received amount; free bills (免单) supply only
    // their count and consumption, since nothing is received for them.
    for (const QString &state : {BillState::Settled, BillState::Free}) {
        Cursor c = db.query(Statement(u"select count(*), sum(消费金额), sum(实收金额) from 结帐管理 where 班次="_s)
                                .integer(id)
                                .sql(u" and 状态="_s)
                                .text(state));
        if (!c.next())
            continue;
        const qint64 n = c.raw(0).toLongLong();
        const Money consumption = c.raw(1).isNull() ? Money() : c.money(1);
        if (state == BillState::Settled) {
            sh.bills = n;
            sh.consumption = consumption;
            sh.received = c.raw(2).isNull() ? Money() : c.money(2);
        } else {
            sh.freeBills = n;
            sh.freeAmount = consumption;
        }
    }
    // Cancelled bills and deleted lines are taken from the operation log, not from the bill
    // tables, because those records are gone from the bills themselves.
    std::tie(sh.cancelledBills, sh.cancelledAmount) = logged(db, *open, now, OperationLog::Action::CancelBill);
    std::tie(sh.deletedLines, sh.deletedAmount) = logged(db, *open, now, OperationLog::Action::DeleteLine);
    sh.payments = perMethod(db, Statement(u"select 支付方式, count(*), sum(金额) from 结帐支付 where 班次="_s)
                                    .integer(id)
                                    .sql(u" group by 支付方式 order by min(id)"_s));
    {
        Cursor c = db.query(Statement(u"select count(*), sum(充值金额) from 会员充值 where 班次="_s).integer(id));
        if (c.next()) {
            sh.recharges = c.raw(0).toLongLong();
            sh.rechargeAmount = c.raw(1).isNull() ? Money() : c.money(1);
        }
    }
    // Only the rows of 类别 '还款' count here; other company-account entries of the shift are left
    // out.
    sh.repayments = perMethod(db, Statement(u"select 支付方式, count(*), sum(金额) from 挂账记录 where 班次="_s)
                                      .integer(id)
                                      .sql(u" and 类别='还款' group by 支付方式 order by min(id)"_s));
    // Sums one kind of deposit move for this shift. With cashOnly, the records are joined to the
    // method table by name and only methods of kind Cash are kept, so a deposit whose method name
    // has no row in 支付方式 adds nothing to the drawer.
    const auto deposits = [&](Payments::DepositMove move, bool cashOnly) {
        Statement st(u"select sum(r.金额) from 押金记录 r"_s);
        if (cashOnly)
            st.sql(u" join 支付方式 m on m.名称 = r.支付方式"_s);
        st.sql(u" where r.班次="_s).integer(id).sql(u" and r.类别="_s).text(Payments::depositMoveText(move));
        if (cashOnly)
            st.sql(u" and m.类别="_s).text(Payments::kindText(Payments::Kind::Cash));
        return sumOf(db, st);
    };
    sh.depositsTaken = deposits(Payments::DepositMove::Taken, false);
    sh.depositsApplied = deposits(Payments::DepositMove::Applied, false);
    sh.depositsReturned = deposits(Payments::DepositMove::Returned, false);
    // Unlike the other figures, this one and openTags are not limited to the shift: they cover
    // every open bill at every counter at the time of the sheet.
    sh.depositsHeld = CurrentConsumption(db).depositsHeld();
    {
        Cursor c = db.query(Statement(u"select 手牌号码 from 手牌开单 order by id"_s));
        while (c.next())
            sh.openTags << c.text(u"手牌号码"_s);
    }
    // The drawer: cash payments (less the deposits they were paid from), cash deposits taken,
    // recharges (paid at the counter), cash repayments; out: cash deposits handed back.
    const Money cashPayments = sumOf(db, Statement(u"select sum(金额) from 结帐支付 where 班次="_s)
                                             .integer(id)
                                             .sql(u" and 类别="_s)
                                             .text(Payments::kindText(Payments::Kind::Cash))
                                             .sql(u" and (参考号 is null or 参考号<>"_s)
                                             .text(Deposit)
                                             .sql(u")"_s));
    // Repayments made to a company account count toward the drawer only when their method is of
    // kind Cash.
    const Money cashRepaid = sumOf(db, Statement(u"select sum(r.金额) from 挂账记录 r join 支付方式 m on m.名称 = r.支付方式"
                                                 u" where r.班次="_s)
                                           .integer(id)
                                           .sql(u" and r.类别='还款' and m.类别="_s)
                                           .text(Payments::kindText(Payments::Kind::Cash)));
    // Worked example: a float of 100, cash payments of 300, a cash deposit taken of 200, recharges
    // of 50 and no cash repayments give a cashIn of 550; a cash deposit of 80 handed back gives a
    // cashOut of 80, so the drawer should hold 570. Recharges count in full, whatever method paid
    // them.
    sh.cashIn = cashPayments + deposits(Payments::DepositMove::Taken, true) + sh.rechargeAmount + cashRepaid;
    sh.cashOut = deposits(Payments::DepositMove::Returned, true);
    return sh;
}

// Each line reads "name: value" with amounts to two decimals. The counted and difference lines are
// added only when a count is given; the difference is counted less expected, so a shortage comes
// out negative.
QStringList sheetLines(const Sheet &s, std::optional<Money> counted)
{
    QStringList lines;
    const auto line = [&lines](const QString &name, const QString &value) { lines << name + u": "_s + value; };
    line(u"收银台"_s, s.shift.counter);
    line(u"开班"_s, s.shift.opened.toString(u"yyyy-MM-dd hh:mm:ss"_s) + u" "_s + s.shift.openedBy);
    line(u"交班"_s, s.until.toString(u"yyyy-MM-dd hh:mm:ss"_s));
    line(u"结帐单数"_s, QString::number(s.bills));
    line(u"消费金额"_s, yuan(s.consumption));
    line(u"实收金额"_s, yuan(s.received));
    line(u"优惠金额"_s, yuan(s.discounts()));
    line(u"免单"_s, u"%1 单 %2"_s.arg(s.freeBills).arg(yuan(s.freeAmount)));
    line(u"撤单"_s, u"%1 单 %2"_s.arg(s.cancelledBills).arg(yuan(s.cancelledAmount)));
    line(u"删除明细"_s, u"%1 条 %2"_s.arg(s.deletedLines).arg(yuan(s.deletedAmount)));
    for (const MethodTotal &m : s.payments)
        line(u"收款-"_s + m.method, u"%1 笔 %2"_s.arg(m.count).arg(yuan(m.amount)));
    line(u"会员充值"_s, u"%1 笔 %2"_s.arg(s.recharges).arg(yuan(s.rechargeAmount)));
    for (const MethodTotal &m : s.repayments)
        line(u"挂账还款-"_s + m.method, u"%1 笔 %2"_s.arg(m.count).arg(yuan(m.amount)));
    line(u"押金收取"_s, yuan(s.depositsTaken));
    line(u"押金抵扣"_s, yuan(s.depositsApplied));
    line(u"押金退还"_s, yuan(s.depositsReturned));
    line(u"在店押金"_s, yuan(s.depositsHeld));
    // When tags are still open, the line gives their number and then the tags separated by spaces.
    line(u"未结手牌"_s, s.openTags.isEmpty() ? u"无"_s : u"%1 块: %2"_s.arg(s.openTags.size()).arg(s.openTags.join(u' ')));
    line(u"备用金"_s, yuan(s.shift.openingFloat));
    line(u"现金收入"_s, yuan(s.cashIn));
    line(u"现金支出"_s, yuan(s.cashOut));
    line(u"应有现金"_s, yuan(s.expectedCash()));
    if (counted) {
        line(u"实点现金"_s, yuan(*counted));
        line(u"差额"_s, yuan(*counted - s.expectedCash()));
    }
    return lines;
}

Money close(const Database &db, const Sheet &s, const QString &countedText, const QString &operatorName,
            const QDateTime &now)
{
    // The counted cash must parse as an amount that is not negative and is within Money's limit;
    // otherwise the refusal names the 实点现金 field.
    const std::optional<Money> counted = Money::parse(countedText);
    if (!counted || *counted < Money() || !counted->isWithinLimit())
        throw Refusal(u"实点现金必须是不小于0的数字!"_s, u"实点现金"_s);
    // The expected cash comes from the sheet as it was built, so records written after the sheet
    // was made do not change what is stored.
    const Money difference = *counted - s.expectedCash();
    Transaction tx(db);
    // The condition on 状态 makes the check and the closing a single step: a shift another window
    // has already closed matches no row.
    const int closed = db.execute(Statement(u"update 班次 set 交班时间="_s)
                                      .dateTime(now)
                                      .sql(u", 交班人="_s)
                                      .text(operatorName)
                                      .sql(u", 实点现金="_s)
                                      .money(*counted)
                                      .sql(u", 应有现金="_s)
                                      .money(s.expectedCash())
                                      .sql(u", 差额="_s)
                                      .money(difference)
                                      .sql(u", 状态="_s)
                                      .text(Closed)
                                      .sql(u" where id="_s)
                                      .integer(s.shift.id)
                                      .sql(u" and 状态="_s)
                                      .text(Open));
    // Throwing here leaves the transaction uncommitted, so nothing is written and nothing is
    // logged.
    if (closed != 1)
        throw Refusal(u"这个班次已经交班,请重新打开交班窗口!"_s);
    OperationLog::write(db, {OperationLog::Action::ShiftClosed, operatorName, now, {}, {}, difference,
                             u"班次 %1, 应有现金 %2, 实点现金 %3, 差额 %4"_s.arg(s.shift.id)
                                 .arg(yuan(s.expectedCash()), yuan(*counted), yuan(difference))});
    tx.commit();
    return difference;
}

} // namespace Shifts

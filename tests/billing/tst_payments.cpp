// How guests pay: the venue's payment methods, a bill paid by several of them (组合支付) with the
// rows it writes and the summary 结帐管理 keeps, the refusals, and the 组合支付 window reached from
// the checkout screen.
#include "app/Board.h"
#include "billing/Accounts.h"
#include "billing/CheckOutUt.h"
#include "billing/Checkout.h"
#include "billing/OpenBill.h"
#include "billing/Payments.h"
#include "billing/ZhZfUt.h"
#include "queries/BillHistory.h"
#include "queries/Turnover.h"
#include "setup/ZfFsUt.h"
#include "support/Fixtures.h"
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;
using Payments::Kind;

namespace {

// A fixed settlement time lets payment rows be found by 支付时间 and takings be grouped by day.
const QDateTime Now(QDate(2026, 12, 9), QTime(12, 30, 0));

// Shorthand for amounts in the tables. The text must parse, because the result of Money::parse is
// dereferenced.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// "会员卡 100; 微信 300 WX8842; 现金 50": a method of the delivered ones, an amount, a reference.
QList<Payments::Payment> paymentsFrom(const QString &text)
{
    // 微信, 支付宝 and 银行卡 all share Kind::External.
    static const QHash<QString, Kind> kinds{{u"现金"_s, Kind::Cash},       {u"会员卡"_s, Kind::Card},
                                            {u"微信"_s, Kind::External},   {u"支付宝"_s, Kind::External},
                                            {u"银行卡"_s, Kind::External}, {u"团购券"_s, Kind::Voucher},
                                            {u"挂账"_s, Kind::OnAccount}};
    QList<Payments::Payment> list;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = part.split(u' ', Qt::SkipEmptyParts);
        list.append({words.at(0), kinds.value(words.at(0)), *Money::parse(words.at(1)), words.value(2)});
    }
    return list;
}

// The payment rows of the one settled bill, "method amount change reference", in the order written.
QStringList paymentRows(const Database &db)
{
    QStringList rows;
    // Each 结帐支付 row is joined to 结帐管理 through 单据号 = 结帐单号, so only rows tied to a settled bill are
    // listed, ordered by id as they were written.
    Cursor c = db.query(Statement(u"select p.*, b.结帐单号 from 结帐支付 p, 结帐管理 b "
                                  "where p.单据号 = b.结帐单号 order by p.id"_s));
    while (c.next()) {
        // trimmed drops the trailing space left when the reference is empty, giving, for example,
        // "现金 34 16".
        rows << u"%1 %2 %3 %4"_s
                    .arg(c.text(u"支付方式"_s), c.money(u"金额"_s).toString(), c.money(u"找零"_s).toString(),
                         c.text(u"参考号"_s))
                    .trimmed();
    }
    return rows;
}

// A bill of 434 on tag A1; member 8001 holds 100 on a card of a type without credit.
struct Venue
{
    // The two lines make 198×2 + 38×1 = 434. The 普通卡 type has rate 1, and the units allow 1000 and
    // 300 on account.
    explicit Venue(const QString &kind) : t(kind)
    {
        const Database &db = t.db();
        addMemberType(db, u"普通卡"_s, 1);
        memberId = addMember(db, u"8001"_s, u"1"_s, u"普通卡"_s, u"100"_s, 0);
        addTag(db, u"A1"_s, u"大厅"_s, u"占用"_s);
        openBill(db, u"A1"_s, u"A1"_s, QDateTime(QDate(2026, 12, 9), QTime(10, 0, 0)));
        addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"198"_s, 1, 2, QString());
        addFullLine(db, u"A1"_s, u"A1"_s, u"茶水"_s, u"38"_s, 1, 1, QString());
        for (const auto &[unit, limit] : {std::pair{u"东方公司"_s, 1000}, std::pair{u"西方公司"_s, 300}})
            Accounts::UnitTable(db).add(
                {{u"名称"_s, SqlValue::text(unit)}, {u"挂账额度"_s, SqlValue::money(Money::fromUnits(limit))}});
    }
    // Each call builds the A1 settlement afresh from the database's current rows.
    Checkout::Settlement settlement() const { return settlementFor(t.db(), u"A1"_s); }
    TestDatabase t;
    qint64 memberId = 0;
};

} // namespace

class TestPayments : public QObject
{
    Q_OBJECT
private slots:
    void aPaymentIsAddedOnlyWithinWhatRemains_data();
    void aPaymentIsAddedOnlyWithinWhatRemains();
    void paymentsSettleTheBillExactlyOrNothingIsWritten_data();
    void paymentsSettleTheBillExactlyOrNothingIsWritten();
    void methodsAreOrderedRenamedAndKeptOnceUsed_data() { TestDatabase::addKindRows(); }
    void methodsAreOrderedRenamedAndKeptOnceUsed();
    void depositsPayFirstAndAreHandedBack_data();
    void depositsPayFirstAndAreHandedBack();
    void theDaysTakingsPerMethodAndAVoucherFoundAgain_data() { TestDatabase::addKindRows(); }
    void theDaysTakingsPerMethodAndAVoucherFoundAgain();
    void aCompanyRepaysWhatItOwesByAMethod_data() { TestDatabase::addKindRows(); }
    void aCompanyRepaysWhatItOwesByAMethod();
    void theWindowPaysByCardWeChatAndCashWithChange();
    void anotherSingleMethodIsOneClick();
};

// The window's rule for each payment added, against a bill of 434.
void TestPayments::aPaymentIsAddedOnlyWithinWhatRemains_data()
{
    // made is the payments already added and next is the one being added. member says whether a
    // member is attached, and refused is the expected start of the refusal.
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("refused"); // the start of the refusal; empty: added
    const QString none;
    // 434 − 100 = 334 remains, so 300 by WeChat fits.
    QTest::newRow("external within what remains") << u"会员卡 100"_s << u"微信 300"_s << true << none;
    QTest::newRow("external exactly what remains") << u"微信 300"_s << u"支付宝 134"_s << false << none;
    // 434 − 400 = 34 remains, and cash of 50 is still added, because the surplus becomes change.
    QTest::newRow("cash above what remains") << u"会员卡 100; 微信 300"_s << u"现金 50"_s << true << none;
    // 434 − 300 = 134 remains, and one cent more by another method is refused.
    QTest::newRow("external above what remains")
        << u"微信 300"_s << u"支付宝 134.01"_s << false << u"支付宝支付 134.01 超过还需支付的 134"_s;
    // After 400 in cash, 34 remains, so a voucher of 35 is refused.
    QTest::newRow("voucher above what remains")
        << u"现金 400"_s << u"团购券 35"_s << false << u"团购券支付"_s;
    QTest::newRow("nothing remains") << u"微信 434"_s << u"现金 1"_s << false << u"本单已付清"_s;
    QTest::newRow("nought") << none << u"现金 0"_s << false << u"支付金额必须大于0"_s;
    QTest::newRow("card without a member") << none << u"会员卡 10"_s << false << u"会员卡支付前"_s;
    // The card's limit is the 100 passed to checkAdd; 60 + 40 reaches it exactly, and 40.01 goes
    // over.
    QTest::newRow("card up to its limit") << u"会员卡 60"_s << u"会员卡 40"_s << true << none;
    QTest::newRow("card beyond its limit")
        << u"会员卡 60"_s << u"会员卡 40.01"_s << true << u"卡内余额不足"_s;
    // 挂账 needs its unit as the reference word; with 东方公司 named, 34 + 400 = 434 fits.
    QTest::newRow("on account of a unit") << u"现金 34"_s << u"挂账 400 东方公司"_s << false << none;
    QTest::newRow("on account without its unit") << none << u"挂账 100"_s << false << u"挂账请在参考号中选择挂账单位"_s;
}

void TestPayments::aPaymentIsAddedOnlyWithinWhatRemains()
{
    QFETCH(QString, made);
    QFETCH(QString, next);
    QFETCH(bool, member);
    QFETCH(QString, refused);
    QString said;
    try {
        // checkAdd either returns or throws a Refusal. The 100 passed last is the card limit the
        // card rows rely on.
        Payments::checkAdd(m("434"), paymentsFrom(made), paymentsFrom(next).first(), member, m("100"));
    } catch (const Refusal &r) {
        said = r.text();
        // The box to put right: the unit's for a bill on account without one, else the amount.
        QCOMPARE(r.field(), said.startsWith(u"挂账请"_s) ? u"参考号"_s : u"金额"_s);
    }
    if (refused.isEmpty())
        QCOMPARE(said, QString());
    else
        QVERIFY2(said.startsWith(refused), qPrintable(said));
}

// A bill of 434, the member's card holding 100: the rows written, the summary, the card's balance
// and what remains of the bill, or the refusal and nothing written.
void TestPayments::paymentsSettleTheBillExactlyOrNothingIsWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("payments"); // empty: the single road, cash or card as `card` says
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("summary"); // 结帐方式, or the start of the refusal
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("balance"); // the card's balance afterwards
    // Every case is repeated for each available database kind.
    for (const QString &kind : TestDatabase::availableKinds()) {
        const QByteArray k = kind.toLatin1();
        // The card's 100 plus WeChat's 300 leave 34, so the 50 in cash is recorded as 34 with 16
        // change, and the card goes from 100 to 0.
        QTest::addRow("%s: card, WeChat and cash with change", k.constData())
            << kind << u"会员卡 100; 微信 300 WX20261209001; 现金 50"_s << false << u"组合支付"_s
            << QStringList{u"会员卡 100 0"_s, u"微信 300 0 WX20261209001"_s, u"现金 34 16"_s} << u"0"_s;
        QTest::addRow("%s: two external methods exactly", k.constData())
            << kind << u"微信 400; 支付宝 34"_s << false << u"组合支付"_s
            << QStringList{u"微信 400 0"_s, u"支付宝 34 0"_s} << u"100"_s;
        // Two payments by one method are summarised under that method's name, not as 组合支付.
        QTest::addRow("%s: one method twice is that method", k.constData())
            << kind << u"团购券 200 Q1; 团购券 234 Q2"_s << false << u"团购券"_s
            << QStringList{u"团购券 200 0 Q1"_s, u"团购券 234 0 Q2"_s} << u"100"_s;
        QTest::addRow("%s: WeChat alone", k.constData())
            << kind << u"微信 434"_s << false << u"微信"_s << QStringList{u"微信 434 0"_s} << u"100"_s;
        // An empty payments list takes the single road chosen by `card`. Cash settles all 434 in
        // one row.
        QTest::addRow("%s: the cash road", k.constData())
            << kind << QString() << false << u"现金支付"_s << QStringList{u"现金 434 0"_s} << u"100"_s;
        // The card road tries to take all 434 from a card holding 100 and is refused.
        QTest::addRow("%s: the card road", k.constData())
            << kind << QString() << true << u"卡内余额不足"_s << QStringList{} << u"100"_s;
        // 300 + 100 = 400 leaves the bill 34 short.
        QTest::addRow("%s: not covering the bill", k.constData())
            << kind << u"微信 300; 现金 100"_s << false << u"支付不足:应收 434,已付 400,还需支付 34"_s
            << QStringList{} << u"100"_s;
        // Non-cash payments total 300 + 135 = 435, one more than 434; only cash may go over.
        QTest::addRow("%s: other than cash above the bill", k.constData())
            << kind << u"微信 300; 支付宝 135"_s << false << u"现金以外的支付合计 435 超过应收 434"_s
            << QStringList{} << u"100"_s;
        QTest::addRow("%s: on account within the limit", k.constData())
            << kind << u"挂账 400 东方公司; 现金 34"_s << false << u"组合支付"_s
            << QStringList{u"挂账 400 0 东方公司"_s, u"现金 34 0"_s} << u"100"_s;
        // 400 exceeds 西方公司's limit of 300 even though it owes nothing yet.
        QTest::addRow("%s: on account beyond the limit", k.constData())
            << kind << u"挂账 400 西方公司; 现金 34"_s << false
            << u"挂账单位\"西方公司\"挂账额度 300,已欠 0,本单挂账 400 将超过额度"_s << QStringList{} << u"100"_s;
        QTest::addRow("%s: on account without a unit", k.constData())
            << kind << u"挂账 434"_s << false << u"挂账请在参考号中选择挂账单位"_s << QStringList{} << u"100"_s;
        QTest::addRow("%s: on account of an unknown unit", k.constData())
            << kind << u"挂账 434 南方公司"_s << false << u"没有挂账单位\"南方公司\""_s << QStringList{} << u"100"_s;
        // One cent above the card's 100 is refused.
        QTest::addRow("%s: card above its balance", k.constData())
            << kind << u"会员卡 100.01; 现金 333.99"_s << false << u"卡内余额不足"_s << QStringList{}
            << u"100"_s;
    }
}

void TestPayments::paymentsSettleTheBillExactlyOrNothingIsWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, payments);
    QFETCH(bool, card);
    QFETCH(QString, summary);
    QFETCH(QStringList, rows);
    QFETCH(QString, balance);
    Venue v(kind);
    const Database &db = v.t.db();
    Checkout::Settlement s = v.settlement();
    s.member = Checkout::lookUp(db, u"8001"_s, u"1"_s);
    s.payments = paymentsFrom(payments);
    // The single road is set even when payments is filled; the cases give an empty list only for
    // the cash and card roads.
    s.payment = card ? Checkout::Payment::Card : Checkout::Payment::Cash;
    QString refused;
    try {
        Checkout::settle(db, s, Now);
    } catch (const Refusal &r) {
        refused = r.text();
    }
    // An empty rows list marks a case that must be refused.
    if (rows.isEmpty()) {
        QVERIFY2(refused.startsWith(summary), qPrintable(refused));
        QCOMPARE(count(db, u"结帐管理"_s), 0);
        QCOMPARE(count(db, u"结帐支付"_s), 0);
        // Both bill lines remain and no ledger entry is written, so a refusal leaves nothing
        // partial.
        QCOMPARE(count(db, u"手牌消费"_s), 2);
        QCOMPARE(count(db, Accounts::Ledger), 0);
    } else {
        QCOMPARE(refused, QString());
        QCOMPARE(db.scalar(Statement(u"select 结帐方式 from 结帐管理"_s)).toString(), summary);
        // 实收 and the sum of the rows are both 434, so the cash row holds what it covered, not what
        // was handed over.
        QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 实收金额 from 结帐管理"_s))), m("434"));
        QCOMPARE(paymentRows(db), rows);
        // Every row carries the operator and the fixed time.
        QCOMPARE(db.scalar(Statement(u"select count(*) from 结帐支付 where 营业员='收银员甲' and 支付时间="_s)
                               .dateTime(Now))
                     .toLongLong(),
                 rows.size());
        // What the bill received by every method is what it received.
        QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select sum(金额) from 结帐支付"_s))), m("434"));
    }
    // The balance is checked in both branches, so a refused bill leaves the card at 100.
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 卡内金额 from 会员管理"_s))).toString(), balance);
}

void TestPayments::methodsAreOrderedRenamedAndKeptOnceUsed()
{
    QFETCH(QString, kind);
    Venue v(kind);
    const Database &db = v.t.db();
    // Joins the names of Payments::methods, either all of them or only the enabled ones, in the
    // order returned.
    const auto names = [&db](bool enabledOnly) {
        QStringList list;
        for (const Payments::Method &method : Payments::methods(db, enabledOnly))
            list << method.name;
        return list.join(u' ');
    };
    // The methods as seeded, in their default order.
    QCOMPARE(names(true), u"现金 会员卡 银行卡 微信 支付宝 团购券 挂账"_s);
    const Payments::MethodTable table(db);
    const auto idOf = [&db](const QString &name) {
        return db.scalar(Statement(u"select id from 支付方式 where 名称="_s).text(name)).toLongLong();
    };
    // A move of -1 puts 微信 ahead of 银行卡. Moving 现金, which is already first, changes nothing.
    table.move(idOf(u"微信"_s), -1);
    table.move(idOf(u"现金"_s), -1); // already first
    // The name is stored trimmed, as 美团券.
    table.change(idOf(u"团购券"_s), {{u"名称"_s, SqlValue::text(u" 美团券 "_s)}});
    // A disabled method drops out of the enabled list but keeps its place in the full list.
    table.change(idOf(u"挂账"_s), {{u"启用"_s, SqlValue::boolean(false)}});
    // A newly added method goes to the end.
    const qint64 added =
        table.add({{u"名称"_s, SqlValue::text(u"云闪付"_s)}, {u"类别"_s, SqlValue::text(u"外部"_s)}});
    QCOMPARE(names(true), u"现金 会员卡 微信 银行卡 支付宝 美团券 云闪付"_s);
    QCOMPARE(names(false), u"现金 会员卡 微信 银行卡 支付宝 美团券 挂账 云闪付"_s);
    // Among External methods, 微信 now comes first in the order.
    QCOMPARE(Payments::methodOfKind(db, Kind::External).name, u"微信"_s);

    // Three changes are refused: a name already in use, a blank name, and a category that is not
    // known.
    QVERIFY_THROWS_EXCEPTION(Refusal, table.change(added, {{u"名称"_s, SqlValue::text(u"微信"_s)}}));
    QVERIFY_THROWS_EXCEPTION(
        Refusal, table.add({{u"名称"_s, SqlValue::text(u" "_s)}, {u"类别"_s, SqlValue::text(u"外部"_s)}}));
    QVERIFY_THROWS_EXCEPTION(
        Refusal, table.add({{u"名称"_s, SqlValue::text(u"支票"_s)}, {u"类别"_s, SqlValue::text(u"支票"_s)}}));

    // Paid with once, a method stays; one never used goes.
    Checkout::Settlement s = v.settlement();
    // 云闪付 400 plus cash 34 settles the 434 bill, so a payment row now names 云闪付.
    s.payments = paymentsFrom(u"现金 34"_s);
    s.payments.prepend({u"云闪付"_s, Kind::External, m("400"), u"YS1"_s});
    Checkout::settle(db, s, Now);
    // A method named by a payment row can't be removed, but 支付宝, never paid with here, can.
    QVERIFY_THROWS_EXCEPTION(Payments::MethodInUse, table.remove(added));
    table.remove(idOf(u"支付宝"_s));
    QCOMPARE(names(false), u"现金 会员卡 微信 银行卡 美团券 挂账 云闪付"_s);
}

// A deposit taken on opening by its method pays the bill first; what it holds beyond the bill is
// handed back, and all of it when the bill is cancelled or waived. The bill is 434.
void TestPayments::depositsPayFirstAndAreHandedBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("deposit"); // "amount method"
    QTest::addColumn<QString>("end");     // settle, free or cancel
    QTest::addColumn<QString>("payments");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("rows");     // 结帐支付
    QTest::addColumn<QStringList>("deposits"); // 押金记录: move, amount, method, whether it names the bill
    for (const QString &kind : TestDatabase::availableKinds()) {
        const QByteArray k = kind.toLatin1();
        // A cash deposit of 100 plus 334 in cash gives two cash rows, so the summary stays 现金支付.
        // The deposit's row is marked 押金.
        QTest::addRow("%s: cash deposit, the rest in cash", k.constData())
            << kind << u"100 现金"_s << u"settle"_s << u"现金 334"_s << u"现金支付"_s
            << QStringList{u"现金 100 0 押金"_s, u"现金 334 0"_s}
            << QStringList{u"收取 100 现金 -"_s, u"抵扣 100 现金 bill"_s};
        // A WeChat deposit plus cash makes two methods, hence 组合支付. 400 in cash against the 334
        // left gives 66 change.
        QTest::addRow("%s: WeChat deposit, the rest in cash with change", k.constData())
            << kind << u"100 微信"_s << u"settle"_s << u"现金 400"_s << u"组合支付"_s
            << QStringList{u"微信 100 0 押金"_s, u"现金 334 66"_s}
            << QStringList{u"收取 100 微信 -"_s, u"抵扣 100 微信 bill"_s};
        // A deposit of 500 covers all 434 alone; 500 − 434 = 66 is handed back as 退还 against the
        // bill.
        QTest::addRow("%s: deposit above the bill", k.constData())
            << kind << u"500 现金"_s << u"settle"_s << QString() << u"现金支付"_s
            << QStringList{u"现金 434 0 押金"_s}
            << QStringList{u"收取 500 现金 -"_s, u"抵扣 434 现金 bill"_s, u"退还 66 现金 bill"_s};
        // Cancelling hands back the whole 100 and writes no payment rows, and neither deposit move
        // names a bill.
        QTest::addRow("%s: cancelled", k.constData())
            << kind << u"100 支付宝"_s << u"cancel"_s << QString() << QString() << QStringList{}
            << QStringList{u"收取 100 支付宝 -"_s, u"退还 100 支付宝 -"_s};
        // Waiving hands the deposit back against the bill and writes no payment rows, yet 结帐方式
        // still reads 现金支付.
        QTest::addRow("%s: waived", k.constData())
            << kind << u"100 现金"_s << u"free"_s << QString() << u"现金支付"_s << QStringList{}
            << QStringList{u"收取 100 现金 -"_s, u"退还 100 现金 bill"_s};
    }
}

void TestPayments::depositsPayFirstAndAreHandedBack()
{
    QFETCH(QString, kind);
    QFETCH(QString, deposit);
    QFETCH(QString, end);
    QFETCH(QString, payments);
    QFETCH(QString, summary);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, deposits);
    TestDatabase t(kind);
    const Database &db = t.db();
    addRoomType(db, u"大厅"_s);
    for (const QString &tag : {u"A1"_s, u"A2"_s})
        addTag(db, tag, u"大厅"_s, u"可用"_s);
    OpenBill::Request open;
    open.master = u"A1"_s;
    open.tags = {u"A1"_s, u"A2"_s}; // A2's row repeats the deposit; only the master's is held
    open.roomType = u"大厅"_s;
    // The deposit text is split at its first space into an amount and a method.
    open.deposit = deposit.section(u' ', 0, 0);
    open.depositMethod = deposit.section(u' ', 1, 1);
    open.operatorName = u"收银员甲"_s;
    open.now = Now.addSecs(-3600);
    OpenBill::open(db, open);
    // Lines are added on both tags under master A1: 198×2 on A1 and 38×1 on A2 make 434 across the
    // group.
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"198"_s, 1, 2, QString());
    addFullLine(db, u"A2"_s, u"A1"_s, u"茶水"_s, u"38"_s, 1, 1, QString());

    // Loaded by the master, the bill holds the deposit; loaded by A2, it holds none.
    const Checkout::Bill bill = Checkout::load(db, u"A1"_s);
    QCOMPARE(bill.heldDeposit, *Money::parse(open.deposit));
    QCOMPARE(Checkout::load(db, u"A2"_s).heldDeposit, Money());
    if (end == u"cancel"_s) {
        Board::cancelBill(db, u"A1"_s, u"收银员甲"_s, Now);
    } else {
        // The settlement is assembled by hand from the loaded bill, with both consumption and
        // received set to its total.
        Checkout::Settlement s;
        s.tag = u"A1"_s;
        s.shownNumber = bill.shownNumber;
        s.lineIds = bill.lineIds;
        s.arrival = bill.arrival;
        s.consumption = bill.total;
        s.received = bill.total;
        s.operatorName = u"收银员甲"_s;
        s.payments = paymentsFrom(payments);
        if (end == u"free"_s)
            Checkout::settleFree(db, s, Now);
        else
            Checkout::settle(db, s, Now);
        QCOMPARE(db.scalar(Statement(u"select 结帐方式 from 结帐管理"_s)).toString(), summary);
    }
    QCOMPARE(paymentRows(db), rows);
    QStringList moves;
    // Each deposit move is reduced to its category, amount and method, plus a last column: "bill"
    // if 单据号 is the settled bill's number, "-" if it is empty, or the raw value otherwise.
    Cursor c = db.query(Statement(u"select * from 押金记录 order by id"_s));
    while (c.next()) {
        QCOMPARE(c.text(u"手牌号码"_s), u"A1"_s);
        QCOMPARE(c.text(u"营业员"_s), u"收银员甲"_s);
        moves << u"%1 %2 %3 %4"_s.arg(c.text(u"类别"_s), c.money(u"金额"_s).toString(), c.text(u"支付方式"_s),
                                      c.text(u"单据号"_s) == QString::number(bill.shownNumber) ? u"bill"_s
                                      : c.text(u"单据号"_s).isEmpty()                          ? u"-"_s
                                                                      : c.text(u"单据号"_s));
    }
    QCOMPARE(moves, deposits);
}

// The checkout screen's 组合支付[F4] opens the window; 434 is paid with 100 from the card, 300 by
// WeChat with its transaction number and 50 in cash, 16 handed back.
void TestPayments::theDaysTakingsPerMethodAndAVoucherFoundAgain()
{
    QFETCH(QString, kind);
    Venue v(kind);
    const Database &db = v.t.db();
    // Settles A1, then reopens it with a 217×2 = 434 line, so each call finds a bill of the same
    // amount.
    const auto settle = [&](const QString &payments, const QDateTime &when, bool free = false) {
        Checkout::Settlement s = v.settlement();
        s.member = Checkout::lookUp(db, u"8001"_s, u"1"_s);
        s.payments = paymentsFrom(payments);
        free ? Checkout::settleFree(db, s, when) : Checkout::settle(db, s, when);
        openBill(db, u"A1"_s, u"A1"_s, when);
        addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"217"_s, 1, 2, QString());
    };
    // Cash 50 against the 34 left: 34 is taken and 16 handed back.
    settle(u"会员卡 100; 微信 300 WX1; 现金 50"_s, Now);
    settle(u"团购券 400 MT-2026-0042; 支付宝 34"_s, Now.addSecs(3600));
    settle(u"微信 434"_s, Now.addSecs(7200), true);  // given away: no takings
    settle(u"现金 434"_s, Now.addDays(1));           // another day
    // Only the three settlements dated Now's day fall within the period; the one a day later is
    // excluded.
    const Period day = Period::day(Now.date());
    QStringList byMethod;
    Money all;
    for (const Turnover::MethodTakings &t : Turnover(db).takingsByMethod(day)) {
        byMethod << t.method + u' ' + t.amount.toString();
        all += t.amount;
    }
    // In the methods' order; cash is what stayed in the drawer (50 handed over, 16 back).
    QCOMPARE(byMethod, (QStringList{u"现金 34"_s, u"会员卡 100"_s, u"微信 300"_s, u"支付宝 34"_s, u"团购券 400"_s}));
    // The amounts per method, 34 + 100 + 300 + 34 + 400 = 868, must equal the day's total.
    QCOMPARE(all, Turnover(db).total(day));

    // The voucher's number finds its bill in the history, typed in part and as typed.
    Cursor found = db.query(BillHistory::searchRecords(BillHistory::PaymentReference, u"2026-0042"_s));
    QVERIFY(found.next());
    QCOMPARE(found.text(u"结帐方式"_s), u"组合支付"_s);
    QVERIFY(!found.next());
    // MT_2026 would match MT-2026 if '_' acted as a single-character wildcard, so finding nothing
    // shows the text is matched as typed.
    QVERIFY(!db.query(BillHistory::searchRecords(BillHistory::PaymentReference, u"MT_2026"_s)).next());
}

void TestPayments::aCompanyRepaysWhatItOwesByAMethod()
{
    QFETCH(QString, kind);
    Venue v(kind);
    const Database &db = v.t.db();
    Checkout::Settlement s = v.settlement();
    // The whole 434 goes on account of 东方公司, within its limit of 1000.
    s.payments = paymentsFrom(u"挂账 434 东方公司"_s);
    Checkout::settle(db, s, Now);
    const auto owed = [&] {
        return db.moneyFrom(db.scalar(Statement(u"select 欠款 from 挂账单位 where 名称 = '东方公司'"_s))).toString();
    };
    QCOMPARE(owed(), u"434"_s);
    // Returns the Refusal's text, or an empty string when the action succeeds.
    const auto refusal = [&](const std::function<void()> &action) {
        try {
            action();
        } catch (const Refusal &r) {
            return r.text();
        }
        return QString();
    };
    // Repaying one cent more than the 434 owed is refused.
    QCOMPARE(refusal([&] { Accounts::repay(db, u"东方公司"_s, m("434.01"), u"现金"_s, Now, u"收银员甲"_s); }),
             u"还款 434.01 超过欠款 434!"_s);
    QCOMPARE(refusal([&] { Accounts::repay(db, u"东方公司"_s, Money(), u"现金"_s, Now, u"收银员甲"_s); }),
             u"还款金额必须大于0!"_s);
    // 434 − 234 = 200 is still owed.
    Accounts::repay(db, u"东方公司"_s, m("234"), u"微信"_s, Now.addSecs(60), u"收银员甲"_s);
    QCOMPARE(owed(), u"200"_s);

    // A unit that owes is kept; renamed, its ledger follows it.
    const qint64 row = db.scalar(Statement(u"select id from 挂账单位 where 名称 = '东方公司'"_s)).toLongLong();
    QCOMPARE(refusal([&] { Accounts::UnitTable(db).remove(row); }), u"挂账单位\"东方公司\"还欠 200,不能删除!"_s);
    // After the rename, the statement for the new name lists both the charge and the repayment.
    Accounts::UnitTable(db).change(row, {{u"名称"_s, SqlValue::text(u"东方集团"_s)}});
    QStringList ledger;
    Cursor c = db.query(Accounts::statement(u"东方集团"_s, Period::day(Now.date())));
    while (c.next())
        ledger << u"%1 %2 %3"_s.arg(c.text(u"类别"_s), c.money(u"金额"_s).toString(), c.text(u"支付方式"_s)).trimmed();
    // The 挂账 row has no payment method, so it trims to two words.
    QCOMPARE(ledger, (QStringList{u"挂账 434"_s, u"还款 234 微信"_s}));
}

void TestPayments::theWindowPaysByCardWeChatAndCashWithChange()
{
    Venue v(u"sqlite"_s);
    const Database &db = v.t.db();
    RunState run = runState(db, v.t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    TCheckOutFm screen(rig.context, u"A1"_s);
    screen.show();
    // The card and password are each confirmed with Return; after that the screen holds the
    // member.
    childNamed<QLineEdit>(&screen, u"EditCard"_s)->setText(u"8001"_s);
    QTest::keyClick(childNamed<QLineEdit>(&screen, u"EditCard"_s), Qt::Key_Return);
    childNamed<QLineEdit>(&screen, u"EditPassword"_s)->setText(u"1"_s);
    QTest::keyClick(childNamed<QLineEdit>(&screen, u"EditPassword"_s), Qt::Key_Return);
    QVERIFY(screen.member().has_value());

    QStringList seen; // 应收 已付 还需支付 找零, after each step
    // Only the 组合支付 window, object name TZhZfFm, is driven; any other dialog is left alone.
    ModalCloser closer([&](QDialog *d) {
        if (d->objectName() != u"TZhZfFm"_s)
            return;
        // Records the four labels due, paid, remaining and change as one string after each step.
        const auto sums = [&] {
            QStringList s;
            for (const char *name : {"lblDue", "lblPaid", "lblRemaining", "lblChange"})
                s << childNamed<QLabel>(d, QString::fromLatin1(name))->text();
            seen << s.join(u' ');
        };
        auto *method = childNamed<QComboBox>(d, u"MethodBox"_s);
        auto *amount = childNamed<QLineEdit>(d, u"EditAmount"_s);
        auto *reference = childNamed<QLineEdit>(d, u"EditReference"_s);
        // Picks the method and asserts the reference box is enabled exactly when a reference is
        // given: for WeChat, not for the card or cash. Then it fills the fields, presses add and
        // records the sums.
        const auto pay = [&](const QString &name, const QString &value, const QString &ref = {}) {
            method->setCurrentText(name);
            QCOMPARE(reference->isEnabled(), !ref.isEmpty());
            amount->setText(value);
            if (!ref.isEmpty())
                reference->setText(ref);
            QTest::mouseClick(childNamed<QPushButton>(d, u"ButtonAdd"_s), Qt::LeftButton);
            sums();
        };
        sums();
        QCOMPARE(amount->text(), u"434"_s); // what remains is offered
        pay(u"会员卡"_s, u"100"_s);
        pay(u"微信"_s, u"400"_s, u"WX20261209001"_s); // above what remains: refused
        pay(u"微信"_s, u"300"_s, u"WX20261209001"_s);
        // 34 remains, so cash of 50 leaves 16 in change.
        pay(u"现金"_s, u"50"_s);
        // When the variable is set, the window is saved as an image to that path before
        // confirming.
        if (const QByteArray shot = qgetenv("VESK_PAY_SHOT"); !shot.isEmpty())
            d->grab().save(QString::fromLocal8Bit(shot));
        QTest::mouseClick(childNamed<QPushButton>(d, u"ButtonOk"_s), Qt::LeftButton);
    });
    QTest::mouseClick(childNamed<QPushButton>(&screen, u"ButtonSplit"_s), Qt::LeftButton);

    QCOMPARE(closer.captions, QStringList{u"组合支付"_s});
    // The four sums move as follows: 434 due at the start; after the card's 100, 334 remains; the
    // refused 400 leaves everything unchanged; after WeChat's 300, 34 remains; after cash 50, 450
    // is paid, 0 remains and 16 is change.
    QCOMPARE(seen, (QStringList{u"434 0 434 0"_s, u"434 100 334 0"_s, u"434 100 334 0"_s, u"434 400 34 0"_s,
                                u"434 450 0 16"_s}));
    // Two prompts are expected: the refusal of the 400 and the closing thanks.
    QCOMPARE(prompt.shown.size(), 2);
    QVERIFY2(prompt.shown.first().startsWith(u"微信支付 400 超过还需支付的 334"_s),
             qPrintable(prompt.shown.first()));
    QCOMPARE(prompt.shown.last(), u"谢谢光临！"_s);
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(paymentRows(db),
             (QStringList{u"会员卡 100 0"_s, u"微信 300 0 WX20261209001"_s, u"现金 34 16"_s}));
    QCOMPARE(db.scalar(Statement(u"select 结帐方式 from 结帐管理"_s)).toString(), u"组合支付"_s);
    // The card's 100 is used up.
    QCOMPARE(db.moneyFrom(db.scalar(Statement(u"select 卡内金额 from 会员管理"_s))), Money());
}

void TestPayments::anotherSingleMethodIsOneClick()
{
    Venue v(u"sqlite"_s);
    const Database &db = v.t.db();
    // 银行卡 is disabled before the screen is built, so it must not be offered.
    db.execute(Statement(u"update 支付方式 set 启用="_s).boolean(false).sql(u" where 名称='银行卡'"_s));
    RunState run = runState(db, v.t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    TCheckOutFm screen(rig.context, u"A1"_s);
    screen.show();
    QStringList offered;
    QRadioButton *alipay = nullptr;
    for (QRadioButton *radio : screen.findChildren<QRadioButton *>()) {
        offered << radio->text();
        if (radio->text() == u"支付宝"_s)
            alipay = radio;
    }
    // Cash and card appear as 现金支付 and 卡内扣除. The disabled 银行卡 is absent, and 挂账 is not offered as
    // a single method even though it is enabled.
    QCOMPARE(offered, (QStringList{u"现金支付"_s, u"卡内扣除"_s, u"微信"_s, u"支付宝"_s, u"团购券"_s}));
    QTest::mouseClick(alipay, Qt::LeftButton);
    // One choice and one press settle the bill, with no further window.
    QTest::mouseClick(childNamed<QPushButton>(&screen, u"ButtonSettle"_s), Qt::LeftButton);
    QCOMPARE(prompt.shown, QStringList{u"谢谢光临！"_s});
    QCOMPARE(paymentRows(db), QStringList{u"支付宝 434 0"_s});
    // A single method's settlement is summarised under that method's name.
    QCOMPARE(db.scalar(Statement(u"select 结帐方式 from 结帐管理"_s)).toString(), u"支付宝"_s);
}

QTEST_MAIN(TestPayments)
#include "tst_payments.moc"

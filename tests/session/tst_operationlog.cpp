// The operation log: every action it records writes exactly one entry, with what the owner needs
// to see, in the action's own transaction; an action refused or failed writes none; clearing
// the history keeps the log.
#include "admin/CzRzUt.h"
#include "app/Board.h"
#include "billing/Checkout.h"
#include "billing/Consumption.h"
#include "billing/TagMoves.h"
#include "data/DataClear.h"
#include "members/Members.h"
#include "session/Approval.h"
#include "session/Attempts.h"
#include "session/Login.h"
#include "session/ShopInfo.h"
#include "session/OperationLog.h"
#include "session/Operators.h"
#include "setup/Catalogue.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "widgets/DataGrid.h"
#include "widgets/PeriodPicker.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// Every action below is stamped with this fixed time, so the expected entries and the ten-minute
// approval boundary in the approval test do not depend on the clock.
const QDateTime Now(QDate(2026, 12, 13), QTime(21, 30, 0));
const QString Cashier = u"收银员甲"_s;

// The log as "动作|营业员|手牌|单据号|金额|内容", oldest first.
QStringList logOf(const Database &db)
{
    QStringList rows;
    Cursor c = db.query(Statement(u"select * from 操作日志 order by id"_s));
    while (c.next())
        rows << QStringList{c.text(u"动作"_s), c.text(u"营业员"_s), c.text(u"手牌号码"_s), c.text(u"单据号"_s),
                            c.isNull(u"金额"_s) ? QString() : c.money(u"金额"_s).toString(), c.text(u"内容"_s)}
                    .join(u'|');
    return rows;
}

// A hall with A1 (a bill of 88 × 2 and a tea of 15, deposit 50) and A2 (a bill of 30) open, A3
// free; a member 8001 with 500 on the card; an item 足疗 in the catalogue.
void addVenue(const Database &db)
{
    // The A1 bill totals 88 × 2 + 15 = 191, the amount the 撤单 entry expects. A2 is occupied and A3
    // is free, which is what lets 换牌 to A3 succeed and a move onto A2 be refused.
    addRoomType(db, u"大厅"_s);
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s})
        addTag(db, tag, u"大厅"_s, tag == u"A3"_s ? u"可用"_s : u"占用"_s);
    openBill(db, u"A1"_s, u"A1"_s, Now.addSecs(-3600), u"50"_s);
    openBill(db, u"A2"_s, u"A2"_s, Now.addSecs(-3600));
    addFullLine(db, u"A1"_s, u"A1"_s, u"足疗"_s, u"88"_s, 1, 2, u"10"_s);
    addFullLine(db, u"A1"_s, u"A1"_s, u"茶水"_s, u"15"_s, 1, 1, u"0"_s);
    addFullLine(db, u"A2"_s, u"A2"_s, u"可乐"_s, u"30"_s, 1, 1, u"0"_s);
    addMemberType(db, u"金卡"_s, 0.9);
    // The 500 balance is the money that stops the member's removal in the refusal test, and it is
    // the "before" value in the hand-edited balance entry.
    addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"500"_s, 0);
    db.execute(Statement::insert(u"商品项目库"_s, {{u"项目名"_s, SqlValue::text(u"足疗"_s)},
                                                   {u"单价"_s, SqlValue::money(Money::fromUnits(88))}}));
}

// Reads the first column of the first row as an id. Each query used with it matches a single row
// in the venue set up above.
qint64 idOf(const Database &db, const QString &sql)
{
    return db.scalar(Statement(sql)).toLongLong();
}

} // namespace

using Action = std::function<void(const Database &)>;
// Registers the lambda type so that QTest data columns can carry a whole action as a row value.
Q_DECLARE_METATYPE(Action)

class TestOperationLog : public QObject
{
    Q_OBJECT
private slots:
    void eachActionWritesOneEntry_data();
    void eachActionWritesOneEntry();
    void anActionRefusedOrFailedWritesNone_data();
    void anActionRefusedOrFailedWritesNone();
    void clearingTheHistoryKeepsTheLog_data() { TestDatabase::addKindRows(); }
    void clearingTheHistoryKeepsTheLog();
    void theLogScreenNarrowsAndPrints();
    void approvalNeedsAnotherOperatorWithThePermission();
};

void TestOperationLog::eachActionWritesOneEntry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Action>("act");
    QTest::addColumn<QString>("entry");
    // Each action is added once for every database kind, and the row tag starts with the kind. The
    // expected entry is a prefix, so trailing text such as the time after "添加于 " is not pinned.
    const auto rows = [](const QString &kind) {
        const auto row = [&kind](const char *name, Action act, const QString &entry) {
            QTest::newRow(qPrintable(kind + u' ' + QString::fromUtf8(name))) << kind << act << entry;
        };
        row("login", [](const Database &db) { QVERIFY(Login::logIn(db, u"超级管理员"_s, u"1"_s, Now)); },
            u"登录|超级管理员||||"_s);
        row("wrong password", [](const Database &db) { QVERIFY(!Login::logIn(db, u"超级管理员"_s, u"9"_s, Now)); },
            u"登录失败|超级管理员||||密码错误"_s);
        row("撤单", [](const Database &db) { Board::cancelBill(db, u"A1"_s, Cashier, Now); },
            u"撤单|收银员甲|A1||191|1 张手牌, 2 条消费"_s);
        row("line deleted",
            [](const Database &db) {
                Consumption::remove(db, idOf(db, u"select id from 手牌消费 where 项目名='茶水'"_s), Cashier, Now);
            },
            u"删除明细|收银员甲|A1||15|茶水 × 1, 添加于 "_s);
        row("免单",
            [](const Database &db) {
                Checkout::Settlement s = settlementFor(db, u"A2"_s);
                // Nothing is received and waiving is allowed, so the whole 30 on A2 is recorded as
                // waived, with the remark as its content.
                s.received = Money();
                s.mayWaive = true;
                s.remark = u"老板朋友"_s;
                Checkout::settleFree(db, s, Now);
            },
            u"免单|收银员甲|A2|1|30|老板朋友"_s);
        row("received below the bill",
            [](const Database &db) {
                Checkout::Settlement s = settlementFor(db, u"A2"_s);
                // Receiving 29.5 against a 30 bill leaves 0.5 short, which becomes the logged
                // amount.
                s.received = *Money::parse(u"29.5"_s);
                Checkout::settle(db, s, Now);
            },
            u"少收|收银员甲|A2|1|0.5|消费 30, 打折率 1, 应收 30, 实收 29.5"_s);
        row("换牌", [](const Database &db) { TagMoves::changeTag(db, u"A1"_s, u"A3"_s, Cashier, Now); },
            u"换牌|收银员甲|A1|||A1 → A3"_s);
        row("并单", [](const Database &db) { TagMoves::merge(db, u"A1"_s, u"A2"_s, Cashier, Now); },
            u"并单|收银员甲|A1||50|A1 的帐单(A1)并入 A2 的帐单(主手牌 A2)"_s);
        row("拆单",
            [](const Database &db) {
                TagMoves::split(db, u"A1"_s, {{idOf(db, u"select id from 手牌消费 where 项目名='足疗'"_s), 2, 1}}, u"A2"_s,
                                Cashier, Now);
            },
            u"拆单|收银员甲|A1|||移到 A2: 足疗 × 1"_s);
        row("充负数",
            [](const Database &db) {
                Members(db).recharge(idOf(db, u"select id from 会员管理"_s), Money::fromUnits(-20), u"退卡"_s, Cashier, Now);
            },
            u"会员充值|收银员甲|||-20|充负数 8001 会员8001, 退卡"_s);
        row("balance edited by hand",
            [](const Database &db) {
                // The third argument holds the balance as shown before the edit (500). The entry
                // records it against the typed 600.
                Members(db, Cashier).change(idOf(db, u"select id from 会员管理"_s),
                                            {{u"会员卡号"_s, SqlValue::text(u"8001"_s)},
                                             {u"会员姓名"_s, SqlValue::text(u"会员8001"_s)},
                                             {u"会员类型"_s, SqlValue::text(u"金卡"_s)},
                                             {u"卡内金额"_s, SqlValue::money(Money::fromUnits(600))}},
                                            {{u"卡内金额"_s, SqlValue::money(Money::fromUnits(500))}});
            },
            u"修改会员|收银员甲||||8001: 卡内金额 500 → 600"_s);
        row("item deleted",
            [](const Database &db) {
                Catalogue(db).remove(idOf(db, u"select ID from 商品项目库"_s), Cashier);
            },
            u"删除项目|收银员甲|||88|足疗"_s);
        row("operator edited",
            [](const Database &db) {
                // The operator is added through an Operators with no acting operator, so that add
                // writes its own entry with an empty 营业员. The change is made as 超级管理员 and lists
                // the revoked and the granted permission.
                Operators(db, u"超级管理员"_s)
                    .change(Operators(db).add({{u"用户名"_s, SqlValue::text(u"小王"_s)},
                                               {u"收银结算"_s, SqlValue::boolean(true)}}),
                            {{u"用户名"_s, SqlValue::text(u"小王"_s)}, {u"收银结算"_s, SqlValue::boolean(false)},
                             {u"撤单"_s, SqlValue::boolean(true)}});
            },
            u"修改操作员|超级管理员||||小王 -收银结算 +撤单"_s);
    };
    for (const QString &kind : TestDatabase::availableKinds())
        rows(kind);
}

void TestOperationLog::eachActionWritesOneEntry()
{
    QFETCH(QString, kind);
    QFETCH(Action, act);
    QFETCH(QString, entry);
    TestDatabase t(kind);
    const Database &db = t.db();
    addVenue(db);
    // The venue is built with direct inserts, so before the action the log should hold nothing.
    act(db);
    QStringList log = logOf(db);
    // The operator row is added first in its own row, logged too; only the last entry is the action's.
    if (entry.startsWith(u"修改操作员"_s)) {
        QCOMPARE(log.size(), 2);
        QVERIFY2(log.first().startsWith(u"新增操作员|||||小王 权限: 收银结算"_s), qPrintable(log.first()));
        log.removeFirst();
    }
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(entry), qPrintable(log.first()));
    // The counter name is written on the entry as well as the fields that logOf reports.
    QCOMPARE(db.scalar(Statement(u"select 收银台 from 操作日志"_s)).toString(), OperationLog::counterName());
}

void TestOperationLog::anActionRefusedOrFailedWritesNone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Action>("act");
    const auto rows = [](const QString &kind) {
        const auto row = [&kind](const char *name, Action act) {
            QTest::newRow(qPrintable(kind + u' ' + QString::fromUtf8(name))) << kind << act;
        };
        // No line has this id, so the removal has nothing to act on and must not log.
        row("a line already gone", [](const Database &db) { Consumption::remove(db, 999999, Cashier, Now); });
        // settlementFor gives a settlement that pays the bill in full. Only a shortfall or a
        // waiver is logged, so paying in full writes nothing.
        row("a bill paid in full", [](const Database &db) { Checkout::settle(db, settlementFor(db, u"A2"_s), Now); });
        // A2 is occupied, so moving A1 onto it is refused.
        row("a move refused", [](const Database &db) { TagMoves::changeTag(db, u"A1"_s, u"A2"_s, Cashier, Now); });
        // The member still holds 500 on the card, so the removal is refused.
        row("a member who holds money", [](const Database &db) { Members(db, Cashier).remove(idOf(db, u"select id from 会员管理"_s)); });
        row("a member edit leaving the balance", [](const Database &db) {
            const ColumnValues shown{{u"卡内金额"_s, SqlValue::money(Money::fromUnits(500))}};
            ColumnValues typed{{u"会员卡号"_s, SqlValue::text(u"8001"_s)},
                               {u"会员姓名"_s, SqlValue::text(u"新名字"_s)},
                               {u"会员类型"_s, SqlValue::text(u"金卡"_s)}};
            // The typed balance equals the shown one, so only the name changes. The log records
            // balance edits, not a name change alone.
            typed.append(shown);
            Members(db, Cashier).change(idOf(db, u"select id from 会员管理"_s), typed, shown);
        });
        // The log's own insert fails: the action it records is undone with it.
        row("撤单 whose entry cannot be written", [](const Database &db) {
            QSqlQuery q(db.handle());
            // SQLite can abort from a trigger body directly. PostgreSQL needs a trigger function
            // that raises, so it takes two statements there.
            if (db.kind() == DbKind::Sqlite) {
                QVERIFY(q.exec(u"create trigger 拒绝日志 before insert on 操作日志 begin select raise(abort, '拒绝'); end"_s));
            } else {
                QVERIFY(q.exec(u"create function 拒绝() returns trigger language plpgsql as "
                               "$$ begin raise exception '拒绝'; end $$"_s));
                QVERIFY(q.exec(u"create trigger 拒绝日志 before insert on 操作日志 for each row execute function 拒绝()"_s));
            }
            // The log insert now fails. The bill and its lines must stay, which the test checks by
            // counts.
            Board::cancelBill(db, u"A1"_s, Cashier, Now);
        });
    };
    for (const QString &kind : TestDatabase::availableKinds())
        rows(kind);
}

void TestOperationLog::anActionRefusedOrFailedWritesNone()
{
    QFETCH(QString, kind);
    QFETCH(Action, act);
    TestDatabase t(kind);
    const Database &db = t.db();
    addVenue(db);
    const qint64 lines = count(db, u"手牌消费"_s);
    const qint64 bills = count(db, u"手牌开单"_s);
    // Refusals and database errors are swallowed, so each row is judged only by what is left in
    // the tables, not by whether it threw.
    try {
        act(db);
    } catch (const Refusal &) {
    } catch (const DbError &) {
    }
    QCOMPARE(logOf(db), QStringList());
    // Only the 撤单 row changes bills and lines when it succeeds. The counts therefore show that the
    // failed log insert undid the cancel as well.
    if (QString::fromUtf8(QTest::currentDataTag()).contains(u"撤单"_s)) {
        QCOMPARE(count(db, u"手牌消费"_s), lines);
        QCOMPARE(count(db, u"手牌开单"_s), bills);
    }
}

void TestOperationLog::clearingTheHistoryKeepsTheLog()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    addVenue(db);
    // Settling A2 and cancelling A1 leave log entries and a 结帐管理 row for the clear to remove.
    Checkout::settle(db, settlementFor(db, u"A2"_s), Now);
    Board::cancelBill(db, u"A1"_s, Cashier, Now);
    const QStringList before = logOf(db);
    DataClear::clear(db, {true, true, true}, u"超级管理员"_s, Now);
    QCOMPARE(count(db, u"结帐管理"_s), 0);
    const QStringList after = logOf(db);
    // The earlier entries must survive unchanged and in order, with the clear adding exactly one
    // entry after them.
    QCOMPARE(after.mid(0, before.size()), before);
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY2(after.last().startsWith(u"数据初始化|超级管理员||||服务生提成 0 行"_s), qPrintable(after.last()));
    // The single settlement of A2 is the one row the clear reports for 结帐管理.
    QVERIFY2(after.last().contains(u"结帐管理 1 行"_s), qPrintable(after.last()));
}

// The screen lists the period's entries, narrowed by operator and action, and prints them.
void TestOperationLog::theLogScreenNarrowsAndPrints()
{
    Rig r(u"sqlite"_s);
    const Database &db = r.db();
    addVenue(db);
    // The real clock is used here because the screen opens on today's period. With the fixed Now,
    // nothing would be listed at first.
    const QDateTime today = QDateTime::currentDateTime();
    Board::cancelBill(db, u"A1"_s, Cashier, today);
    // After the move, A3 holds A2's bill of 30. That bill is cancelled the day before, so it has
    // an earlier time than the two actions above.
    TagMoves::changeTag(db, u"A2"_s, u"A3"_s, u"收银员乙"_s, today);
    Board::cancelBill(db, u"A3"_s, u"收银员乙"_s, today.addDays(-1)); // the day before: not listed

    TCzRzFm screen(r.ctx());
    screen.show();
    auto *grid = childNamed<DataGrid>(&screen, u"logGrid"_s);
    QCOMPARE(grid->loadedRowCount(), 2); // today's, as the screen opens
    childNamed<QComboBox>(&screen, u"actionBox"_s)->setCurrentText(u"撤单"_s);
    FormDriver::press(&screen, u"searchButton"_s);
    QCOMPARE(grid->loadedRowCount(), 1);
    QCOMPARE(grid->value(0, u"营业员"_s).toString(), Cashier);
    // Widening the period to yesterday and narrowing to 收银员乙 leaves, with the action still 撤单,
    // only yesterday's cancel on A3.
    childNamed<PeriodPicker>(&screen, u"periodPicker"_s)->setPeriod(Period(today.date().addDays(-1), today.date()));
    childNamed<QComboBox>(&screen, u"operatorBox"_s)->setCurrentText(u"收银员乙"_s);
    FormDriver::press(&screen, u"searchButton"_s);
    QCOMPARE(grid->loadedRowCount(), 1);
    QCOMPARE(grid->value(0, u"手牌号码"_s).toString(), u"A3"_s);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"log.pdf"_s);
    // printToPdf returns the captions of the dialogs that appeared. The preview is the only one
    // expected.
    const QStringList captions = printToPdf([&] { childNamed<QPushButton>(&screen, u"printButton"_s)->click(); }, r.prompt, pdf);
    QCOMPARE(captions, QStringList{u"打印预览"_s});
    const QString printed = FormDriver::pdfText(pdf, FormDriver::PdfOrder::Lines);
    // Spaces are stripped because the PDF text splits cells with them. The line joins operator,
    // counter, action, tag, the amount 30 and the content of the A3 cancel.
    QVERIFY2(QString(printed).remove(u' ').contains(u"收银员乙"_s + OperationLog::counterName() + u"撤单A3301张手牌,1条消费"_s),
             qPrintable(printed));
}

void TestOperationLog::approvalNeedsAnotherOperatorWithThePermission()
{
    TestDatabase t(u"sqlite"_s);
    const Database &db = t.db();
    Permissions cancels;
    cancels.set(Permission::CancelBill, true);
    addOperator(db, u"店长"_s, u"6666"_s, cancels);
    addOperator(db, u"收银员"_s, u"8888"_s, Permissions());
    // Turns each attempt into a comparable string: "approved by" plus the name returned, or the
    // refusal text.
    const auto refusal = [&](const QString &approver, const QString &password) -> QString {
        try {
            return u"approved by "_s + Approval::approve(db, Cashier, approver, password, Now);
        } catch (const Refusal &r) {
            return r.text();
        }
    };
    QCOMPARE(refusal(u"店长"_s, u"6666"_s), u"approved by 店长"_s);
    // The approver name is trimmed before it is looked up, so padded input still matches.
    QCOMPARE(refusal(u" 店长 "_s, u"6666"_s), u"approved by 店长"_s);
    // The cashier asking for approval cannot approve themselves, whatever the password.
    QCOMPARE(refusal(Cashier, u"whatever"_s), u"授权须由另一位操作员进行!"_s);
    QCOMPARE(refusal(QString(), u"6666"_s), u"请选择授权人!"_s);
    QCOMPARE(refusal(u"收银员"_s, u"8888"_s), u"收银员 没有撤单权限,不能授权!"_s);
    QCOMPARE(refusal(u"没有这个人"_s, u"1"_s), u"授权人或密码错误!"_s);
    // Wrong passwords count toward the approver's lock, as at the login.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(refusal(u"店长"_s, u"0000"_s), u"授权人或密码错误!"_s);
    // After the four failures above, this fifth wrong password is met with the lock. The next call
    // shows that the right password no longer helps.
    QVERIFY_THROWS_EXCEPTION(Attempts::LockedOut, Approval::approve(db, Cashier, u"店长"_s, u"0000"_s, Now));
    QVERIFY_THROWS_EXCEPTION(Attempts::LockedOut, Approval::approve(db, Cashier, u"店长"_s, u"6666"_s, Now));

    // What needs approval follows the shop's settings: a line older than the minutes set.
    QVERIFY(Approval::neededToCancel(db));
    // With the delivered settings, a line exactly 600 seconds old needs no approval and one 601
    // seconds old does.
    QVERIFY(!Approval::neededToDelete(db, Now.addSecs(-600), Now));
    QVERIFY(Approval::neededToDelete(db, Now.addSecs(-601), Now));
    ShopInfo shop = ShopInfo::read(db);
    // Name, phone and address are filled in, which the save may require.
    shop.name = shop.tel = shop.address = u"店"_s;
    shop.approveCancel = false;
    // Zero minutes turns off delete approval, so even a day-old line passes.
    shop.approveDeleteAfterMinutes = 0;
    shop.save(db);
    QVERIFY(!Approval::neededToCancel(db));
    QVERIFY(!Approval::neededToDelete(db, Now.addDays(-1), Now));
}

QTEST_MAIN(TestOperationLog)
#include "tst_operationlog.moc"

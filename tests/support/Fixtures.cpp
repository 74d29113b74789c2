/*
 * Inserts the rows tests need straight into a database through Statement::insert, each helper
 * filling one table's columns from a few arguments and fixing the rest to plain values. Amounts
 * arrive as text and are parsed into Money, and line times are the moment of the call. Only
 * addMember and count read back through scalar, and settlementFor reads the bill through
 * Checkout::load. The file helpers, the print-to-PDF driver over ModalCloser and ScriptedPrompt,
 * and the RunState and ScreenRig builders give a screen test its starting point.
 */
#include "Fixtures.h"

#include "db/PasswordHash.h"
#include "report/ReportPreviewUt.h"
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace Fixtures {

void addRoomType(const Database &db, const QString &name, const QString &ticket)
{
    // Every room type is billed per visit (按次计费); only the name and the ticket price vary.
    db.execute(Statement::insert(u"包厢类型"_s, {{u"包厢类型"_s, SqlValue::text(name)},
                                                 {u"计费方式"_s, SqlValue::text(u"按次计费"_s)},
                                                 {u"门票价格"_s, SqlValue::money(*Money::parse(ticket))}}));
}

void addTag(const Database &db, const QString &number, const QString &roomType, const QString &state)
{
    db.execute(Statement::insert(u"手牌管理"_s, {{u"手牌号码"_s, SqlValue::text(number)},
                                                 {u"所属包厢"_s, SqlValue::text(roomType)},
                                                 {u"手牌状态"_s, SqlValue::text(state)}}));
}

void openBill(const Database &db, const QString &tag, const QString &master, const QDateTime &arrival,
              const QString &deposit)
{
    // The customer is always the walk-in name 散客, whatever the tag.
    db.execute(Statement::insert(u"手牌开单"_s, {{u"手牌号码"_s, SqlValue::text(tag)},
                                                 {u"主手牌号"_s, SqlValue::text(master)},
                                                 {u"顾客姓名"_s, SqlValue::text(u"散客"_s)},
                                                 {u"押金金额"_s, SqlValue::money(*Money::parse(deposit))},
                                                 {u"进店时间"_s, SqlValue::dateTime(arrival)}}));
}

void addLine(const Database &db, const QString &tag, const QString &master, const QString &item,
             const QString &amount)
{
    // The one amount serves as list price, actual price and total, with rate 1 and quantity 1, so
    // the line counts exactly that amount.
    const Money m = *Money::parse(amount);
    db.execute(Statement::insert(u"手牌消费"_s, {{u"手牌号码"_s, SqlValue::text(tag)},
                                                 {u"主手牌号"_s, SqlValue::text(master)},
                                                 {u"项目名"_s, SqlValue::text(item)},
                                                 {u"单价"_s, SqlValue::money(m)},
                                                 {u"打折率"_s, SqlValue::real(1)},
                                                 {u"实际单价"_s, SqlValue::money(m)},
                                                 {u"数量"_s, SqlValue::integer(1)},
                                                 {u"合计"_s, SqlValue::money(m)},
                                                 {u"消费时间"_s, SqlValue::dateTime(QDateTime::currentDateTime())}}));
}

void addFullLine(const Database &db, const QString &tag, const QString &master, const QString &item,
                 const QString &price, double rate, qint64 quantity, const QString &commission,
                 const QString &waiterNumber, const QString &waiterName)
{
    // For price "10", rate 0.8 and quantity 3, the row gets an actual price of 10 times 0.8 and a
    // total of 30 times 0.8: the quantity is applied before the rate.
    const Money list = *Money::parse(price);
    // An empty commission text is stored as SQL null rather than parsed, so a line can lack a
    // commission.
    db.execute(Statement::insert(u"手牌消费"_s, {{u"手牌号码"_s, SqlValue::text(tag)},
                                                 {u"主手牌号"_s, SqlValue::text(master)},
                                                 {u"项目名"_s, SqlValue::text(item)},
                                                 {u"单价"_s, SqlValue::money(list)},
                                                 {u"打折率"_s, SqlValue::real(rate)},
                                                 {u"实际单价"_s, SqlValue::money(list.multipliedBy(rate))},
                                                 {u"数量"_s, SqlValue::integer(quantity)},
                                                 {u"合计"_s, SqlValue::money((list * quantity).multipliedBy(rate))},
                                                 {u"提成金额"_s, commission.isEmpty()
                                                                      ? SqlValue::null()
                                                                      : SqlValue::money(*Money::parse(commission))},
                                                 {u"消费时间"_s, SqlValue::dateTime(QDateTime::currentDateTime())},
                                                 {u"是否计时"_s, SqlValue::text(u"否"_s)},
                                                 {u"状态"_s, SqlValue::text(u"消费完毕"_s)},
                                                 {u"服务生编号"_s, SqlValue::text(waiterNumber)},
                                                 {u"服务生姓名"_s, SqlValue::text(waiterName)}}));
}

void addMemberType(const Database &db, const QString &name, double rate)
{
    db.execute(Statement::insert(u"会员类型"_s, {{u"类型名称"_s, SqlValue::text(name)},
                                                 {u"打折率"_s, SqlValue::real(rate)},
                                                 {u"初始积分"_s, SqlValue::integer(0)}}));
}

qint64 addMember(const Database &db, const QString &card, const QString &password, const QString &type,
                 const QString &balance, qint64 points)
{
    // The member's name is 会员 followed by the card number, the password is stored only as its
    // PasswordHash, and the state is 可用.
    db.execute(Statement::insert(u"会员管理"_s, {{u"会员卡号"_s, SqlValue::text(card)},
                                                 {u"会员姓名"_s, SqlValue::text(u"会员"_s + card)},
                                                 {u"密码"_s, SqlValue::text(PasswordHash::hash(password))},
                                                 {u"当前状态"_s, SqlValue::text(u"可用"_s)},
                                                 {u"会员类型"_s, SqlValue::text(type)},
                                                 {u"卡内金额"_s, SqlValue::money(*Money::parse(balance))},
                                                 {u"当前积分"_s, SqlValue::integer(points)}}));
    // The row number is read back as the largest id in 会员管理 after the insert.
    return db.scalar(Statement(u"select max(id) from 会员管理"_s)).toLongLong();
}

void setBillCounter(const Database &db, qint64 last)
{
    // The update has no condition, so every row of 单据号 takes the value.
    db.execute(Statement(u"update 单据号 set 单据号="_s).integer(last));
}

// Copies the loaded bill's number, line ids, arrival, total and customer into a Settlement;
// received equals the total, so nothing is owed or given back.
Checkout::Settlement settlementFor(const Database &db, const QString &tag)
{
    const Checkout::Bill bill = Checkout::load(db, tag);
    Checkout::Settlement s;
    s.tag = tag;
    s.shownNumber = bill.shownNumber;
    s.lineIds = bill.lineIds;
    s.arrival = bill.arrival;
    s.consumption = bill.total;
    s.received = bill.total;
    s.customerName = bill.customerName;
    s.remark = u"无"_s;
    s.operatorName = u"收银员甲"_s;
    return s;
}

void addOperator(const Database &db, const QString &name, const QString &password, const Permissions &flags)
{
    QList<std::pair<QString, SqlValue>> values{{u"用户名"_s, SqlValue::text(name)},
                                               {u"密码"_s, SqlValue::text(PasswordHash::hash(password))}};
    // One boolean column per permission index from 0 below PermissionCount, each named by
    // permissionColumn and set from flags.
    for (int i = 0; i < PermissionCount; ++i)
        values.append({permissionColumn(Permission(i)), SqlValue::boolean(flags.has(Permission(i)))});
    db.execute(Statement::insert(u"管理员"_s, values));
}

qint64 count(const Database &db, const QString &table)
{
    // The table name goes through quoteIdentifier because it is joined into the statement text.
    return db.scalar(Statement(u"select count(*) from "_s + quoteIdentifier(table))).toLongLong();
}

// The initialisers depend on each other: reader is built over *device and context over *reader, so
// the members must stay declared in the order device, reader, context.
ScreenRig::ScreenRig(const RunState &run, Prompt &prompt)
    : device(makeReaderDevice(run.ini, run.appDir)), reader(std::make_unique<CardReader>(*device, prompt)),
      context{run.db, SessionView(run), prompt, *reader}
{
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields the marker text instead of empty bytes, so it never
    // compares equal to an empty file's bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate drops any earlier content; the written count is compared with the size, so a short
    // write fails the test as a failed open does.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList printToPdf(const std::function<void()> &print, ScriptedPrompt &prompt, const QString &pdf)
{
    ModalCloser closer([&](QDialog *dialog) {
        // Only a TReportPreviewFm is acted on here; other dialogs reaching the callback are left
        // to the closer.
        if (auto *preview = qobject_cast<TReportPreviewFm *>(dialog)) {
            // The answer is set just before saveAsPdf, replacing any queued file answers, so the
            // preview's save dialog, asked through the prompt, receives pdf.
            prompt.fileAnswers = {pdf};
            preview->saveAsPdf();
        }
    });
    print();
    return closer.captions;
}

RunState runState(const Database &db, const QString &appDir)
{
    RunState run;
    run.db = db;
    run.appDir = appDir;
    // The ini is looked for as system.ini in appDir, while the database is the one passed in.
    run.ini = IniFile(appDir + u"/system.ini"_s);
    run.settings.softname = u"测试系统"_s;
    run.settings.place = DatabasePlace::LocalFile;
    // Logged in as 超级管理员 with Permissions::all(), so no screen refuses the test for lack of
    // rights.
    run.CurrentOperator = u"超级管理员"_s;
    run.permissions = Permissions::all();
    return run;
}

} // namespace Fixtures

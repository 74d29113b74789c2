// The day's report against the rows it reads: every figure of a day equals what the checkout,
// recharge and operation-log rows of that day add up to, counted here row by row, with bills
// settled through the program's own checkout at both ends of the day; a period's series by day.
#include "billing/Checkout.h"
#include "members/Members.h"
#include "queries/DayReport.h"
#include "queries/YyRbUt.h"
#include "report/ReportPreviewUt.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/PeriodPicker.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QMap>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

const QDate Day(2024, 6, 1); // the first of a month: the day before belongs to another one

Money money(const QString &text)
{
    return *Money::parse(text);
}

struct Line
{
    QString item;
    QString price;
    qint64 quantity;
    QString commission = {};
    QString waiter = {};
};

// Opens the tag, adds the lines consumed at the moment of checkout and settles them: paid by the
// methods given (nothing given: free), with `wiped` taken off what is due.
void settle(const Database &db, const QString &tag, const QDateTime &when, const QList<Line> &lines,
            const QList<Payments::Payment> &payments, const QString &wiped = u"0"_s)
{
    openBill(db, tag, tag, when.addSecs(-3600));
    for (const Line &l : lines) {
        addFullLine(db, tag, tag, l.item, l.price, 1.0, l.quantity, l.commission,
                    l.waiter.isEmpty() ? u"001"_s : l.waiter, l.waiter == u"002"_s ? u"小王"_s : u"小李"_s);
    }
    db.execute(Statement(u"update 手牌消费 set 消费时间 = "_s).dateTime(when).sql(u" where 手牌号码 = "_s).text(tag));
    Checkout::Settlement s = settlementFor(db, tag);
    if (payments.isEmpty()) {
        Checkout::settleFree(db, s, when);
        return;
    }
    s.received = s.consumption - money(wiped);
    s.payments = payments;
    s.mayWaive = true;
    Checkout::settle(db, s, when);
}

Payments::Payment paid(const QString &method, Payments::Kind kind, const QString &amount)
{
    return {method, kind, money(amount), {}};
}

void logAction(const Database &db, const QString &action, const QDateTime &when)
{
    db.execute(Statement::insert(u"操作日志"_s, {{u"时间"_s, SqlValue::dateTime(when)},
                                                 {u"营业员"_s, SqlValue::text(u"收银员甲"_s)},
                                                 {u"动作"_s, SqlValue::text(action)},
                                                 {u"手牌号码"_s, SqlValue::text(u"A9"_s)}}));
}

// A day at a small venue and its neighbours: bills at 00:00:00 and 23:59:59 of the day and at
// both ends just outside it, cash with change, a bank card, WeChat with change wiped off, a free
// bill, an item the catalogue no longer holds, two waiters' commissions, recharges, cancellations.
void aDayOfBusiness(const Database &db)
{
    using K = Payments::Kind;
    addRoomType(db, u"大厅"_s);
    for (const QString &tag : {u"A1"_s, u"A2"_s, u"A3"_s})
        addTag(db, tag, u"大厅"_s, u"可用"_s);
    for (const auto &[item, type] : {std::pair{u"浴资"_s, u"洗浴"_s}, {u"足疗"_s, u"足疗"_s}, {u"可乐"_s, u"饮品"_s},
                                     {u"搓背"_s, QString()}}) {
        db.execute(Statement::insert(u"商品项目库"_s, {{u"项目名"_s, SqlValue::text(item)},
                                                       {u"单价"_s, SqlValue::money(Money())},
                                                       {u"所属类型"_s, SqlValue::text(type)}}));
    }
    db.execute(Statement::insert(u"服务生管理"_s, {{u"服务生编号"_s, SqlValue::text(u"001"_s)},
                                                   {u"服务生姓名"_s, SqlValue::text(u"李小红"_s)}}));

    settle(db, u"A1"_s, QDateTime(Day.addDays(-1), QTime(23, 59, 59)), {{u"浴资"_s, u"88"_s, 1}},
           {paid(u"现金"_s, K::Cash, u"88"_s)});
    settle(db, u"A1"_s, QDateTime(Day, QTime(0, 0, 0)), {{u"浴资"_s, u"88"_s, 1}, {u"可乐"_s, u"5"_s, 2}},
           {paid(u"现金"_s, K::Cash, u"100"_s)});
    settle(db, u"A2"_s, QDateTime(Day, QTime(10, 15)), {{u"足疗"_s, u"128"_s, 1, u"20"_s, u"001"_s}},
           {paid(u"银行卡"_s, K::External, u"128"_s)});
    settle(db, u"A3"_s, QDateTime(Day, QTime(13, 0)), {{u"足疗"_s, u"128"_s, 1, u"20"_s, u"002"_s}}, {});
    settle(db, u"A3"_s, QDateTime(Day, QTime(18, 40, 30)),
           {{u"旧套餐"_s, u"66.6"_s, 1}, {u"足疗"_s, u"128"_s, 1, u"20"_s, u"002"_s}, {u"搓背"_s, u"30"_s, 1, u"8"_s}},
           {paid(u"微信"_s, K::External, u"224"_s)}, u"0.6"_s);
    settle(db, u"A2"_s, QDateTime(Day, QTime(23, 59, 59)), {{u"浴资"_s, u"88"_s, 1}},
           {paid(u"现金"_s, K::Cash, u"50"_s), paid(u"微信"_s, K::External, u"38"_s)});
    settle(db, u"A1"_s, QDateTime(Day.addDays(1), QTime(0, 0, 0)), {{u"足疗"_s, u"128"_s, 1, u"20"_s}},
           {paid(u"现金"_s, K::Cash, u"128"_s)});

    addMemberType(db, u"金卡"_s, 0.9);
    const qint64 member = addMember(db, u"8001"_s, u"1234"_s, u"金卡"_s, u"0"_s, 0);
    Members members(db);
    members.recharge(member, money(u"500"_s), {}, u"收银员甲"_s, QDateTime(Day.addDays(-1), QTime(23, 59, 59)));
    members.recharge(member, money(u"300.5"_s), {}, u"收银员甲"_s, QDateTime(Day, QTime(11, 0)));
    members.recharge(member, money(u"200"_s), {}, u"收银员甲"_s, QDateTime(Day, QTime(23, 59, 59)));
    members.recharge(member, money(u"1000"_s), {}, u"收银员甲"_s, QDateTime(Day.addDays(1), QTime(0, 0, 0)));

    logAction(db, u"撤单"_s, QDateTime(Day, QTime(0, 0, 0)));
    logAction(db, u"撤单"_s, QDateTime(Day, QTime(20, 5)));
    logAction(db, u"换牌"_s, QDateTime(Day, QTime(20, 6)));
    logAction(db, u"撤单"_s, QDateTime(Day.addDays(1), QTime(0, 0, 0)));
}

// The figures of the period counted from every row of the tables, one row at a time.
DayReport::Figures countedFromRows(const Database &db, const Period &period)
{
    DayReport::Figures f;
    f.period = period;
    QSet<QString> settledBills;
    QSet<std::pair<QString, QString>> tags;
    QMap<QDate, Money> perDay;
    for (Cursor c = db.query(Statement(u"select * from 结帐管理"_s)); c.next();) {
        if (!period.contains(c.dateTime(u"结帐时间"_s)))
            continue;
        if (c.text(u"状态"_s) == u"免单"_s) {
            ++f.freeBills;
            f.freeConsumption += c.money(u"消费金额"_s);
            continue;
        }
        ++f.bills;
        f.turnover += c.money(u"实收金额"_s);
        f.byHour[c.dateTime(u"结帐时间"_s).time().hour()] += c.money(u"实收金额"_s);
        perDay[c.dateTime(u"结帐时间"_s).date()] += c.money(u"实收金额"_s);
        settledBills << c.text(u"结帐单号"_s);
        tags.insert({c.text(u"结帐单号"_s), c.text(u"手牌号码"_s)});
    }
    for (QDate d = period.first(); d <= period.last(); d = d.addDays(1))
        f.byDay.append({d, perDay.value(d)});

    QMap<QString, Money> methods;
    for (Cursor c = db.query(Statement(u"select * from 结帐支付"_s)); c.next();) {
        if (period.contains(c.dateTime(u"支付时间"_s)))
            methods[c.text(u"支付方式"_s)] += c.money(u"金额"_s);
    }
    for (auto it = methods.cbegin(); it != methods.cend(); ++it)
        f.byMethod.append({it.key(), 0, it.value()});

    QMap<QString, QString> typeOf;
    for (Cursor c = db.query(Statement(u"select * from 商品项目库"_s)); c.next();)
        typeOf.insert(c.text(u"项目名"_s), c.text(u"所属类型"_s).isEmpty() ? u"其他"_s : c.text(u"所属类型"_s));
    QMap<QString, DayReport::Line> items, types;
    for (Cursor c = db.query(Statement(u"select * from 结帐明细"_s)); c.next();) {
        if (settledBills.contains(c.text(u"单据号"_s)))
            tags.insert({c.text(u"单据号"_s), c.text(u"手牌号码"_s)});
        if (c.text(u"状态"_s) != u"已结"_s || !period.contains(c.dateTime(u"消费时间"_s)))
            continue;
        for (auto [map, name] : {std::pair{&items, c.text(u"消费项目"_s)},
                                 {&types, typeOf.value(c.text(u"消费项目"_s), u"其他"_s)}}) {
            DayReport::Line &l = (*map)[name];
            l.name = name;
            l.quantity += c.integer(u"消费数量"_s);
            l.amount += c.money(u"消费金额"_s);
        }
    }
    f.guests = tags.size();
    f.topItems = items.values();
    f.byType = types.values();

    QMap<QString, DayReport::Line> waiters;
    for (Cursor c = db.query(Statement(u"select * from 服务生提成"_s)); c.next();) {
        if (!period.contains(c.date(u"结帐时间"_s).startOfDay()))
            continue;
        DayReport::Line &l = waiters[c.text(u"编号"_s)];
        l.name = c.text(u"编号"_s);
        l.amount += c.money(u"提成金额"_s);
        f.commissions += c.money(u"提成金额"_s);
    }
    f.topWaiters = waiters.values();

    for (Cursor c = db.query(Statement(u"select * from 会员充值"_s)); c.next();) {
        if (period.contains(c.dateTime(u"充值日期"_s))) {
            ++f.recharges;
            f.recharged += c.money(u"充值金额"_s);
        }
    }
    for (Cursor c = db.query(Statement(u"select * from 操作日志"_s)); c.next();)
        f.cancelledBills += c.text(u"动作"_s) == u"撤单"_s && period.contains(c.dateTime(u"时间"_s));
    return f;
}

// A breakdown as "name quantity amount" lines in name order, for comparing without its order.
QStringList byName(const QList<DayReport::Line> &lines, bool keepNumberOnly = false)
{
    QStringList out;
    for (const DayReport::Line &l : lines)
        out << (keepNumberOnly ? l.name.section(u' ', 0, 0) : l.name) + u' ' + QString::number(l.quantity) + u' ' +
                   l.amount.toString();
    out.sort();
    return out;
}

QStringList amounts(const QList<DayReport::Line> &lines)
{
    QStringList out;
    for (const DayReport::Line &l : lines)
        out << l.amount.toString();
    return out;
}

} // namespace

class TestDayReport : public QObject
{
    Q_OBJECT
private slots:
    void aDaysFiguresAreTheSumsOfItsRows_data() { TestDatabase::addKindRows(); }
    void aDaysFiguresAreTheSumsOfItsRows();
    void aPeriodIsSeriesOfItsDays_data() { TestDatabase::addKindRows(); }
    void aPeriodIsSeriesOfItsDays();
    void theScreenShowsTheDayAndPrintsItsChart();
};

void TestDayReport::aDaysFiguresAreTheSumsOfItsRows()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    aDayOfBusiness(t.db());
    const Period day = Period::day(Day);
    const DayReport::Figures f = DayReport(t.db()).compute(day);
    const DayReport::Figures rows = countedFromRows(t.db(), day);

    // The day as written above: 98 + 128 + (224.6 - 0.6) + 88, at 00:00:00 and 23:59:59 both in.
    QCOMPARE(f.turnover.toString(), u"538"_s);
    QCOMPARE(f.bills, 4);
    QCOMPARE(f.averagePerBill.toString(), u"134.5"_s);
    QCOMPARE(f.freeBills, 1);
    QCOMPARE(f.cancelledBills, 2);
    QCOMPARE(f.recharges, 2);

    QCOMPARE(f.turnover, rows.turnover);
    QCOMPARE(f.bills, rows.bills);
    QCOMPARE(f.guests, rows.guests);
    QCOMPARE(f.freeBills, rows.freeBills);
    QCOMPARE(f.freeConsumption, rows.freeConsumption);
    QCOMPARE(f.cancelledBills, rows.cancelledBills);
    QCOMPARE(f.recharges, rows.recharges);
    QCOMPARE(f.recharged, rows.recharged);
    QCOMPARE(f.commissions, rows.commissions);
    QCOMPARE(f.byHour, rows.byHour);
    QCOMPARE(byName(f.byMethod), byName(rows.byMethod));
    QCOMPARE(byName(f.byType), byName(rows.byType));
    QCOMPARE(byName(f.topItems), byName(rows.topItems));
    QCOMPARE(byName(f.topWaiters, true), byName(rows.topWaiters));

    // Orders: methods as the venue lists them, the rest by amount; what the catalogue cannot
    // name is "其他", last; a waiter on the staff list is shown with the name.
    QCOMPARE(f.byMethod.first().name, u"现金"_s);
    QCOMPARE(amounts(f.topItems), (QStringList{u"256"_s, u"176"_s, u"66.6"_s, u"30"_s, u"10"_s}));
    QCOMPARE(f.byType.last().name, u"其他"_s);
    QCOMPARE(f.byType.last().amount.toString(), u"96.6"_s);
    QCOMPARE(byName(f.topWaiters), (QStringList{u"001 李小红 0 28"_s, u"002 0 20"_s}));
}

void TestDayReport::aPeriodIsSeriesOfItsDays()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    aDayOfBusiness(t.db());
    // From a day without business, across the month's end, to the day after.
    const Period period(Day.addDays(-2), Day.addDays(1));
    const DayReport::Figures f = DayReport(t.db()).compute(period);
    const DayReport::Figures rows = countedFromRows(t.db(), period);

    QCOMPARE(f.byDay.size(), 4);
    for (int i = 0; i < f.byDay.size(); ++i) {
        QCOMPARE(f.byDay.at(i).day, rows.byDay.at(i).day);
        QCOMPARE(f.byDay.at(i).amount, rows.byDay.at(i).amount);
    }
    QCOMPARE(f.byDay.first().amount.toString(), u"0"_s);
    QCOMPARE(f.byDay.last().amount.toString(), u"128"_s);
    QCOMPARE(f.turnover, rows.turnover);
    QCOMPARE(f.byHour, rows.byHour);
    QCOMPARE(byName(f.topItems), byName(rows.topItems));
    QCOMPARE(f.commissions, rows.commissions);
    QCOMPARE(f.recharges, 4);
}

void TestDayReport::theScreenShowsTheDayAndPrintsItsChart()
{
    TestDatabase t(u"sqlite"_s);
    aDayOfBusiness(t.db());
    RunState run = runState(t.db(), t.baseDir());
    ScriptedPrompt prompt;
    ScreenRig rig(run, prompt);
    TYyRbFm screen(rig.context);
    screen.resize(1280, 860);
    screen.show();
    auto *picker = childNamed<PeriodPicker>(&screen, u"periodPicker"_s);
    picker->setPeriod(Period::day(Day));
    FormDriver::press(&screen, u"countButton"_s);

    QCOMPARE(childNamed<QLabel>(&screen, u"turnoverValue"_s)->text(), u"538"_s);
    const QChart *chart = childNamed<QChartView>(&screen, u"hourChart"_s)->chart();
    QCOMPARE(chart->series().size(), 1);
    const QBarSet *bars = qobject_cast<QBarSeries *>(chart->series().first())->barSets().first();
    QCOMPARE(bars->count(), 24);
    QCOMPARE(bars->at(0), 98.0); // the bill at 00:00:00
    QCOMPARE(bars->at(23), 88.0); // and the one at 23:59:59
    QVERIFY(!childNamed<QChartView>(&screen, u"dayChart"_s)->isVisible());

    // VESK_SHOTS names a folder to keep the screen's picture and the printed PDF in.
    QTemporaryDir temporary;
    const QDir shots(qEnvironmentVariable("VESK_SHOTS", temporary.path()));
    QVERIFY(screen.grab().save(shots.filePath(u"day_report_screen.png"_s)));
    bool previewed = false;
    ModalCloser closer([&](QDialog *d) {
        auto *preview = qobject_cast<TReportPreviewFm *>(d);
        if (!preview)
            return;
        previewed = true;
        // The chart is on the page, drawn for the printer: far finer than its box on screen.
        const LaidOutObject *placed = nullptr;
        for (const LaidOutPage &page : preview->report().pages) {
            if (const LaidOutObject *o = page.object(u"HourChart"_s))
                placed = o;
        }
        QVERIFY(placed);
        QVERIFY(placed->image.width() >= 3 * placed->rect.width());
        QVERIFY(preview->report().find(u"营业额(元): 538"_s).found());
        prompt.fileAnswers = {shots.filePath(u"day_report_print.pdf"_s)};
        preview->saveAsPdf();
    });
    FormDriver::press(&screen, u"printButton"_s);
    QVERIFY(previewed);
    QVERIFY(QFileInfo(shots.filePath(u"day_report_print.pdf"_s)).size() > 0);
}

QTEST_MAIN(TestDayReport)
#include "tst_dayreport.moc"

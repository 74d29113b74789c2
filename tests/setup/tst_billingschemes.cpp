// The billing schemes as stored and as the screen "计费方案设置" edits them, with its 试算 box.
#include "setup/BillingSchemes.h"
#include "setup/JfFaUt.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;
using TimePricing::Scheme;

namespace {

Scheme boxRoom()
{
    Scheme s;
    s.name = u"包厢计费"_s;
    s.kind = TimePricing::ByTime;
    s.firstMinutes = 60;
    s.firstPrice = Money::fromUnits(98);
    s.unitMinutes = 30;
    // 15.5 gives a non-whole unit price, so the stored money round trip is exercised.
    s.unitPrice = *Money::parse(u"15.5"_s);
    s.roundUpMinutes = 10;
    s.cap = Money::fromUnits(300);
    s.overnightAt = QTime(0, 0);
    s.overnightFee = Money::fromUnits(50);
    // The second slot runs from 22:00 to 06:00 and so crosses midnight.
    s.timeSlots = {{u"67"_s, QTime(0, 0), QTime(0, 0), Money::fromUnits(20), u"周末"_s},
                   {QString(), QTime(22, 0), QTime(6, 0), Money::fromUnits(25), u"夜间"_s}};
    return s;
}

QString describe(const Scheme &s)
{
    QStringList parts;
    for (const TimePricing::Slot &t : s.timeSlots)
        parts << u"%1 %2 %3-%4 %5"_s.arg(t.name, t.weekdays, t.from.toString(u"HH:mm"_s), t.to.toString(u"HH:mm"_s),
                                         t.unitPrice.toString());
    return u"%1 %2 %3/%4 %5/%6 %7 %8 %9 "_s.arg(s.name, s.kind)
               .arg(s.firstMinutes)
               .arg(s.firstPrice.toString())
               .arg(s.unitMinutes)
               .arg(s.unitPrice.toString())
               .arg(s.roundUpMinutes)
               .arg(s.cap.toString(), s.overnightAt ? s.overnightAt->toString(u"HH:mm"_s) : u"-"_s) +
           s.overnightFee.toString() + u" ["_s + parts.join(u"; "_s) + u']';
}

} // namespace

class TestBillingSchemes : public QObject
{
    Q_OBJECT
private slots:
    void aSchemeIsStoredWithItsSlots_data() { TestDatabase::addKindRows(); }
    void aSchemeIsStoredWithItsSlots();
    void rulesOutOfBoundsAreRefused_data();
    void rulesOutOfBoundsAreRefused();
    void theScreenEditsTriesAndSaves();
};

void TestBillingSchemes::aSchemeIsStoredWithItsSlots()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    // The delivered schemes are per visit, as every scheme was before schemes had rules.
    QCOMPARE(BillingSchemes::names(db), (QStringList{u"按次计费"_s, u"按时计费"_s, u"包厢计费"_s}));
    QCOMPARE(BillingSchemes::named(db, u"包厢计费"_s)->kind, TimePricing::PerVisit);
    // Saving replaces the delivered per-visit 包厢计费 with the ruled scheme.
    BillingSchemes::save(db, boxRoom());
    QCOMPARE(describe(*BillingSchemes::named(db, u"包厢计费"_s)), describe(boxRoom()));
    // Saving again replaces the slots.
    Scheme fewer = boxRoom();
    fewer.timeSlots.removeFirst();
    fewer.overnightAt.reset();
    // One slot and the overnight time are removed. The reread must lack both, which shows the
    // slots are replaced, not added to.
    BillingSchemes::save(db, fewer);
    QCOMPARE(describe(*BillingSchemes::named(db, u"包厢计费"_s)), describe(fewer));

    // The name is trimmed before the duplicate check, and a blank name is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, BillingSchemes::add(db, u" 包厢计费 "_s));
    QVERIFY_THROWS_EXCEPTION(Refusal, BillingSchemes::add(db, u"  "_s));
    BillingSchemes::add(db, u"钟点房"_s);
    QCOMPARE(BillingSchemes::names(db).last(), u"钟点房"_s);
    addRoomType(db, u"钟点房型"_s);
    db.execute(Statement(u"update 包厢类型 set 计费方式='钟点房' where 包厢类型='钟点房型'"_s));
    QVERIFY_THROWS_EXCEPTION(Refusal, BillingSchemes::remove(db, u"钟点房"_s)); // a room type names it
    BillingSchemes::remove(db, u"包厢计费"_s);
    QVERIFY(!BillingSchemes::named(db, u"包厢计费"_s));
    // Removing a scheme also removes its time slots, and the remaining schemes have none.
    QCOMPARE(db.scalar(Statement(u"select count(*) from 计费时段"_s)).toInt(), 0);
}

void TestBillingSchemes::rulesOutOfBoundsAreRefused_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("field");
    // Each row's index selects one case in the switch below, and the field named is what the
    // refusal must report. Rows 3 and 4 both break 进位分钟.
    const QStringList fields{u"类别"_s,   u"起步时长"_s, u"计费单位"_s, u"进位分钟"_s, u"进位分钟"_s, u"起步价格"_s,
                             u"封顶金额"_s, u"星期"_s,     u"开始"_s,     u"单位价格"_s};
    for (int i = 0; i < fields.size(); ++i)
        QTest::newRow(qPrintable(QString::number(i) + u' ' + fields.at(i))) << i << fields.at(i);
}

void TestBillingSchemes::rulesOutOfBoundsAreRefused()
{
    QFETCH(int, rule);
    QFETCH(QString, field);
    Scheme s = boxRoom();
    // The unmodified scheme must pass, so any refusal below comes from the one change made.
    BillingSchemes::check(s);
    switch (rule) {
    case 0: s.kind = u"按月"_s; break;
    case 1: s.firstMinutes = -1; break;
    case 2: s.unitMinutes = 0; break;
    case 3: s.roundUpMinutes = 0; break;
    // With a 30-minute unit, rounding up 31 minutes exceeds the unit.
    case 4: s.roundUpMinutes = s.unitMinutes + 1; break;
    case 5: s.firstPrice = -Money::fromUnits(1); break;
    case 6: s.cap = Money::fromUnits(Money::LimitUnits); break;
    case 7: s.timeSlots[0].weekdays = u"8"_s; break;
    case 8: s.timeSlots[1].from = QTime(); break;
    case 9: s.timeSlots[1].unitPrice = -Money::fromUnits(1); break;
    }
    try {
        BillingSchemes::check(s);
        QFAIL("the rule was taken");
    } catch (const Refusal &r) {
        QCOMPARE(r.field(), field);
    }
}

// The owner sets the box room by the hour, tries a stay of 2 hours 15 minutes and saves.
void TestBillingSchemes::theScreenEditsTriesAndSaves()
{
    ScreenTest<TJfFaFm> s(u"sqlite"_s);
    s.show(std::make_unique<TJfFaFm>(s.ctx()));
    auto *list = s.child<QListWidget>(u"schemeList"_s);
    QCOMPARE(list->count(), 3);
    // Row 2 is 包厢计费, the third delivered scheme.
    list->setCurrentRow(2);
    s.child<QComboBox>(u"kindBox"_s)->setCurrentText(TimePricing::ByTime);
    s.child<QSpinBox>(u"firstMinutesSpin"_s)->setValue(60);
    s.edit(u"firstPriceEdit"_s)->setText(u"98"_s);
    s.child<QSpinBox>(u"unitMinutesSpin"_s)->setValue(60);
    s.edit(u"unitPriceEdit"_s)->setText(u"30"_s);
    const QDateTime from(QDate(2026, 12, 10), QTime(14, 0));
    s.child<QDateTimeEdit>(u"tryFromEdit"_s)->setDateTime(from);
    s.child<QDateTimeEdit>(u"tryToEdit"_s)->setDateTime(from.addSecs(135 * 60));
    s.click(u"tryButton"_s);
    // A stay from 14:00 to 16:15 is 135 minutes. The first 60 cost 98, and the remaining 75 are
    // billed as 2 units of 30, so 98 + 60 = 158.
    QCOMPARE(s.label(u"tryResultLabel"_s), u"2小时15分: 起步 1小时 98 + 2单位×30 = 158"_s);
    // A time slot typed into the table prices what it covers; nothing is stored until 保存.
    s.click(u"addSlotButton"_s);
    auto *table = s.child<QTableWidget>(u"slotTable"_s);
    table->item(0, 2)->setText(u"15:00"_s);
    table->item(0, 3)->setText(u"18:00"_s);
    table->item(0, 4)->setText(u"40"_s);
    s.click(u"tryButton"_s);
    // Both units after the first hour fall between 15:00 and 16:15, inside the 15:00–18:00 slot at
    // 40, so 98 + 2 × 40 = 178.
    QCOMPARE(s.label(u"tryResultLabel"_s), u"2小时15分: 起步 1小时 98 + 2单位×40(夜间) = 178"_s);
    // Trying does not save. The stored scheme is still the delivered per-visit one.
    QCOMPARE(BillingSchemes::named(s.db(), u"包厢计费"_s)->kind, TimePricing::PerVisit);
    s.click(u"saveButton"_s);
    QCOMPARE(s.prompt.shown.last(), u"计费方案 包厢计费 已保存"_s);
    const Scheme saved = *BillingSchemes::named(s.db(), u"包厢计费"_s);
    // The saved scheme prices the same stay at 178, matching what the screen showed.
    QCOMPARE(TimePricing::price(saved, from, from.addSecs(135 * 60)).total, Money::fromUnits(178));
    // A price that is no amount is refused before anything is tried.
    s.edit(u"unitPriceEdit"_s)->setText(u"三十"_s);
    s.click(u"tryButton"_s);
    // A non-numeric price is refused with a message, and no trial is run.
    QCOMPARE(s.prompt.shown.last(), u"单位价格必须是金额!"_s);
}

QTEST_MAIN(TestBillingSchemes)
#include "tst_billingschemes.moc"

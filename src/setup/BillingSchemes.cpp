/*
 * Stores billing schemes in two tables keyed by the scheme's name: 计费设置 holds one row of rules per
 * scheme, and 计费时段 holds its time slots. named reads both into a TimePricing::Scheme, and check
 * validates one. save rewrites the rules row and replaces every slot row in one transaction. add
 * creates schemes and remove deletes them, refusing while any 包厢类型 row names the scheme. Times are
 * stored as hh:mm text.
 */
#include "BillingSchemes.h"

#include "db/Refusal.h"
#include "db/Transaction.h"

using namespace Qt::StringLiterals;

namespace BillingSchemes {

namespace {

const QString Table = u"计费设置"_s;
const QString Slots = u"计费时段"_s;
const QString TimeFormat = u"hh:mm"_s;

// Surrounding spaces are dropped; any text not in hh:mm form, empty text included, gives an
// invalid QTime.
QTime timeFrom(const QString &text)
{
    return QTime::fromString(text.trimmed(), TimeFormat);
}

} // namespace

QStringList names(const Database &db)
{
    QStringList all;
    Cursor c = db.query(Statement(u"select 计费方式 from 计费设置"_s));
    while (c.next())
        all << c.text(u"计费方式"_s);
    return all;
}

std::optional<TimePricing::Scheme> named(const Database &db, const QString &name)
{
    TimePricing::Scheme s;
    {
        Cursor c = db.query(Statement(u"select * from 计费设置 where 计费方式="_s).text(name));
        if (!c.next())
            return std::nullopt;
        s.name = name;
        // NULL columns take defaults: 60 minutes for the start and the unit, 1 for the round-up, 0
        // for every amount; a stored 0 stays 0.
        const auto integer = [&c](const QString &column, int fallback) {
            return c.isNull(column) ? fallback : int(c.integer(column));
        };
        const auto money = [&c](const QString &column) { return c.isNull(column) ? Money() : c.money(column); };
        // An empty 类别 leaves the kind the Scheme starts with.
        if (!c.text(u"类别"_s).isEmpty())
            s.kind = c.text(u"类别"_s);
        s.firstMinutes = integer(u"起步时长"_s, 60);
        s.firstPrice = money(u"起步价格"_s);
        s.unitMinutes = integer(u"计费单位"_s, 60);
        s.unitPrice = money(u"单位价格"_s);
        s.roundUpMinutes = integer(u"进位分钟"_s, 1);
        s.cap = money(u"封顶金额"_s);
        // An empty or unreadable 过夜时间 leaves overnightAt unset, which save writes back as empty
        // text.
        if (const QTime overnight = timeFrom(c.text(u"过夜时间"_s)); overnight.isValid())
            s.overnightAt = overnight;
        s.overnightFee = money(u"过夜费"_s);
    }
    // Slots are read in id order, after the rules cursor above has been closed by its scope.
    Cursor rows = db.query(Statement(u"select * from 计费时段 where 计费方式="_s).text(name).sql(u" order by id"_s));
    while (rows.next())
        s.timeSlots.append({rows.text(u"星期"_s), timeFrom(rows.text(u"开始"_s)), timeFrom(rows.text(u"结束"_s)),
                            rows.money(u"单位价格"_s), rows.text(u"名称"_s)});
    return s;
}

void check(const TimePricing::Scheme &s)
{
    // The rules are checked in a fixed order and the first failure throws, naming its column.
    if (s.kind != TimePricing::PerVisit && s.kind != TimePricing::ByTime)
        throw Refusal(u"类别必须是按次或按时!"_s, u"类别"_s);
    if (s.firstMinutes < 0)
        throw Refusal(u"起步时长不能小于0!"_s, u"起步时长"_s);
    if (s.unitMinutes < 1)
        throw Refusal(u"计费单位必须至少1分钟!"_s, u"计费单位"_s);
    // A 60-minute unit allows round-up minutes from 1 to 60, so 0 or 61 is refused.
    if (s.roundUpMinutes < 1 || s.roundUpMinutes > s.unitMinutes)
        throw Refusal(u"进位分钟必须在1到计费单位之间!"_s, u"进位分钟"_s);
    const std::pair<Money, QString> amounts[] = {{s.firstPrice, u"起步价格"_s}, {s.unitPrice, u"单位价格"_s},
                                                 {s.cap, u"封顶金额"_s},        {s.overnightFee, u"过夜费"_s}};
    for (const auto &[amount, column] : amounts) {
        if (amount < Money() || !amount.isWithinLimit())
            throw Refusal(u"%1必须是不小于0的金额!"_s.arg(column), column);
    }
    for (const TimePricing::Slot &slot : s.timeSlots) {
        // Each character of weekdays must be a digit 1 to 7; an empty string passes, and repeated
        // days such as "11" are not refused.
        for (const QChar day : slot.weekdays) {
            if (day < u'1' || day > u'7')
                throw Refusal(u"时段的星期只能写1到7(星期一到星期日)!"_s, u"星期"_s);
        }
        // An invalid start or end time is reported under 开始 in both cases.
        if (!slot.from.isValid() || !slot.to.isValid())
            throw Refusal(u"时段的开始和结束必须是时间,例如 18:00!"_s, u"开始"_s);
        if (slot.unitPrice < Money() || !slot.unitPrice.isWithinLimit())
            throw Refusal(u"时段的单位价格必须是不小于0的金额!"_s, u"单位价格"_s);
    }
}

void add(const Database &db, const QString &name)
{
    // The name is trimmed before both the duplicate lookup and the insert, so "A " counts as a
    // duplicate of "A".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw Refusal(u"计费方案名称必须填写!"_s, u"计费方式"_s);
    Transaction tx(db);
    // The lookup runs in the same transaction as the insert; the new row holds only the name and
    // 按次, and its other columns take the table's defaults.
    if (named(db, trimmed))
        throw Refusal(u"计费方案“%1”已经有了!"_s.arg(trimmed), u"计费方式"_s);
    db.execute(Statement::insert(Table, {{u"计费方式"_s, SqlValue::text(trimmed)}, {u"类别"_s, SqlValue::text(TimePricing::PerVisit)}}));
    tx.commit();
}

void save(const Database &db, const TimePricing::Scheme &s)
{
    check(s);
    Transaction tx(db);
    // The count of rows changed tells whether the scheme still exists; 0 means no row of that name
    // is left.
    const int changed = db.execute(Statement::update(
        Table,
        {{u"类别"_s, SqlValue::text(s.kind)},
         {u"起步时长"_s, SqlValue::integer(s.firstMinutes)},
         {u"起步价格"_s, SqlValue::money(s.firstPrice)},
         {u"计费单位"_s, SqlValue::integer(s.unitMinutes)},
         {u"单位价格"_s, SqlValue::money(s.unitPrice)},
         {u"进位分钟"_s, SqlValue::integer(s.roundUpMinutes)},
         {u"封顶金额"_s, SqlValue::money(s.cap)},
         {u"过夜时间"_s, SqlValue::text(s.overnightAt ? s.overnightAt->toString(TimeFormat) : QString())},
         {u"过夜费"_s, SqlValue::money(s.overnightFee)}},
        u"计费方式"_s, SqlValue::text(s.name)));
    if (changed == 0)
        throw Refusal(u"计费方案“%1”已被删除,无法保存!"_s.arg(s.name));
    // Slots are replaced wholesale: every row of the name is deleted and the current list
    // inserted, and commit comes only after the last insert.
    db.execute(Statement(u"delete from 计费时段 where 计费方式="_s).text(s.name));
    for (const TimePricing::Slot &slot : s.timeSlots)
        db.execute(Statement::insert(Slots, {{u"计费方式"_s, SqlValue::text(s.name)},
                                             {u"名称"_s, SqlValue::text(slot.name)},
                                             {u"星期"_s, SqlValue::text(slot.weekdays)},
                                             {u"开始"_s, SqlValue::text(slot.from.toString(TimeFormat))},
                                             {u"结束"_s, SqlValue::text(slot.to.toString(TimeFormat))},
                                             {u"单位价格"_s, SqlValue::money(slot.unitPrice)}}));
    tx.commit();
}

void remove(const Database &db, const QString &name)
{
    Transaction tx(db);
    // The usage count and both deletes share one transaction, with the slots deleted before the
    // rules row; a name that matches nothing deletes nothing and raises no error.
    const qint64 used =
        db.scalar(Statement(u"select count(*) from 包厢类型 where 计费方式="_s).text(name)).toLongLong();
    if (used > 0)
        throw Refusal(u"计费方案“%1”正被 %2 个包厢类型使用,不能删除!"_s.arg(name).arg(used));
    db.execute(Statement(u"delete from 计费时段 where 计费方式="_s).text(name));
    db.execute(Statement(u"delete from 计费设置 where 计费方式="_s).text(name));
    tx.commit();
}

} // namespace BillingSchemes

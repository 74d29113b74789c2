/*
 * Reads and writes the shop's details in sysinfo. firstRow takes the first row the database
 * returns and lays each non-NULL rule over ShopInfo's defaults. read falls back to an all-default
 * ShopInfo when the table is empty. save validates the fields, then either updates that same first
 * row or inserts one, inside a transaction.
 */
#include "ShopInfo.h"

#include "db/Refusal.h"
#include "db/Transaction.h"

using namespace Qt::StringLiterals;

namespace {

// The same row on every kind of database: sysinfo has no row number, and its rows come back in
// the order they were stored.
std::optional<ShopInfo> firstRow(const Database &db)
{
    // The column "add" is quoted because ADD is an SQL keyword.
    Cursor c = db.query(Statement(u"select name, tel, \"add\", 抹零限额, 撤单授权, 删单授权分钟 from sysinfo"_s));
    if (!c.next())
        return std::nullopt;
    ShopInfo shop{c.text(u"name"_s), c.text(u"tel"_s), c.text(u"add"_s)};
    // A NULL rule keeps the struct's default (limit 1, approval on, 10 minutes); a stored negative
    // limit or minute count reads as 0, so -5 minutes becomes 0.
    if (!c.isNull(u"抹零限额"_s))
        shop.wipeLimit = std::max(Money(), c.money(u"抹零限额"_s));
    if (!c.isNull(u"撤单授权"_s))
        shop.approveCancel = c.boolean(u"撤单授权"_s);
    if (!c.isNull(u"删单授权分钟"_s))
        shop.approveDeleteAfterMinutes = int(std::max<qint64>(0, c.integer(u"删单授权分钟"_s)));
    return shop;
}

} // namespace

ShopInfo ShopInfo::read(const Database &db)
{
    return firstRow(db).value_or(ShopInfo{});
}

Money ShopInfo::readWipeLimit(const Database &db)
{
    return read(db).wipeLimit;
}

void ShopInfo::save(const Database &db) const
{
    // The fields are checked in this order, so with both the name and the address blank the
    // refusal names name.
    const std::pair<const QString *, QString> boxes[] = {
        {&name, u"name"_s}, {&tel, u"tel"_s}, {&address, u"add"_s}};
    for (const auto &[value, column] : boxes) {
        if (value->trimmed().isEmpty())
            throw Refusal(u"必须认真填写完整！"_s, column);
    }
    if (wipeLimit < Money() || !wipeLimit.isWithinLimit())
        throw Refusal(u"抹零限额必须是不小于0的金额!"_s, u"抹零限额"_s);
    if (approveDeleteAfterMinutes < 0)
        throw Refusal(u"删除明细授权的分钟数不能小于0!"_s, u"删单授权分钟"_s);
    // The first row is read in the same transaction as the write that targets it, and the write
    // takes effect only at commit.
    Transaction t(db);
    const std::optional<ShopInfo> first = firstRow(db);
    // Without any row, an insert creates one; otherwise the update matches rows by the name, tel
    // and address just read.
    if (!first) {
        db.execute(Statement(u"insert into sysinfo (name, tel, \"add\", 抹零限额, 撤单授权, 删单授权分钟) values ("_s)
                       .text(name)
                       .sql(u", "_s)
                       .text(tel)
                       .sql(u", "_s)
                       .text(address)
                       .sql(u", "_s)
                       .money(wipeLimit)
                       .sql(u", "_s)
                       .boolean(approveCancel)
                       .sql(u", "_s)
                       .integer(approveDeleteAfterMinutes)
                       .sql(u")"_s));
    } else {
        // The row is found by what it holds; a NULL reads as the empty text it was shown as.
        db.execute(Statement(u"update sysinfo set name = "_s)
                       .text(name)
                       .sql(u", tel = "_s)
                       .text(tel)
                       .sql(u", \"add\" = "_s)
                       .text(address)
                       .sql(u", 抹零限额 = "_s)
                       .money(wipeLimit)
                       .sql(u", 撤单授权 = "_s)
                       .boolean(approveCancel)
                       .sql(u", 删单授权分钟 = "_s)
                       .integer(approveDeleteAfterMinutes)
                       .sql(u" where coalesce(name, '') = "_s)
                       .text(first->name)
                       .sql(u" and coalesce(tel, '') = "_s)
                       .text(first->tel)
                       .sql(u" and coalesce(\"add\", '') = "_s)
                       .text(first->address));
    }
    t.commit();
}

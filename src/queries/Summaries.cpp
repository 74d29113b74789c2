#include "Summaries.h"

#include "db/Transaction.h"
#include "queries/BillState.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace Summaries {

void addSold(const Database &db, const QList<Sold> &lines)
{
    // A bill with the same item on several lines adds it once.
    QMap<QString, Sold> byName;
    QList<Sold> unnamed; // a NULL name matches no row: each line keeps its own
    for (const Sold &l : lines) {
        if (l.item.isNull()) {
            unnamed << l;
            continue;
        }
        Sold &s = byName[l.item];
        s.item = l.item;
        s.quantity += l.quantity;
        s.amount += l.amount;
    }
    const Dialect d = db.dialect();
    for (const Sold &s : byName.values() + unnamed) {
        db.execute(d.insertOrAdd(Items, {{u"消费项目"_s, SqlValue::text(s.item)}},
                                 {{u"消费数量"_s, SqlValue::integer(s.quantity)},
                                  {u"消费金额"_s, SqlValue::money(s.amount)}}));
    }
}

void addCommission(const Database &db, const QString &waiterNumber, Money amount)
{
    db.execute(db.dialect().insertOrAdd(Commissions, {{u"编号"_s, SqlValue::text(waiterNumber)}},
                                        {{u"提成金额"_s, SqlValue::money(amount)}}));
}

QStringList rebuildStatements(const Dialect &dialect, const QString &table)
{
    if (table == Items)
        return {u"delete from 项目汇总"_s,
                u"insert into 项目汇总 (消费项目, 消费数量, 消费金额) "
                "select 消费项目, sum(消费数量), sum(消费金额) from 结帐明细 where 状态 = "_s +
                    dialect.literal(SqlValue::text(BillState::Settled)) + u" group by 消费项目"_s};
    if (table == Commissions)
        return {u"delete from 提成汇总"_s, u"insert into 提成汇总 (编号, 提成金额) "
                                           "select 编号, sum(提成金额) from 服务生提成 group by 编号"_s};
    return {};
}

void rebuild(const Database &db)
{
    Transaction tx(db);
    for (const QString &table : {Items, Commissions}) {
        for (const QString &sql : rebuildStatements(db.dialect(), table))
            db.execute(Statement(sql));
    }
    tx.commit();
}

} // namespace Summaries

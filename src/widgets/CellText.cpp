/*
 * Turns a database value into the text a grid cell shows, choosing the form from the column's
 * kind. It also turns a column's sum into footer text, with fixed decimals when the column asks
 * for them.
 */
#include "CellText.h"

#include "db/Database.h"
#include "db/DateTimeText.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Numbers get the shortest digits that read back the same: 1.5 gives "1.5" and 2.0 gives "2". A
// value that is not a number falls back to its own text.
QString factorText(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? QString::number(d, 'g', QLocale::FloatingPointShortest) : value.toString();
}

} // namespace

bool isNumeric(ColumnKind kind)
{
    return kind == ColumnKind::Integer || kind == ColumnKind::Money || kind == ColumnKind::Factor ||
           kind == ColumnKind::RowNumber;
}

QString cellText(const Database &db, ColumnKind kind, const QVariant &value)
{
    // A null value shows empty text before its kind is looked at, so a null flag shows neither 是
    // nor 否.
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case ColumnKind::Money:
        return db.moneyFrom(value).toString();
    case ColumnKind::DateTime:
        // The embedded file stores the very text shown.
        if (value.typeId() == QMetaType::QString && DateTimeText::isDateTimeText(value.toString()))
            return value.toString();
        return DateTimeText::dateTime(db.dateTimeFrom(value));
    case ColumnKind::Date:
        return DateTimeText::date(db.dateFrom(value));
    case ColumnKind::Boolean:
        return db.booleanFrom(value) ? u"是"_s : u"否"_s;
    case ColumnKind::Factor:
        return factorText(value);
    case ColumnKind::Text:
    case ColumnKind::Integer:
    case ColumnKind::RowNumber:
        break;
    }
    return value.toString();
}

QString sumText(const Database &db, const GridColumn &column, const QVariant &sum)
{
    const bool empty = !sum.isValid() || sum.isNull();
    // A negative sumDecimals means free form. With 2 decimals, a plain sum of 3.5 gives "3.50",
    // and no rows gives "0.00".
    if (column.sumDecimals >= 0) {
        if (column.kind == ColumnKind::Money)
            return (empty ? Money() : db.moneyFrom(sum)).toFixedString(column.sumDecimals);
        return QString::number(empty ? 0.0 : sum.toDouble(), 'f', column.sumDecimals);
    }
    if (empty)
        return u"0"_s;
    if (column.kind == ColumnKind::Money)
        return db.moneyFrom(sum).toString();
    if (column.kind == ColumnKind::Factor)
        return factorText(sum);
    return sum.toString();
}

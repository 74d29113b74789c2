#pragma once
// The text a grid shows for a value as the database returned it, and for a column's sum.

#include "widgets/GridColumns.h"

#include <QString>
#include <QVariant>

class Database;

// Money, dates and date-times in the program's own forms, a flag as 是 or 否; nothing stored
// shows nothing.
QString cellText(const Database &db, ColumnKind kind, const QVariant &value);
// The sum under a summed column, with the column's decimals when it has them; an empty sum (no
// rows) is nought, as the counter staff read it. Without the column's prefix.
QString sumText(const Database &db, const GridColumn &column, const QVariant &sum);
// Whether the column's values are numbers, which stand to the right.
bool isNumeric(ColumnKind kind);

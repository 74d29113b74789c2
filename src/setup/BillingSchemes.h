#pragma once
// The billing schemes (计费方案) as stored: a row of 计费设置 per scheme with its rules, and its
// time slots in 计费时段. Room types name a scheme by its name (包厢类型.计费方式).

#include "billing/TimePricing.h"
#include "db/Database.h"

#include <QStringList>
#include <optional>

namespace BillingSchemes {

// The schemes' names, in the order they were added.
QStringList names(const Database &db);
// The scheme of that name with its slots; nothing when there is none. A rule left empty reads as
// its default.
std::optional<TimePricing::Scheme> named(const Database &db, const QString &name);

// Checks the rules: minutes and amounts not below nought, units of at least a minute, a round-up
// within the unit, slots with days "1".."7" and times; throws Refusal naming the rule.
void check(const TimePricing::Scheme &scheme);

// Adds a scheme of that name (按次, the defaults). Throws Refusal (no name, a name taken) or DbError.
void add(const Database &db, const QString &name);
// Writes the scheme's rules and replaces its slots, in one transaction. Throws Refusal (check(),
// or the scheme deleted meanwhile) or DbError.
void save(const Database &db, const TimePricing::Scheme &scheme);
// Deletes a scheme no room type names. Throws Refusal (a room type names it) or DbError.
void remove(const Database &db, const QString &name);

} // namespace BillingSchemes

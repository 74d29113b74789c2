#pragma once
// The shop's name, telephone and address: the first row of sysinfo. The login reads the name and
// telephone once at start, and receipts print them, so a change shows from the next start on.
// The table has one row; it has no row number, so with several rows "first" is the order the
// database returns them in, which on a server may change when a row is updated.

#include "db/Database.h"
#include "db/Money.h"

#include <QString>

struct ShopInfo
{
    QString name;
    QString tel;
    QString address;

    // The first row; all empty when the table has none.
    static ShopInfo read(const Database &db);
    // How much change a cashier may wipe off a bill (抹零): a bill is settled for less than is due
    // by less than this without the 免单 permission. 1 when the row has no value.
    Money wipeLimit = defaultWipeLimit();

    static Money defaultWipeLimit() { return Money::fromUnits(1); }
    // What needs a second operator's password (授权): cancelling a bill; deleting a line added more
    // than this many minutes before (0: never).
    bool approveCancel = true;
    int approveDeleteAfterMinutes = 10;
    // The first row's limit (the default without a row); below 0 reads as 0.
    static Money readWipeLimit(const Database &db);
    // Refused with "必须认真填写完整！" when the name, the telephone or the address is blank
    // (tested in that order; the refusal names the column: name, tel, add), and a wipe limit below 0
    // or beyond the limit of a single amount (naming 抹零限额), and minutes below 0 (naming 删单授权分钟).
    // Changes the first row, or adds it when there is none; later rows stay as they are.
    void save(const Database &db) const;
};

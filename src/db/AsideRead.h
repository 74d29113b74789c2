#pragma once
// A select read on a thread of its own, over a connection of its own to the same database: a
// count or a sum over millions of rows takes seconds, and the window that asked for it goes on
// painting meanwhile. The thread is one of the application's pool, which the application waits
// for when it ends; a read nobody waits for any more runs to its end and is dropped.

#include "db/Database.h"
#include "db/Statement.h"

#include <QVariantList>
#include <memory>

class AsideRead
{
public:
    // Starts reading the first row of the statement's result.
    AsideRead(const Database &db, const Statement &statement);

    // Waits at most that long; true when the read has ended, with a row, without one, or failing.
    bool waitFor(int milliseconds) const;
    // Waits for the end and gives the first row's values, empty when there was none. Throws the
    // DbError the read threw.
    QVariantList row() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

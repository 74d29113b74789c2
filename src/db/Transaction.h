#pragma once
// One user action's writes, all or nothing: begins on construction, rolls back on
// destruction unless commit() was reached.
//
// A transaction begun while another is open on the same connection joins it: a rule that writes
// in a transaction of its own (Records::update, say) becomes part of the action that called it,
// and the action's other writes (its entry in the operation log) commit or roll back with it. A
// joined transaction's commit() commits nothing; left without commit, it dooms the outer one,
// whose commit() then rolls back and throws.

#include "Database.h"

class Transaction
{
public:
    explicit Transaction(const Database &db); // throws DbError
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit(); // throws DbError; the transaction is over either way

private:
    void begin();
    void rollback() noexcept;
    void rollbackOuter() noexcept; // the database's own rollback

    Database m_db;
    bool m_active = false;
    bool m_joined = false; // part of a transaction already open on the connection
};

// BEGIN IMMEDIATE now, ROLLBACK when the owner goes without commit().
#pragma once

#include "SqliteDatabase.h"

namespace lumetra::lab::demo {

class SqliteTransaction {
public:
    explicit SqliteTransaction(const SqliteDatabase& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
    ~SqliteTransaction() {
        if (!committed_) {
            // Calls SQLite directly because exec throws on an error, which a destructor must not
            // do; the result is dropped.
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit() {
        db_.exec("COMMIT");
        // Set only after COMMIT succeeded, so a commit that throws is still followed by ROLLBACK.
        committed_ = true;
    }

private:
    const SqliteDatabase& db_;
    bool committed_ = false;
};

} // namespace lumetra::lab::demo

// A transaction from now (BEGIN IMMEDIATE, or BEGIN for reading), ROLLBACK when the owner goes
// without commit().
#pragma once

#include "lumetra/sqlite/SqliteDatabase.h"

namespace lumetra::sqlite {

class SqliteTransaction {
public:
    // A reading transaction (`write` false) takes no lock that would keep writers waiting.
    explicit SqliteTransaction(const SqliteDatabase& db, bool write = true) : db_(db) {
        db_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    ~SqliteTransaction() {
        if (!committed_) {
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit() {
        db_.exec("COMMIT");
        committed_ = true;
    }

private:
    const SqliteDatabase& db_;
    bool committed_ = false;
};

} // namespace lumetra::sqlite

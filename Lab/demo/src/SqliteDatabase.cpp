/*
 * Wraps one SQLite connection and turns errors from opening and exec into std::runtime_error with
 * SQLite's own message. The connection is opened without SQLite's mutex, so callers must not use
 * it from two threads at once.
 */
#include "SqliteDatabase.h"

#include <stdexcept>

namespace lumetra::lab::demo {

SqliteDatabase::SqliteDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Taken over before the check, as SQLite usually hands out a handle even when opening fails.
    db_.reset(db);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        throw std::runtime_error("database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
}

void SqliteDatabase::exec(const char* sql) const {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("exec");
    }
}

std::int64_t SqliteDatabase::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_.get());
}

int SqliteDatabase::changes() const {
    return sqlite3_changes(db_.get());
}

void SqliteDatabase::fail(const char* what) const {
    throw std::runtime_error(std::string("database ") + what + ": " + sqlite3_errmsg(db_.get()));
}

} // namespace lumetra::lab::demo

/*
 * Drives one prepared statement through SQLite's C interface: prepare, bind, step, then read
 * columns. Column values belong to the row that the last step() reached, so they are read before
 * the next step() or reset(). Failures while preparing, binding or stepping end in the database's
 * fail(), which throws; the statement keeps only a reference, so the database object must outlive
 * it.
 */
#include "lumetra/sqlite/SqliteStatement.h"

namespace lumetra::sqlite {

SqliteStatement::SqliteStatement(const SqliteDatabase& db, std::string_view sql) : db_(db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        db.fail("prepare");
    }
    statement_.reset(statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_.get(), index, value) != SQLITE_OK) {
        db_.fail("bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the viewed text may go away
    // before step().
    if (sqlite3_bind_text64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        db_.fail("bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(statement_.get(), index) != SQLITE_OK) {
        db_.fail("bind");
    }
    return *this;
}

bool SqliteStatement::step() {
    int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        db_.fail("step");
    }
    return false;
}

void SqliteStatement::run() {
    while (step()) {
    }
}

SqliteStatement& SqliteStatement::reset() {
    sqlite3_reset(statement_.get());
    return *this;
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string SqliteStatement::text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_.get(), column);
    // Asked after sqlite3_column_text, which may convert the value: the count then fits the UTF-8
    // text.
    int size = sqlite3_column_bytes(statement_.get(), column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

} // namespace lumetra::sqlite

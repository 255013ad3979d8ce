// An open SQLite database, in an owning handle. Errors are thrown as std::runtime_error.
#pragma once

#include <cstdint>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace lumetra::sqlite {

class SqliteDatabase {
public:
    // Opens, creating when missing; the file and its journals are the user's alone.
    explicit SqliteDatabase(const std::string& path);

    void exec(const char* sql) const;
    sqlite3* handle() const { return db_.get(); }
    std::int64_t lastInsertId() const;
    int changes() const;
    [[noreturn]] void fail(const char* what) const;

private:
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Close> db_;
};

} // namespace lumetra::sqlite

// A prepared statement of a SqliteDatabase, in an owning handle. Parameters are numbered
// from 1, columns from 0.
#pragma once

#include "lumetra/sqlite/SqliteDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumetra::sqlite {

class SqliteStatement {
public:
    SqliteStatement(const SqliteDatabase& db, std::string_view sql);

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view value);
    SqliteStatement& bindNull(int index);
    // Binds every argument in turn from parameter 1.
    template <class... Values> SqliteStatement& bindAll(const Values&... values) {
        int index = 0;
        (bindOne(++index, values), ...);
        return *this;
    }

    // True when a row is ready; false when the statement is done.
    bool step();
    // Steps until done.
    void run();
    // Ready to be bound and run again (the bindings stay until bound anew).
    SqliteStatement& reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    void bindOne(int index, std::int64_t value) { bind(index, value); }
    void bindOne(int index, int value) { bind(index, std::int64_t{value}); }
    void bindOne(int index, bool value) { bind(index, std::int64_t{value ? 1 : 0}); }
    void bindOne(int index, std::uint64_t value) { bind(index, static_cast<std::int64_t>(value)); }
    void bindOne(int index, std::string_view value) { bind(index, value); }
    void bindOne(int index, const std::string& value) { bind(index, std::string_view(value)); }
    void bindOne(int index, const char* value) { bind(index, std::string_view(value)); }

    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    const SqliteDatabase& db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

} // namespace lumetra::sqlite

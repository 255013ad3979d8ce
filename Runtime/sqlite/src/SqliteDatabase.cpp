#include "lumetra/sqlite/SqliteDatabase.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::sqlite {

namespace {

constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;

// SQLite gives its journal files the database file's mode, and makes the database file itself
// with a mode that the folder's owner may not want: the file is made (or narrowed) to the
// user's alone first, whatever the folder and the umask allow.
void MakePrivateFile(const std::string& path, bool create) {
    int fd =
        ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), kPrivate);
    if (fd < 0) {
        if (!create && errno == ENOENT) {
            return;
        }
        throw std::runtime_error("database " + path + ": " + std::strerror(errno));
    }
    int rc = ::fchmod(fd, kPrivate);
    int error = errno;
    ::close(fd);
    if (rc != 0) {
        throw std::runtime_error("database " + path + ": " + std::strerror(error));
    }
}

} // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    MakePrivateFile(path, true);
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        MakePrivateFile(path + journal, false);
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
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

} // namespace lumetra::sqlite

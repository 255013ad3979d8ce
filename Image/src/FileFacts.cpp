/*
 * Reads a file's size and times with one statx call, sorts its errors into a few outcomes, and
 * converts such times to automation dates.
 */
#include "FileFacts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace lumetra::image {

namespace {
std::timespec FromStatx(const struct statx_timestamp& t) {
    return std::timespec{static_cast<std::time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}
} // namespace

FileFactsStatus ReadFileFacts(const std::string& path, FileFacts* facts) {
    struct statx st {};
    // The facts are filled in only after this call succeeds; on an error the caller's struct keeps
    // its values.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileFactsStatus::NotFound;
        case EACCES:
        case EPERM:
            return FileFactsStatus::AccessDenied;
        default:
            return FileFactsStatus::Failed;
        }
    }
    facts->size = st.stx_size;
    facts->lastAccess = FromStatx(st.stx_atime);
    facts->lastWrite = FromStatx(st.stx_mtime);
    // The mask tells which fields were filled in; an absent birth time would otherwise read as
    // zero.
    facts->creation = (st.stx_mask & STATX_BTIME) ? FromStatx(st.stx_btime) : facts->lastWrite;
    return FileFactsStatus::Ok;
}

DATE DateFromFileTime(const std::timespec& time) {
    // Integer division drops what is below a millisecond: 123456789 ns becomes 123000000.
    return DateFromUnixTime(time.tv_sec, time.tv_nsec / 1000000 * 1000000);
}

} // namespace lumetra::image

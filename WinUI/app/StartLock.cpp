/*
 * Finds a folder private to the user and takes an exclusive flock on a file in it, waiting or not;
 * the lock lasts as long as the descriptor in fd_ is open.
 */
#include "app/StartLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend {

std::filesystem::path StartLock::DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    // A shared folder would let another user hold our lock: use one that
    // only this user owns and can enter.
    std::filesystem::path folder = "/tmp/lumetra-runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir is ignored because the folder may already exist; this check decides.
    // lstat does not follow a symbolic link, so a link is refused too. The empty path makes Take
    // fail.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}

HRESULT StartLock::Acquire(const std::filesystem::path& folder) {
    return Take(folder, true);
}

HRESULT StartLock::TryAcquire(const std::filesystem::path& folder) {
    return Take(folder, false);
}

HRESULT StartLock::Take(const std::filesystem::path& folder, bool wait) {
    // An earlier lock must go first: flock treats a second open of the file as a rival, so waiting
    // here would block on ourselves.
    Release();
    if (folder.empty())
        return lumetra::E_FAIL;
    UniqueFd fd(
        ::open((folder / kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid())
        return lumetra::E_FAIL;
    int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
    while (::flock(fd.Get(), operation) != 0) {
        if (errno == EWOULDBLOCK && !wait)
            return lumetra::S_FALSE;
        // A signal only interrupts the wait, so the lock is tried again.
        if (errno != EINTR)
            return lumetra::E_FAIL;
    }
    fd_ = std::move(fd);
    return lumetra::S_OK;
}

} // namespace orbisend

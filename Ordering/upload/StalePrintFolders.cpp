#include "orbisend/ordering/StalePrintFolders.h"

#include "orbisend/ordering/PrintFolderLock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend {

namespace {

// Closes the descriptor, and with it the lock, after the folder went.
struct OwnerFile {
    int fd = -1;
    ~OwnerFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool IsOwnFolder(const std::filesystem::path& folder, struct stat* st) {
    return ::lstat(folder.c_str(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == ::getuid();
}

bool Unmarked(const std::filesystem::path& owner) {
    struct stat st {};
    return ::lstat(owner.c_str(), &st) != 0 && errno == ENOENT;
}

void RemoveFolder(const std::filesystem::path& folder, std::size_t* removed) {
    std::error_code ec;
    if (std::filesystem::remove_all(folder, ec) > 0 && !ec)
        ++*removed;
}

} // namespace

std::filesystem::path PrintFolderRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

std::size_t RemoveStalePrintFolders(const std::filesystem::path& root,
                                    std::chrono::hours unmarkedAge) {
    std::size_t removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::filesystem::path folder = entry.path();
        struct stat st {};
        if (!folder.filename().string().starts_with("lumetra-") || !IsOwnFolder(folder, &st))
            continue;
        const std::filesystem::path owner = folder / kPrintFolderOwnerFile;
        if (Unmarked(owner)) {
            if (std::time(nullptr) - st.st_mtime >= unmarkedAge.count() * 3600)
                RemoveFolder(folder, &removed);
            continue;
        }
        OwnerFile file{::open(owner.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        if (file.fd >= 0 && ::flock(file.fd, LOCK_EX | LOCK_NB) == 0)
            RemoveFolder(folder, &removed);
    }
    return removed;
}

} // namespace orbisend

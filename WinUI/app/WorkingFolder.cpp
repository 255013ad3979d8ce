#include "app/WorkingFolder.h"

#include "common/PrivateFolder.h"
#include "common/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <lumetra/Guid.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbisend {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::filesystem::path FromEnvironment(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / homeRelative;
    return {};
}

// Empties the folder open at `dirFd` (which it takes over) without following
// any symbolic link.
bool EmptyFolder(UniqueFd dirFd) {
    // Entries of a folder without write permission cannot be removed.
    struct stat st {};
    if (::fstat(dirFd.Get(), &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) {
        ::fchmod(dirFd.Get(), st.st_mode | S_IRWXU);
    }
    int fd = dirFd.Get();
    int listFd = ::dup(fd);
    if (listFd < 0)
        return false;
    DirHandle dir(::fdopendir(listFd));
    if (!dir) {
        ::close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    bool ok = true;
    for (const auto& name : names) {
        struct stat entrySt {};
        if (::fstatat(fd, name.c_str(), &entrySt, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(entrySt.st_mode)) {
            UniqueFd child(
                ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.Valid() || !EmptyFolder(std::move(child)) ||
                ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) {
                ok = false;
            }
        } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    return ok;
}

void LeaveIfCurrent(const std::filesystem::path& folder) {
    std::error_code ec;
    auto current = std::filesystem::current_path(ec);
    auto target = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return;
    auto [end, unused] =
        std::mismatch(target.begin(), target.end(), current.begin(), current.end());
    (void)unused;
    if (end == target.end()) {
        std::filesystem::current_path(target.parent_path(), ec);
    }
}

} // namespace

std::filesystem::path WorkingFolder::LocalDataFolder() {
    auto data = FromEnvironment("XDG_DATA_HOME", ".local/share");
    if (!data.empty())
        return data;
    auto config = FromEnvironment("XDG_CONFIG_HOME", ".config");
    if (!config.empty())
        return config;
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec);
}

std::string WorkingFolder::NewName() {
    return lumetra::GuidToString(lumetra::NewGuid());
}

std::filesystem::path WorkingFolder::Create(const std::filesystem::path& base,
                                            std::string_view oemWord, std::string_view languageCode,
                                            std::string_view name) {
    if (base.empty() || name.empty())
        return {};
    auto folder = base / "Lumetra/Client/1.0";
    folder /= oemWord.empty() ? std::string_view(".Default") : oemWord;
    folder /= languageCode;
    folder /= name;
    return CreatePrivateFolders(folder) ? folder : std::filesystem::path();
}

bool WorkingFolder::Remove(const std::filesystem::path& folder) {
    if (folder.empty())
        return false;
    LeaveIfCurrent(folder);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(folder.c_str()) == 0;
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    bool emptied = EmptyFolder(std::move(fd));
    return ::rmdir(folder.c_str()) == 0 && emptied;
}

} // namespace orbisend

#include "app/WorkingFolder.h"

#include "orbisend/ordering/PrivateFolder.h"
#include "lumetra/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <lumetra/Guid.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbisend {

using lumetra::UniqueFd;

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Only absolute paths count. With XDG_DATA_HOME set to "data" and HOME to "/home/u", the result is
// "/home/u/.local/share"; without an absolute HOME either, it is empty.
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
    // The directory stream takes over the descriptor it is given and closes it at its end. It gets
    // a duplicate, so that `fd` stays with `dirFd` for the calls relative to the folder below.
    int listFd = ::dup(fd);
    if (listFd < 0)
        return false;
    DirHandle dir(::fdopendir(listFd));
    // Without a stream nobody has taken over the duplicate, so it is closed by hand.
    if (!dir) {
        ::close(listFd);
        return false;
    }
    // All names are read before the first removal: whether a running listing still reports entries
    // correctly while they are being deleted is not defined.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    // One entry that fails does not stop the others; as much as possible goes, and the result
    // tells that something stayed.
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
            // The order matters: a subfolder can only be unlinked once the recursive call has
            // emptied it. That call also owns `child` and closes it on return.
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

constexpr std::string_view kLockSuffix = ".lock";
constexpr int kNameAttempts = 8;

std::filesystem::path LanguageFolder(const std::filesystem::path& base, std::string_view oemWord,
                                     std::string_view languageCode) {
    auto folder = base / "Lumetra/Client/1.0";
    folder /= oemWord.empty() ? std::string_view(".Default") : oemWord;
    folder /= languageCode;
    return folder;
}

// The lock of "{GUID}" is "{GUID}.lock" in the same parent. Lying outside the folder, it can exist
// before the folder is made and until after it is removed.
std::filesystem::path LockFileOf(const std::filesystem::path& folder) {
    return folder.parent_path() / (folder.filename().string() + std::string(kLockSuffix));
}

// Takes the lock of `folder` without waiting; invalid when another process
// holds it. The lock file is made when missing (a folder of an older run).
UniqueFd TryLock(const std::filesystem::path& folder) {
    UniqueFd fd(::open(LockFileOf(folder).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                       S_IRUSR | S_IWUSR));
    // The lock belongs to this opening of the file, not to the process, so a second attempt within
    // the same process fails too while the first is held. On failure the descriptor closes on
    // return.
    if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return {};
    // A cleaner may have removed the file between our open and our lock:
    // a lock on a file that no longer has the name protects nothing.
    struct stat held {};
    struct stat named {};
    // A link count of 0 means the file was deleted. Otherwise inode and device must match what the
    // name stands for now, since another process may have made a new lock file under it.
    if (::fstat(fd.Get(), &held) != 0 || held.st_nlink == 0 ||
        ::lstat(LockFileOf(folder).c_str(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev) {
        return {};
    }
    return fd;
}

bool IsWorkingFolderName(const std::string& name) {
    return name.size() > 2 && name.front() == '{' && name.back() == '}' &&
           lumetra::GuidFromString(name).has_value();
}

void LeaveIfCurrent(const std::filesystem::path& folder) {
    std::error_code ec;
    auto current = std::filesystem::current_path(ec);
    auto target = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return;
    // Compares whole path components. With the target /a/{X} and the current folder /a/{X}/sub,
    // the target is used up first and the process moves to /a; a current folder /a/{X}b differs in
    // its second name and is left alone.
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
    // Reached only when HOME is not absolute either, so this succeeds only through XDG_CONFIG_HOME
    // itself.
    auto config = FromEnvironment("XDG_CONFIG_HOME", ".config");
    if (!config.empty())
        return config;
    // Without HOME and XDG variables (a service, a bare environment): the
    // user's home folder from the user database, as ssh finds it. The shared
    // temporary folder is no place for copies of the user's photos nor for
    // a set-up that is started from there.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also gives 0, but leaves `found` null, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return std::filesystem::path(found->pw_dir) / ".local/share";
    return {};
}

std::string WorkingFolder::NewName() {
    return lumetra::GuidToString(lumetra::NewGuid());
}

std::filesystem::path WorkingFolder::Create(const std::filesystem::path& base,
                                            std::string_view oemWord, std::string_view languageCode,
                                            std::string_view name) {
    if (base.empty() || name.empty())
        return {};
    auto folder = LanguageFolder(base, oemWord, languageCode) / name;
    return CreatePrivateFolders(folder) ? folder : std::filesystem::path();
}

std::filesystem::path WorkingFolder::CreateLocked(const std::filesystem::path& base,
                                                  std::string_view oemWord,
                                                  std::string_view languageCode, UniqueFd* lock) {
    if (base.empty() || !lock)
        return {};
    const auto parent = LanguageFolder(base, oemWord, languageCode);
    if (!CreatePrivateFolders(parent))
        return {};
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const auto folder = parent / NewName();
        // The lock first: a folder is never without a holder that a
        // cleaner in another process could mistake for gone.
        UniqueFd held = TryLock(folder);
        if (!held.Valid())
            continue;
        // Fails when the name already exists, so a folder that was there before is never taken for
        // a new one. The lock file is then dropped while still held, and the next of the eight
        // attempts uses a fresh name.
        if (::mkdir(folder.c_str(), S_IRWXU) != 0) {
            ::unlink(LockFileOf(folder).c_str());
            continue;
        }
        *lock = std::move(held);
        return folder;
    }
    return {};
}

void WorkingFolder::RemoveLocked(const std::filesystem::path& folder, UniqueFd* lock) {
    if (folder.empty())
        return;
    // The result is not needed here: a folder that could not be removed keeps its own name, under
    // which All finds it again, and TryLock makes it a new lock file.
    Remove(folder);
    if (lock && lock->Valid()) {
        ::unlink(LockFileOf(folder).c_str());
        lock->Reset();
    }
}

void WorkingFolder::Release(const std::filesystem::path& folder, UniqueFd* lock) {
    if (folder.empty() || !lock || !lock->Valid())
        return;
    ::unlink(LockFileOf(folder).c_str());
    // The folder now has neither lock file nor holder, which LockIfAbandoned takes as abandoned.
    lock->Reset();
}

UniqueFd WorkingFolder::LockIfAbandoned(const std::filesystem::path& folder) {
    return TryLock(folder);
}

int WorkingFolder::RemoveAbandoned(const std::filesystem::path& base) {
    int removed = 0;
    for (const auto& folder : All(base)) {
        UniqueFd held = TryLock(folder);
        if (!held.Valid())
            continue;
        std::error_code exists;
        // All also lists lock files whose folder is gone. They are cleared here as well, but not
        // counted.
        if (std::filesystem::exists(folder, exists))
            ++removed;
        // Still held while the name goes: see TryLock.
        RemoveLocked(folder, &held);
    }
    return removed;
}

std::vector<std::filesystem::path> WorkingFolder::All(const std::filesystem::path& base) {
    std::vector<std::filesystem::path> all;
    if (base.empty())
        return all;
    std::error_code error;
    const auto root = base / "Lumetra/Client/1.0";
    // A missing root gives an empty listing instead of an exception, and so an empty result.
    for (const auto& oem : std::filesystem::directory_iterator(root, error)) {
        std::error_code oemError;
        if (!oem.is_directory(oemError) || oem.is_symlink(oemError))
            continue;
        for (const auto& language : std::filesystem::directory_iterator(oem.path(), oemError)) {
            std::error_code languageError;
            if (!language.is_directory(languageError) || language.is_symlink(languageError))
                continue;
            // The names first: the folder changes while we remove.
            std::vector<std::filesystem::path> candidates;
            for (const auto& entry :
                 std::filesystem::directory_iterator(language.path(), languageError)) {
                std::string name = entry.path().filename().string();
                // A folder and its lock file both lead to the folder's name: "{GUID}.lock" is cut
                // to "{GUID}". The sorting and the unique step below drop the double.
                if (name.ends_with(kLockSuffix))
                    name.resize(name.size() - kLockSuffix.size());
                if (IsWorkingFolderName(name))
                    candidates.push_back(language.path() / name);
            }
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            all.insert(all.end(), candidates.begin(), candidates.end());
        }
    }
    return all;
}

bool WorkingFolder::Remove(const std::filesystem::path& folder) {
    if (folder.empty())
        return false;
    LeaveIfCurrent(folder);
    struct stat st {};
    // A folder that is already gone counts as removed.
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT;
    // A plain file or a symbolic link is unlinked itself; the target of a link stays.
    if (!S_ISDIR(st.st_mode))
        return ::unlink(folder.c_str()) == 0;
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    bool emptied = EmptyFolder(std::move(fd));
    // The folder is tried even after a failed entry, but success needs both steps.
    return ::rmdir(folder.c_str()) == 0 && emptied;
}

} // namespace orbisend

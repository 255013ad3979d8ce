#include "orbisend/ordering/PrivateFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

bool SafeAncestor(const struct stat& st) {
    if (!S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return false;
    if ((st.st_mode & kWritableByOthers) == 0)
        return true;
    return st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0;
}

bool SafeLeaf(const std::filesystem::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & kWritableByOthers) == 0;
}

bool SafeAncestors(const std::filesystem::path& folder) {
    const std::filesystem::path absolute =
        folder.is_absolute() ? folder.lexically_normal()
                             : std::filesystem::absolute(folder).lexically_normal();
    std::filesystem::path above = absolute.parent_path();
    for (;;) {
        struct stat st {};
        if (::stat(above.c_str(), &st) != 0 || !SafeAncestor(st))
            return false;
        if (above == above.parent_path())
            return true;
        above = above.parent_path();
    }
}

bool CreateChain(const std::filesystem::path& folder) {
    if (folder.empty())
        return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ||
               (S_ISLNK(st.st_mode) && std::filesystem::is_directory(folder));
    auto parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !CreateChain(parent))
        return false;
    if (::mkdir(folder.c_str(), 0700) == 0)
        return true;
    return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool IsPrivateFolder(const std::filesystem::path& folder) {
    return !folder.empty() && SafeLeaf(folder) && SafeAncestors(folder);
}

bool CreatePrivateFolders(const std::filesystem::path& folder) {
    return CreateChain(folder) && IsPrivateFolder(folder);
}

} // namespace orbisend

#include "orbisend/ordering/FileProblem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend {

namespace {

// What a path is when it is not a regular file, or null when it is one.
const char* KindOf(mode_t mode) {
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

} // namespace

std::string PathErrorText(int error) {
    switch (error) {
    case ENOENT:
        return "no such file";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOTDIR:
        return "a part of the path is a file, not a folder";
    case ELOOP:
        return "too many levels of symbolic links";
    case ENAMETOOLONG:
        return "the name is too long";
    default:
        return std::strerror(error);
    }
}

std::string FileProblem(const std::string& path, const std::string& noun, bool allowPipe) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0)
            return "is a link to a missing file";
        return PathErrorText(error);
    }
    if (const char* kind = KindOf(info.st_mode); kind && !(allowPipe && S_ISFIFO(info.st_mode)))
        return std::string("is ") + kind + ", not " + noun;
    if (::access(path.c_str(), R_OK) != 0)
        return PathErrorText(errno);
    return {};
}

} // namespace orbisend

/*
 * Asks the file system a few questions through stat and turns errno values into the statuses that
 * callers return.
 */
#include "order/FileFacts.h"

#include "lumetra/Text.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace lumetra::net {

bool IsExistingFile(const std::string& path) {
    struct stat facts {};
    // An empty path, a folder and a failed stat all count as no file, so a caller cannot tell them
    // apart.
    return !path.empty() && ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

HRESULT FileSize(const std::string& path, std::uint64_t* size) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0)
        return StatusFromErrno(errno);
    *size = static_cast<std::uint64_t>(facts.st_size);
    return S_OK;
}

bool CanonicalPath(const std::string& path, std::size_t maxUnits, std::string* canonical) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return false;
    // lexically_normal works on the text alone: "/x/link/../a" becomes "/x/a" even if link points
    // to another folder.
    std::string text = absolute.lexically_normal().string();
    if (Utf16Length(text) > maxUnits)
        return false;
    *canonical = std::move(text);
    return true;
}

// The caller must read errno before another call can change it.
HRESULT StatusFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return E_FILE_NOT_FOUND;
    case ENOTDIR:
        return E_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return static_cast<HRESULT>(0x80070005u);
    case ENOMEM:
        return E_OUTOFMEMORY;
    case EAGAIN:
        return static_cast<HRESULT>(0x800700A4u); // no more threads can be made
    default:
        return E_FAIL;
    }
}

} // namespace lumetra::net

#include "common/PrivateFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace orbisend {

bool CreatePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty())
        return false;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    auto parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !CreatePrivateFolders(parent))
        return false;
    if (::mkdir(folder.c_str(), 0700) == 0)
        return true;
    return errno == EEXIST && std::filesystem::is_directory(folder, ec);
}

} // namespace orbisend

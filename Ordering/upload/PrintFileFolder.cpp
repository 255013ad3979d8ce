#include "orbisend/ordering/PrintFileFolder.h"

#include "orbisend/ordering/StalePrintFolders.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace orbisend {

PrintFileFolder::PrintFileFolder() {
    std::string pattern = (PrintFolderRoot() / "lumetra-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
        path_ = pattern;
        lock_ = PrintFolderLock(path_);
    }
}

PrintFileFolder::~PrintFileFolder() {
    if (path_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace orbisend

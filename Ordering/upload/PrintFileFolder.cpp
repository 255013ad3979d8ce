#include "orbisend/ordering/PrintFileFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace orbisend {

PrintFileFolder::PrintFileFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumetra-XXXXXX";
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

PrintFileFolder::~PrintFileFolder() {
    if (path_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace orbisend

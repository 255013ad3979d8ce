// Taking back the work area of a run that ended without closing its window:
// a crash, a kill, a power cut or a logout leaves its working folder behind
// with the state file in it and its lock free.
#pragma once

#include "lumetra/UniqueFd.h"
#include "workspace/WorkAreaStore.h"

#include <filesystem>
#include <vector>

namespace orbisend {

using lumetra::UniqueFd;

struct RecoveredWork {
    std::filesystem::path folder; // empty when there was nothing to take back
    std::vector<SavedItem> items;
    // State files that could not be read, renamed beside the working folders.
    std::vector<SetAsideState> setAside;
    // Of the items, those that came back from the working copies of a state
    // that could not be read: only their pictures, as they were added.
    int fromCopiesOnly = 0;
};

class WorkAreaRecovery {
public:
    // Takes over the newest working folder under `base` whose process is
    // gone and whose state holds items, locked through `lock`. The items of
    // older such folders join it, their working copies moved in, so that
    // cleaning the others up loses nothing. Files in it that the items do
    // not read (print files of an interrupted upload) go. A state file that
    // cannot be read (damaged, or of a newer version) is set aside beside
    // the folders, and the folder's working copies come back as pictures.
    static RecoveredWork Recover(const std::filesystem::path& base, UniqueFd* lock);
};

} // namespace orbisend

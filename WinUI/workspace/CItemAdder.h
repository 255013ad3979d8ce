// One add of files and folders to the workspace (a drop, a paste, the
// folder browser or the command line): the folder question, the working
// copies, the duplicate rule and the stop rules. Lives for one add.
#pragma once

#include "DropAnalysis.h"

#include <QModelIndex>
#include <filesystem>
#include <set>
#include <string>

namespace orbisend {

class CWorkspace;

class CItemAdder {
public:
    explicit CItemAdder(CWorkspace* workspace) : workspace_(workspace) {}

    // Adds what the analysis took; `subFolders` enters sub-folders, `ctrl`
    // swaps the working-copy decision. Returns the number of items added
    // (duplicates made on a Yes count).
    int Run(const DropAnalysis& drop, bool subFolders, bool ctrl);

    int LastRow() const { return lastRow_; }

private:
    enum class Step { Next, Stop };

    Step AddFolder(const std::filesystem::path& folder, bool subFolders, bool workingCopy);
    Step AddFile(const std::string& path, bool workingCopy);
    Step CheckDuplicate(const std::string& path, const std::string& copy, bool copyMadeNow,
                        bool* duplicate);

    CWorkspace* workspace_;
    int added_ = 0;
    int lastRow_ = -1;
    bool busy_ = false;
    std::set<std::filesystem::path> visited_; // folders entered, by their real path
};

} // namespace orbisend

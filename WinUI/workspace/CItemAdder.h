// One add of files and folders to the workspace (a drop, a paste, the
// folder browser or the command line): the folder question, the working
// copies, the duplicate rule and the stop rules. Lives for one add.
#pragma once

#include "DropAnalysis.h"

#include <filesystem>
#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace orbisend {

class CWorkspace;
struct ItemInfo;

class CItemAdder {
public:
    explicit CItemAdder(CWorkspace* workspace) : workspace_(workspace) {}

    // Adds what the analysis took; `subFolders` enters sub-folders, `ctrl`
    // swaps the working-copy decision. Returns the number of items added
    // (duplicates made on a Yes count).
    int Run(const DropAnalysis& drop, bool subFolders, bool ctrl);

private:
    enum class Step { Next, Stop };

    Step AddFolder(const std::filesystem::path& folder, bool subFolders, bool workingCopy);
    Step AddFile(const std::string& path, bool workingCopy);
    Step CheckDuplicate(const std::string& path, const std::string& copy, bool copyMadeNow,
                        bool* duplicate);
    // The first item in list order that reads `path` as its file or its
    // user's file; none when no item does.
    ItemInfo* ItemReading(const std::string& path);
    void Index(ItemInfo* item);

    CWorkspace* workspace_;
    int added_ = 0;
    ItemInfo* last_ = nullptr; // the item to show when the add ends
    bool busy_ = false;
    std::set<std::filesystem::path> visited_; // folders entered, by their real path
    lumetra::ComPtr<lumetra::net::ILumetraProductsCollection> products_;
    // Every path the items read, made on the first duplicate check: one
    // lookup per file instead of a walk over thousands of items.
    std::unordered_map<std::string, ItemInfo*> paths_;
    bool indexed_ = false;
    // Selected in one go at the end: one range per run of rows instead of
    // one per item keeps the selection cheap to update.
    std::vector<ItemInfo*> toSelect_;
};

} // namespace orbisend

#include "app/WorkAreaRecovery.h"

#include "app/WorkingFolder.h"
#include "lumetra/sqlite/SqliteFileAside.h"
#include "workspace/WorkingCopy.h"

#include <algorithm>
#include <set>
#include <string>

namespace orbisend {

namespace fs = std::filesystem;

namespace {

struct Candidate {
    fs::path folder;
    UniqueFd lock;
    std::vector<SavedItem> items;
    fs::file_time_type written;
};

// When the state was last written: WAL keeps recent writes in its journal.
fs::file_time_type LastWritten(const fs::path& folder) {
    // The clock's epoch lies after today's times: start below all of them.
    fs::file_time_type newest = fs::file_time_type::min();
    for (const char* suffix : {"", "-wal"}) {
        std::error_code error;
        const auto time =
            fs::last_write_time(folder / (std::string(WorkAreaStore::kFileName) + suffix), error);
        if (!error)
            newest = std::max(newest, time);
    }
    return newest;
}

bool Inside(const fs::path& file, const fs::path& folder) {
    return file.parent_path() == folder;
}

// Moves the working copies of `items` from `from` into `to`; an item whose
// copy cannot be moved keeps its path and is told missing at the restore.
void MoveCopies(std::vector<SavedItem>* items, const fs::path& from, const fs::path& to) {
    for (SavedItem& item : *items) {
        const fs::path copy(item.path);
        if (!Inside(copy, from))
            continue;
        const fs::path target = to / copy.filename();
        std::error_code error;
        // The same name is the same picture (see WorkingCopy): one copy does.
        if (!fs::exists(target, error))
            fs::rename(copy, target, error);
        if (!error)
            item.path = target.string();
    }
}

// Removes what the items do not read, but the state file.
void KeepOnly(const fs::path& folder, const std::vector<SavedItem>& items) {
    std::set<std::string> used;
    for (const SavedItem& item : items)
        if (Inside(fs::path(item.path), folder))
            used.insert(fs::path(item.path).filename().string());
    std::vector<fs::path> extra;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!used.contains(name) && !WorkAreaStore::IsStoreFile(name))
            extra.push_back(entry.path());
    }
    for (const fs::path& path : extra)
        WorkingFolder::Remove(path);
}

// The pictures copied from removable media into `folder`, in name order:
// all that is left of a state that could not be read.
std::vector<SavedItem> WorkingCopiesIn(const fs::path& folder) {
    std::vector<SavedItem> items;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code kind;
        if (entry.is_regular_file(kind) && !entry.is_symlink(kind) &&
            WorkingCopy::IsCopyName(entry.path().filename().string())) {
            SavedItem item;
            item.path = entry.path().string();
            items.push_back(std::move(item));
        }
    }
    std::sort(items.begin(), items.end(),
              [](const SavedItem& a, const SavedItem& b) { return a.path < b.path; });
    return items;
}

// Beside the working folders, under the folder's name, so that it outlives
// the folder and a newer version's file is not overwritten by this one.
SetAsideState SetStateAside(const fs::path& folder, StoredState state) {
    const bool newer = state == StoredState::Newer;
    const fs::path file = folder / WorkAreaStore::kFileName;
    const fs::path base =
        folder.parent_path() / (folder.filename().string() + "." + WorkAreaStore::kFileName);
    std::error_code error;
    const fs::path aside =
        lumetra::sqlite::SetFileAside(file, base, newer ? "newer" : "damaged", error);
    return {error ? file : aside, newer};
}

} // namespace

RecoveredWork WorkAreaRecovery::Recover(const fs::path& base, UniqueFd* lock) {
    if (!lock)
        return {};
    std::vector<Candidate> found;
    RecoveredWork work;
    for (const fs::path& folder : WorkingFolder::All(base)) {
        UniqueFd held = WorkingFolder::LockIfAbandoned(folder);
        if (!held.Valid())
            continue;
        LoadedWork loaded = WorkAreaStore::Read(folder);
        if (loaded.state == StoredState::Damaged || loaded.state == StoredState::Newer) {
            work.setAside.push_back(SetStateAside(folder, loaded.state));
            loaded.items = WorkingCopiesIn(folder);
            work.fromCopiesOnly += static_cast<int>(loaded.items.size());
        }
        if (loaded.items.empty())
            continue;
        found.push_back({folder, std::move(held), std::move(loaded.items), LastWritten(folder)});
    }
    if (found.empty())
        return work;
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.written > b.written; });

    Candidate& newest = found.front();
    work.folder = newest.folder;
    work.items = std::move(newest.items);
    for (auto other = found.begin() + 1; other != found.end(); ++other) {
        MoveCopies(&other->items, other->folder, work.folder);
        work.items.insert(work.items.end(), other->items.begin(), other->items.end());
    }
    if (found.size() > 1 && WorkAreaStore(work.folder).Save(work.items)) {
        // Their folders go with the other abandoned ones: the state that
        // names their items now is ours.
        for (auto other = found.begin() + 1; other != found.end(); ++other)
            WorkAreaStore(other->folder).Save({});
    }
    KeepOnly(work.folder, work.items);
    *lock = std::move(newest.lock);
    return work;
}

} // namespace orbisend

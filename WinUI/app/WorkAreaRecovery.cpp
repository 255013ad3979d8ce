#include "app/WorkAreaRecovery.h"

#include "app/WorkingFolder.h"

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
        if (item.originalPath.empty() || !Inside(copy, from))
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

} // namespace

RecoveredWork WorkAreaRecovery::Recover(const fs::path& base, UniqueFd* lock) {
    std::vector<Candidate> found;
    for (const fs::path& folder : WorkingFolder::All(base)) {
        UniqueFd held = WorkingFolder::LockIfAbandoned(folder);
        if (!held.Valid())
            continue;
        std::vector<SavedItem> items = WorkAreaStore::Load(folder);
        if (items.empty())
            continue;
        found.push_back({folder, std::move(held), std::move(items), LastWritten(folder)});
    }
    if (found.empty() || !lock)
        return {};
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.written > b.written; });

    Candidate& newest = found.front();
    RecoveredWork work{newest.folder, std::move(newest.items)};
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

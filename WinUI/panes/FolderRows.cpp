#include "panes/FolderRows.h"

#include <algorithm>

namespace orbisend {

int FolderRows::Find(const QString& name, bool folder) const {
    const FolderEntry probe = MakeFolderEntry(collator_, name, folder);
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), probe, ComesBefore);
    if (at == rows_.end() || at->name != name || at->folder != folder)
        return -1;
    return int(at - rows_.begin());
}

void FolderRows::Clear() {
    rows_.clear();
    reading_.clear();
    row_ = read_ = 0;
    aiming_ = false;
}

void FolderRows::Aim(std::vector<FolderEntry> reading) {
    reading_ = std::move(reading);
    row_ = read_ = 0;
    aiming_ = true;
}

RowChange FolderRows::Next(int limit) {
    if (!aiming_)
        return {};
    // Rows that are already the reading's stay as they are.
    while (row_ < rows_.size() && read_ < reading_.size() &&
           !ComesBefore(rows_[row_], reading_[read_]) &&
           !ComesBefore(reading_[read_], rows_[row_])) {
        ++row_;
        ++read_;
    }
    RowChange change;
    change.first = int(row_);
    if (row_ == rows_.size() && read_ == reading_.size()) {
        // Done: the reading is the rows now.
        reading_.clear();
        row_ = read_ = 0;
        aiming_ = false;
        return change;
    }
    // A row that sorts before the reading's next entry is no longer there.
    while (change.count < limit && row_ + change.count < rows_.size() &&
           (read_ == reading_.size() || ComesBefore(rows_[row_ + change.count], reading_[read_])))
        ++change.count;
    if (change.count > 0) {
        change.kind = RowChange::Remove;
        return change;
    }
    // Entries that sort before the next row are new.
    while (change.count < limit && read_ + change.count < reading_.size() &&
           (row_ == rows_.size() || ComesBefore(reading_[read_ + change.count], rows_[row_])))
        ++change.count;
    if (change.count > 0)
        change.kind = RowChange::Insert;
    return change;
}

void FolderRows::Apply(const RowChange& change) {
    const auto at = rows_.begin() + change.first;
    if (change.kind == RowChange::Remove) {
        rows_.erase(at, at + change.count);
    } else if (change.kind == RowChange::Insert) {
        const auto from = std::make_move_iterator(reading_.begin() + std::ptrdiff_t(read_));
        rows_.insert(at, from, from + change.count);
        row_ += std::size_t(change.count);
        read_ += std::size_t(change.count);
    }
}

} // namespace orbisend

// The rows the folder view shows, brought toward the newest reading of the
// folder a piece at a time: a whole camera card inserted at once, or a
// change merged in, would hold the GUI thread for the view's update of
// every row. Both the rows and a reading are sorted by ComesBefore, so a
// walk down both finds each run of rows to insert or remove.
#pragma once

#include "panes/FolderEntry.h"

#include <vector>

namespace orbisend {

struct RowChange {
    enum Kind { None, Insert, Remove };
    Kind kind = None;
    int first = 0;
    int count = 0;
};

class FolderRows {
public:
    const std::vector<FolderEntry>& Entries() const { return rows_; }
    int Size() const { return int(rows_.size()); }
    // The row of `name`, -1 when it is not shown.
    int Find(const QString& name, bool folder) const;

    void Clear();
    // The reading to bring the rows to; the walk starts again from the top.
    void Aim(std::vector<FolderEntry> reading);
    // The next run of at most `limit` rows to insert or remove, None once
    // the rows are the reading. Call Apply with it before asking again.
    RowChange Next(int limit);
    void Apply(const RowChange& change);
    // The rows are the last reading aimed at.
    bool Settled() const { return !aiming_; }

private:
    std::vector<FolderEntry> rows_;
    std::vector<FolderEntry> reading_;
    std::size_t row_ = 0;  // rows above are the reading's first entries
    std::size_t read_ = 0; // the reading's entry matched with row_
    bool aiming_ = false;
    QCollator collator_ = FolderCollator();
};

} // namespace orbisend

// One folder of the folder tree: its entry (name and sort key), its path,
// and the sub-folders known so far, sorted by ComesBefore.
#pragma once

#include "panes/FolderEntry.h"

#include <memory>
#include <vector>

namespace orbisend {

struct FolderTreeNode {
    enum class State { Unread, Reading, Read };

    explicit FolderTreeNode(FolderEntry e) : entry(std::move(e)) {}

    FolderEntry entry;
    QString path;
    FolderTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<FolderTreeNode>> children;
    State state = State::Unread;

    // Where `probe` stands, or would stand, among the children.
    std::size_t Place(const FolderEntry& probe) const;
    FolderTreeNode* Child(const FolderEntry& probe) const;
    int Row() const;
    QString PathOf(const QString& name) const;
};

} // namespace orbisend

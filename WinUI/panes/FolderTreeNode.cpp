#include "panes/FolderTreeNode.h"

#include <algorithm>

namespace orbisend {

std::size_t FolderTreeNode::Place(const FolderEntry& probe) const {
    const auto at =
        std::lower_bound(children.begin(), children.end(), probe,
                         [](const std::unique_ptr<FolderTreeNode>& child, const FolderEntry& e) {
                             return ComesBefore(child->entry, e);
                         });
    return std::size_t(at - children.begin());
}

FolderTreeNode* FolderTreeNode::Child(const FolderEntry& probe) const {
    const std::size_t at = Place(probe);
    if (at == children.size() || children[at]->entry.name != probe.name)
        return nullptr;
    return children[at].get();
}

int FolderTreeNode::Row() const {
    return parent ? int(parent->Place(entry)) : 0;
}

QString FolderTreeNode::PathOf(const QString& name) const {
    return path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name;
}

} // namespace orbisend

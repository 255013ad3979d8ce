#include "panes/FolderTreeModel.h"

#include "panes/FolderIconProvider.h"
#include "panes/FolderListing.h"

#include <QRunnable>

namespace orbisend {

namespace {

bool SameEntry(const FolderEntry& a, const FolderEntry& b) {
    return !ComesBefore(a, b) && !ComesBefore(b, a);
}

} // namespace

FolderTreeModel::FolderTreeModel(const FolderIconProvider* icons, QObject* parent)
    : QAbstractItemModel(parent), icons_(icons),
      root_(MakeFolderEntry(FolderCollator(), QString(), true)),
      gone_(std::make_shared<std::atomic<bool>>(false)) {
    root_.state = FolderTreeNode::State::Read;
    MakeChild(&root_, MakeFolderEntry(collator_, QStringLiteral("/"), true))->path =
        QStringLiteral("/");
    // Sub-folders are few: one reader is enough, and keeps the disk calm.
    pool_.setMaxThreadCount(1);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FolderTreeModel::ReadChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        changed_.insert(path);
        if (!settle_.isActive())
            settle_.start();
    });
}

FolderTreeModel::~FolderTreeModel() {
    *gone_ = true;
    pool_.clear();
    pool_.waitForDone();
}

QModelIndex FolderTreeModel::IndexOf(const QString& folder) {
    return IndexOf(Find(folder, true));
}

QString FolderTreeModel::FilePath(const QModelIndex& index) const {
    const FolderTreeNode* node = NodeOf(index);
    return node == &root_ ? QString() : node->path;
}

FolderTreeNode* FolderTreeModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid())
        return const_cast<FolderTreeNode*>(&root_);
    return static_cast<FolderTreeNode*>(index.internalPointer());
}

QModelIndex FolderTreeModel::IndexOf(FolderTreeNode* node) const {
    if (!node || node == &root_)
        return {};
    return createIndex(node->Row(), 0, node);
}

FolderTreeNode* FolderTreeModel::Find(const QString& folder, bool make) {
    if (!folder.startsWith(QLatin1Char('/')))
        return nullptr;
    FolderTreeNode* node = root_.children.front().get();
    for (const QString& name : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        FolderEntry probe = MakeFolderEntry(collator_, name, true);
        FolderTreeNode* child = node->Child(probe);
        if (!child && make)
            child = MakeChild(node, std::move(probe));
        if (!child)
            return nullptr;
        node = child;
    }
    return node;
}

FolderTreeNode* FolderTreeModel::MakeChild(FolderTreeNode* node, FolderEntry entry) {
    const int row = int(node->Place(entry));
    std::vector<FolderEntry> one;
    one.push_back(std::move(entry));
    InsertChildren(node, row, one, 0, 1);
    return node->children[std::size_t(row)].get();
}

void FolderTreeModel::Read(FolderTreeNode* node) {
    if (node->state == FolderTreeNode::State::Unread)
        node->state = FolderTreeNode::State::Reading;
    const QString folder = node->path;
    auto gone = gone_;
    pool_.start(QRunnable::create([this, folder, gone] {
        auto cancelled = [&] { return gone->load(); };
        std::vector<FolderEntry> entries = ListFolder(folder, Listed::Folders, cancelled);
        if (cancelled())
            return;
        // The destructor waits for this job, so `this` outlives the call.
        QMetaObject::invokeMethod(
            this,
            [this, folder, entries = std::move(entries)]() mutable {
                TakeReading(folder, std::move(entries));
            },
            Qt::QueuedConnection);
    }));
}

void FolderTreeModel::TakeReading(const QString& folder, std::vector<FolderEntry> entries) {
    FolderTreeNode* node = Find(folder, false);
    if (!node)
        return; // gone meanwhile, with a folder above it
    if (std::exchange(node->state, FolderTreeNode::State::Read) != FolderTreeNode::State::Read)
        watcher_.addPath(folder);
    // Both sorted alike: each run of children no longer there goes, each
    // run of new ones comes, and the folders already known keep their rows
    // and what lies below them.
    std::size_t row = 0, read = 0;
    while (row < node->children.size() || read < entries.size()) {
        auto& children = node->children;
        if (row < children.size() && read < entries.size() &&
            SameEntry(children[row]->entry, entries[read])) {
            ++row;
            ++read;
            continue;
        }
        std::size_t end = row;
        while (end < children.size() &&
               (read == entries.size() || ComesBefore(children[end]->entry, entries[read])))
            ++end;
        if (end > row) {
            RemoveChildren(node, int(row), int(end) - 1);
            continue;
        }
        end = read;
        while (end < entries.size() &&
               (row == children.size() || ComesBefore(entries[end], children[row]->entry)))
            ++end;
        InsertChildren(node, int(row), entries, read, end);
        row += end - read;
        read = end;
    }
}

void FolderTreeModel::RemoveChildren(FolderTreeNode* node, int first, int last) {
    removing_ = true;
    beginRemoveRows(IndexOf(node), first, last);
    auto& children = node->children;
    for (int row = first; row <= last; ++row)
        Unwatch(*children[std::size_t(row)]);
    children.erase(children.begin() + first, children.begin() + last + 1);
    endRemoveRows();
    removing_ = false;
}

void FolderTreeModel::InsertChildren(FolderTreeNode* node, int first,
                                     std::vector<FolderEntry>& entries, std::size_t from,
                                     std::size_t to) {
    beginInsertRows(IndexOf(node), first, first + int(to - from) - 1);
    std::vector<std::unique_ptr<FolderTreeNode>> made;
    for (std::size_t i = from; i < to; ++i) {
        auto child = std::make_unique<FolderTreeNode>(std::move(entries[i]));
        child->path = node->PathOf(child->entry.name);
        child->parent = node;
        made.push_back(std::move(child));
    }
    node->children.insert(node->children.begin() + first, std::make_move_iterator(made.begin()),
                          std::make_move_iterator(made.end()));
    endInsertRows();
}

void FolderTreeModel::Unwatch(const FolderTreeNode& node) {
    if (node.state == FolderTreeNode::State::Read)
        watcher_.removePath(node.path);
    for (const auto& child : node.children)
        Unwatch(*child);
}

void FolderTreeModel::ReadChanged() {
    const QSet<QString> changed = std::exchange(changed_, {});
    for (const QString& folder : changed)
        if (FolderTreeNode* node = Find(folder, false))
            Read(node);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const FolderTreeNode* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    return IndexOf(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return int(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    // A folder not read yet may have sub-folders: it shows as one that has,
    // until it is read.
    const FolderTreeNode* node = NodeOf(parent);
    return node->state != FolderTreeNode::State::Read || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    return parent.isValid() && NodeOf(parent)->state == FolderTreeNode::State::Unread;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        Read(NodeOf(parent));
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const FolderTreeNode* node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->entry.name;
    case Qt::DecorationRole:
        return node->parent == &root_ ? icons_->icon(QFileIconProvider::Drive)
                                      : icons_->FolderIcon(node->path);
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace orbisend

#include "panes/FolderRowsProxy.h"

namespace orbisend {

FolderRowsProxy::FolderRowsProxy(QObject* parent) : QAbstractProxyModel(parent) {
}

void FolderRowsProxy::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    root_ = QPersistentModelIndex();
    if (source)
        ConnectSource(source);
    endResetModel();
}

void FolderRowsProxy::SetRoot(const QModelIndex& sourceFolder) {
    beginResetModel();
    root_ = sourceFolder;
    endResetModel();
}

bool FolderRowsProxy::IsRoot(const QModelIndex& sourceParent) const {
    return root_.isValid() && sourceParent == root_;
}

void FolderRowsProxy::ConnectSource(QAbstractItemModel* source) {
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (IsRoot(parent))
                    beginInsertRows({}, first, last);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        if (IsRoot(parent))
            endInsertRows();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (IsRoot(parent)) {
                    beginRemoveRows({}, first, last);
                    return;
                }
                // The folder itself, or one above it, goes: nothing is left.
                for (QModelIndex up = root_; up.isValid(); up = up.parent()) {
                    if (up.parent() == parent && up.row() >= first && up.row() <= last) {
                        resetting_ = true;
                        beginResetModel();
                        return;
                    }
                }
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
        if (IsRoot(parent)) {
            endRemoveRows();
        } else if (resetting_) {
            resetting_ = false;
            root_ = QPersistentModelIndex();
            endResetModel();
        }
    });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                if (IsRoot(topLeft.parent()) && topLeft.column() == 0)
                    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0), roles);
            });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &FolderRowsProxy::BeforeLayoutChange);
    connect(source, &QAbstractItemModel::layoutChanged, this, &FolderRowsProxy::AfterLayoutChange);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
            &FolderRowsProxy::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, &FolderRowsProxy::endResetModel);
    // Moves within the file system model are rare (a rename while sorted):
    // the rows start anew.
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            &FolderRowsProxy::beginResetModel);
    connect(source, &QAbstractItemModel::rowsMoved, this, &FolderRowsProxy::endResetModel);
}

void FolderRowsProxy::BeforeLayoutChange(const QList<QPersistentModelIndex>& parents) {
    emit layoutAboutToBeChanged();
    layoutProxy_ = persistentIndexList();
    layoutSource_.clear();
    for (const QModelIndex& proxy : layoutProxy_)
        layoutSource_ << QPersistentModelIndex(mapToSource(proxy));
    (void)parents;
}

void FolderRowsProxy::AfterLayoutChange(const QList<QPersistentModelIndex>&) {
    QModelIndexList moved;
    for (const QPersistentModelIndex& source : layoutSource_)
        moved << mapFromSource(source);
    changePersistentIndexList(layoutProxy_, moved);
    layoutProxy_.clear();
    layoutSource_.clear();
    emit layoutChanged();
}

QModelIndex FolderRowsProxy::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
        return {};
    return createIndex(row, column);
}

QModelIndex FolderRowsProxy::parent(const QModelIndex&) const {
    return {};
}

int FolderRowsProxy::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !sourceModel() || !root_.isValid())
        return 0;
    return sourceModel()->rowCount(root_);
}

int FolderRowsProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

bool FolderRowsProxy::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

bool FolderRowsProxy::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && sourceModel() && root_.isValid() &&
           sourceModel()->canFetchMore(root_);
}

void FolderRowsProxy::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        sourceModel()->fetchMore(root_);
}

QModelIndex FolderRowsProxy::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel() || !root_.isValid())
        return {};
    return sourceModel()->index(proxyIndex.row(), 0, root_);
}

QModelIndex FolderRowsProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.column() != 0 || !IsRoot(sourceIndex.parent()))
        return {};
    return index(sourceIndex.row(), 0);
}

} // namespace orbisend

// One folder of a tree model as a flat list: the folder's entries are the
// top-level rows, in one column. The folder view shows this rather than the
// whole tree under a root index, because a screen reader reaches a list
// view's entries by the model's top-level rows: with the tree it found only
// the file system's root, and its size, type and date as further entries.
#pragma once

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

namespace orbisend {

class FolderRowsProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit FolderRowsProxy(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    // The folder whose entries are the rows; the rows start anew.
    void SetRoot(const QModelIndex& sourceFolder);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    bool IsRoot(const QModelIndex& sourceParent) const;
    void ConnectSource(QAbstractItemModel* source);
    void BeforeLayoutChange(const QList<QPersistentModelIndex>& parents);
    void AfterLayoutChange(const QList<QPersistentModelIndex>& parents);

    QPersistentModelIndex root_;
    // Across a layout change of the source: where the proxy's persistent
    // indexes point in it.
    QModelIndexList layoutProxy_;
    QList<QPersistentModelIndex> layoutSource_;
    bool resetting_ = false;
};

} // namespace orbisend

// The folder tree beside the folder view: the file system's folders from
// the root, each folder's sub-folders read on a worker when it is first
// expanded, and again when it changes. Qt's file model, used before, made a
// node for every file of a folder it expanded, on the GUI thread: a camera
// folder of 50,000 photos held that thread for frames of 40 ms and more.
#pragma once

#include "panes/FolderTreeNode.h"

#include <QAbstractItemModel>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <memory>

namespace orbisend {

class FolderIconProvider;

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 250;

    FolderTreeModel(const FolderIconProvider* icons, QObject* parent);
    // Cancels the readings under way and waits for them.
    ~FolderTreeModel() override;

    // The row of an absolute folder; it and the folders above it get rows
    // of their own before their parents have been read.
    QModelIndex IndexOf(const QString& folder);
    QString FilePath(const QModelIndex& index) const;
    // Folders gone from the disk are being taken out: the tree's current
    // row moves by itself, and the pane must not follow it.
    bool Removing() const { return removing_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    FolderTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(FolderTreeNode* node) const;
    // Walks down from the root; makes the missing folders when `make`.
    FolderTreeNode* Find(const QString& folder, bool make);
    FolderTreeNode* MakeChild(FolderTreeNode* node, FolderEntry entry);
    void Read(FolderTreeNode* node);
    void TakeReading(const QString& folder, std::vector<FolderEntry> entries);
    void RemoveChildren(FolderTreeNode* node, int first, int last);
    void InsertChildren(FolderTreeNode* node, int first, std::vector<FolderEntry>& entries,
                        std::size_t from, std::size_t to);
    void Unwatch(const FolderTreeNode& node);
    void ReadChanged();

    const FolderIconProvider* icons_;
    FolderTreeNode root_; // the invisible parent of "/"
    QCollator collator_ = FolderCollator();
    QThreadPool pool_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QSet<QString> changed_;
    std::shared_ptr<std::atomic<bool>> gone_;
    bool removing_ = false;
};

} // namespace orbisend

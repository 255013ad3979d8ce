// The folder view's model: the entries of the file-system model's current
// folder, as a flat list, with the image files shown as their thumbnails
// once the cache has made them.
#pragma once

#include "panes/FolderRowsProxy.h"

#include <QFileSystemModel>

namespace orbisend {

class FolderThumbnailCache;

class FolderViewModel : public FolderRowsProxy {
    Q_OBJECT
public:
    // Patterns of the image files the order accepts; case does not matter.
    static const QStringList& ImagePatterns();
    // Room around a thumbnail for its name.
    static constexpr int kCellMargin = 22;

    FolderViewModel(QFileSystemModel* source, FolderThumbnailCache* cache, QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;
    // Copied or linked, never moved: a drag must not take the user's files
    // out of their folder.
    Qt::DropActions supportedDragActions() const override {
        return Qt::CopyAction | Qt::LinkAction;
    }
    QString FilePath(const QModelIndex& index) const;
    bool IsFolder(const QModelIndex& index) const;

private:
    void ThumbnailReady(const QString& path);

    QFileSystemModel* files_;
    FolderThumbnailCache* cache_;
    QSize cellSize_;
};

} // namespace orbisend

// The folder view's model: the file-system model's entries with the image
// files shown as their thumbnails once the cache has made them.
#pragma once

#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace orbisend {

class FolderThumbnailCache;

class FolderViewModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    // Patterns of the image files the order accepts; case does not matter.
    static const QStringList& ImagePatterns();
    // Room around a thumbnail for its name.
    static constexpr int kCellMargin = 22;

    FolderViewModel(QFileSystemModel* source, FolderThumbnailCache* cache, QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;
    QString FilePath(const QModelIndex& index) const;
    bool IsFolder(const QModelIndex& index) const;

private:
    void ThumbnailReady(const QString& path);

    QFileSystemModel* files_;
    FolderThumbnailCache* cache_;
    QSize cellSize_;
};

} // namespace orbisend

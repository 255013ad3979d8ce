#include "panes/FolderViewModel.h"

#include "lumetra/image/PictureKinds.h"
#include "panes/FolderThumbnailCache.h"

namespace orbisend {

const QStringList& FolderViewModel::ImagePatterns() {
    static const QStringList patterns = [] {
        QStringList list;
        for (std::string_view extension : lumetra::image::kPictureExtensions)
            list << QStringLiteral("*.") + QString::fromLatin1(extension.data(), extension.size());
        return list;
    }();
    return patterns;
}

FolderViewModel::FolderViewModel(QFileSystemModel* source, FolderThumbnailCache* cache,
                                 QObject* parent)
    : FolderRowsProxy(parent), files_(source), cache_(cache),
      cellSize_(cache->Side() + 2 * kCellMargin, cache->Side() + 2 * kCellMargin) {
    setSourceModel(source);
    connect(cache_, &FolderThumbnailCache::Ready, this, &FolderViewModel::ThumbnailReady);
}

QString FolderViewModel::FilePath(const QModelIndex& index) const {
    return files_->filePath(mapToSource(index));
}

bool FolderViewModel::IsFolder(const QModelIndex& index) const {
    return files_->isDir(mapToSource(index));
}

QVariant FolderViewModel::data(const QModelIndex& index, int role) const {
    // One cell size for every entry: the view lays out thousands of files
    // from the first one alone, whatever its icon.
    if (role == Qt::SizeHintRole && index.column() == 0)
        return cellSize_;
    // Only the rows the view paints ask for their picture, so only those
    // are decoded.
    if (role == Qt::DecorationRole && index.column() == 0 && !IsFolder(index)) {
        if (const QPixmap* thumbnail = cache_->Find(FilePath(index)))
            return *thumbnail;
    }
    return FolderRowsProxy::data(index, role);
}

void FolderViewModel::ThumbnailReady(const QString& path) {
    const QModelIndex source = files_->index(path);
    if (!source.isValid())
        return;
    const QModelIndex shown = mapFromSource(source);
    emit dataChanged(shown, shown, {Qt::DecorationRole});
}

} // namespace orbisend

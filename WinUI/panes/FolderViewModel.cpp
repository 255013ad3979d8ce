#include "panes/FolderViewModel.h"

#include "panes/FolderIconProvider.h"
#include "panes/FolderThumbnailCache.h"

#include <QMimeData>
#include <QUrl>

namespace orbisend {

FolderViewModel::FolderViewModel(FolderThumbnailCache* cache, const FolderIconProvider* icons,
                                 QObject* parent)
    : QAbstractListModel(parent), cache_(cache), icons_(icons),
      cellSize_(cache->Side() + 2 * kCellMargin, cache->Side() + 2 * kCellMargin),
      reader_([this](std::vector<FolderEntry> entries, bool complete) {
          TakeReading(std::move(entries), complete);
      }) {
    piece_.setSingleShot(true);
    piece_.setInterval(0);
    connect(&piece_, &QTimer::timeout, this, &FolderViewModel::ShowPiece);
    connect(cache_, &FolderThumbnailCache::Ready, this, &FolderViewModel::ThumbnailReady);
}

void FolderViewModel::SetFolder(const QString& folder) {
    piece_.stop();
    beginResetModel();
    folder_ = folder;
    rows_.Clear();
    settled_ = false;
    endResetModel();
    reader_.Watch(folder);
}

void FolderViewModel::TakeReading(std::vector<FolderEntry> entries, bool complete) {
    rows_.Aim(std::move(entries));
    complete_ = complete;
    settled_ = false;
    ShowPiece();
}

void FolderViewModel::ShowPiece() {
    const RowChange change = rows_.Next(kRowsAPiece);
    switch (change.kind) {
    case RowChange::None:
        if (complete_) {
            settled_ = true;
            emit Listed();
        }
        return;
    case RowChange::Insert:
        beginInsertRows({}, change.first, change.first + change.count - 1);
        rows_.Apply(change);
        endInsertRows();
        break;
    case RowChange::Remove:
        beginRemoveRows({}, change.first, change.first + change.count - 1);
        rows_.Apply(change);
        endRemoveRows();
        break;
    }
    // The view lays the rows out and paints before the next piece.
    piece_.start();
}

QString FolderViewModel::FilePath(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows_.Size())
        return {};
    const QString& name = rows_.Entries()[std::size_t(index.row())].name;
    return folder_.endsWith(QLatin1Char('/')) ? folder_ + name : folder_ + QLatin1Char('/') + name;
}

bool FolderViewModel::IsFolder(const QModelIndex& index) const {
    return index.isValid() && index.row() < rows_.Size() &&
           rows_.Entries()[std::size_t(index.row())].folder;
}

int FolderViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.Size();
}

QVariant FolderViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.Size())
        return {};
    const FolderEntry& entry = rows_.Entries()[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return entry.name;
    // One cell size for every entry: the view lays out thousands of files
    // from the first one alone, whatever its icon.
    case Qt::SizeHintRole:
        return cellSize_;
    case Qt::DecorationRole:
        if (entry.folder)
            return icons_->FolderIcon(FilePath(index));
        // Only the rows the view paints ask for their picture, so only
        // those are decoded.
        if (const QPixmap* thumbnail = cache_->Find(FilePath(index)))
            return *thumbnail;
        return icons_->icon(QFileIconProvider::File);
    default:
        return {};
    }
}

Qt::ItemFlags FolderViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList FolderViewModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FolderViewModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.column() == 0)
            urls << QUrl::fromLocalFile(FilePath(index));
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void FolderViewModel::ThumbnailReady(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const int row = rows_.Find(path.mid(slash + 1), false);
    if (row >= 0 && FilePath(index(row)) == path)
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

} // namespace orbisend

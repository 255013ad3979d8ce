// The folder view's model: the entries of one folder as a flat list (a
// screen reader reaches a list view's entries by the model's top-level
// rows), read and sorted on a worker and shown a piece at a time, with the
// image files shown as their thumbnails once the cache has made them. It
// follows the folder's changes while it is shown.
#pragma once

#include "panes/FolderReader.h"
#include "panes/FolderRows.h"

#include <QAbstractListModel>
#include <QSize>
#include <QTimer>

namespace orbisend {

class FolderIconProvider;
class FolderThumbnailCache;

class FolderViewModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Room around a thumbnail for its name.
    static constexpr int kCellMargin = 22;
    // Rows inserted or removed at a time; the view then lays them out and
    // paints before the next piece.
    static constexpr int kRowsAPiece = 5000;

    FolderViewModel(FolderThumbnailCache* cache, const FolderIconProvider* icons, QObject* parent);

    // The rows start anew, empty until the folder has been read.
    void SetFolder(const QString& folder);
    QString FilePath(const QModelIndex& index) const;
    bool IsFolder(const QModelIndex& index) const;
    // The rows are the whole of the folder's latest reading.
    bool Settled() const { return settled_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Copied or linked, never moved: a drag must not take the user's files
    // out of their folder.
    Qt::DropActions supportedDragActions() const override {
        return Qt::CopyAction | Qt::LinkAction;
    }

signals:
    // The rows have become the whole of the folder's latest reading.
    void Listed();

private:
    void TakeReading(std::vector<FolderEntry> entries, bool complete);
    void ShowPiece();
    void ThumbnailReady(const QString& path);

    FolderThumbnailCache* cache_;
    const FolderIconProvider* icons_;
    QSize cellSize_;
    QString folder_;
    FolderRows rows_;
    bool settled_ = false;
    bool complete_ = false; // the reading aimed at is the whole folder
    QTimer piece_;
    FolderReader reader_;
};

} // namespace orbisend

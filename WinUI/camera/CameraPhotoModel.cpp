#include "CameraPhotoModel.h"

#include "CameraImport.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPalette>

namespace orbisend {

using namespace camera;

namespace {

QPixmap Placeholder() {
    QPixmap picture(CameraPhotoModel::kPreviewSide, CameraPhotoModel::kPreviewSide * 3 / 4);
    picture.fill(QPalette().color(QPalette::Mid));
    return picture;
}

} // namespace

CameraPhotoModel::CameraPhotoModel(QString importedText,
                                   std::function<bool(const CameraPhoto&)> imported,
                                   QObject* parent)
    : QAbstractListModel(parent), importedText_(std::move(importedText)),
      imported_(std::move(imported)), placeholder_(Placeholder()) {
}

void CameraPhotoModel::SetPhotos(CameraInfo device, std::vector<CameraPhoto> photos) {
    beginResetModel();
    device_ = std::move(device);
    photos_ = std::move(photos);
    rows_.clear();
    previews_.clear();
    for (int row = 0; row < int(photos_.size()); ++row)
        rows_.insert(CameraImport::Key(device_, photos_[std::size_t(row)]), row);
    endResetModel();
}

void CameraPhotoModel::SetPreview(const QString& key, const QImage& preview) {
    auto it = rows_.find(key);
    if (it == rows_.end())
        return;
    previews_[*it] = QPixmap::fromImage(
        preview.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    emit dataChanged(index(*it), index(*it), {Qt::DecorationRole});
}

void CameraPhotoModel::Refresh() {
    if (!photos_.empty())
        emit dataChanged(index(0), index(int(photos_.size()) - 1));
}

int CameraPhotoModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(photos_.size());
}

QString CameraPhotoModel::Caption(const CameraPhoto& photo) const {
    QString text = QString::fromStdString(photo.name);
    if (photo.taken != 0)
        text += QLatin1Char('\n') + QLocale().toString(QDateTime::fromSecsSinceEpoch(photo.taken),
                                                       QLocale::ShortFormat);
    if (imported_(photo))
        text += QLatin1Char('\n') + importedText_;
    return text;
}

QVariant CameraPhotoModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(photos_.size()))
        return {};
    const CameraPhoto& photo = photos_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return Caption(photo);
    case Qt::AccessibleTextRole:
        return Caption(photo).replace(QLatin1Char('\n'), QStringLiteral(", "));
    case Qt::ToolTipRole:
        return QString::fromStdString(photo.Path());
    case Qt::DecorationRole:
        return previews_.value(index.row(), placeholder_);
    case Qt::ForegroundRole:
        // Imported photos step back; they are not fetched again.
        if (imported_(photo))
            return QPalette().color(QPalette::Disabled, QPalette::Text);
        return {};
    case ImportedRole:
        return imported_(photo);
    case KeyRole:
        return CameraImport::Key(device_, photo);
    default:
        return {};
    }
}

} // namespace orbisend

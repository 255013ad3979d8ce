// The photos of one device for the import window's grid: each with its
// name, the date it was taken, the device's preview once it came (a plain
// picture until then, never the photo itself), and a mark once imported.
#pragma once

#include "orbisend/camera/CameraInfo.h"
#include "orbisend/camera/CameraPhoto.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <functional>
#include <vector>

namespace orbisend {

class CameraPhotoModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPreviewSide = 128;
    enum Role { ImportedRole = Qt::UserRole + 1, KeyRole };

    // `importedText` marks imported photos; `imported` tells them.
    CameraPhotoModel(QString importedText, std::function<bool(const camera::CameraPhoto&)> imported,
                     QObject* parent = nullptr);

    void SetPhotos(camera::CameraInfo device, std::vector<camera::CameraPhoto> photos);
    const camera::CameraInfo& Device() const { return device_; }
    const camera::CameraPhoto& At(int row) const { return photos_[std::size_t(row)]; }
    const std::vector<camera::CameraPhoto>& Photos() const { return photos_; }
    void SetPreview(const QString& key, const QImage& preview);
    // The imported marks may have changed.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString Caption(const camera::CameraPhoto& photo) const;

    QString importedText_;
    std::function<bool(const camera::CameraPhoto&)> imported_;
    camera::CameraInfo device_;
    std::vector<camera::CameraPhoto> photos_;
    QHash<QString, int> rows_; // key -> row
    QHash<int, QPixmap> previews_;
    QPixmap placeholder_;
};

} // namespace orbisend

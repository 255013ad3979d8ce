#include "panes/FolderThumbnail.h"

#include <QImageReader>

namespace orbisend {

QImage DecodeFolderThumbnail(const QString& path, int side) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid()) {
        // The stored size is before the turn; a quarter turn swaps the sides,
        // and the scaled size applies to the stored image.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        QSize fitted = size.scaled(side, side, Qt::KeepAspectRatio);
        if (size.width() > side || size.height() > side) {
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                fitted.transpose();
            reader.setScaledSize(fitted.expandedTo(QSize(1, 1)));
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Decoders that cannot scale while reading give the whole picture.
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace orbisend

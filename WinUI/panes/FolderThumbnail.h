// The picture a folder view shows for one image file: decoded at a reduced
// size (JPEG decoders scale while decoding), turned upright after its EXIF
// orientation. A plain function of path and size, so any thread may call it.
#pragma once

#include <QImage>
#include <QString>

namespace orbisend {

// Null when the file cannot be read as an image.
QImage DecodeFolderThumbnail(const QString& path, int side);

} // namespace orbisend

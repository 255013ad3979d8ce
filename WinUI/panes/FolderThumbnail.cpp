#include "panes/FolderThumbnail.h"

#include "loader/SharedThumbnails.h"

#include <QFile>
#include <QImageReader>
#include <lumetra/ComPtr.h>
#include <lumetra/Module.h>
#include <lumetra/image/LumetraImage.h>

namespace orbisend {

namespace {

// Qt's own readers: JPEG scales while decoding.
QImage DecodeWithQt(const QString& path, int side) {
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
    return reader.read();
}

// The kinds Qt has no reader for here (HEIF, AVIF, WebP, JPEG XL, TIFF) are
// drawn by the image object, upright, in a side x side box.
QImage DecodeWithImageObject(const std::string& path, int side) {
    using namespace lumetra;
    ComPtr<image::ILumetraImage> picture;
    if (Failed(CreateInstance(image::kImageVersionIndependentProgId, &picture)) ||
        Failed(picture->put_PathName(path)))
        return {};
    image::HBITMAP raw = nullptr;
    LONG width = 0, height = 0;
    if (picture->GetThumbnailImage(static_cast<ULONG>(side), static_cast<ULONG>(side), 0xFFFFFF, 1,
                                   &raw, &width, &height) != S_OK)
        return {};
    auto bitmap = ComPtr<image::ILumetraBitmap>::Adopt(raw);
    LONG stride = 0;
    const std::uint8_t* bits = nullptr;
    if (!bitmap || bitmap->get_Stride(&stride) != S_OK || bitmap->get_Bits(&bits) != S_OK ||
        !bits || width <= 0 || height <= 0)
        return {};
    const QImage box(bits, side, side, stride, QImage::Format_RGB888);
    return box.copy((side - width) / 2, (side - height) / 2, width, height);
}

} // namespace

QImage DecodeFolderThumbnail(const QString& path, int side) {
    const std::string file = QFile::encodeName(path).toStdString();
    QImage image = SharedThumbnails::Find(file, side, 0, 0);
    if (image.isNull()) {
        // Decoded at the size of a cache entry, which the desktop keeps.
        const SharedThumbnails::Flavour* flavour =
            SharedThumbnails::Writing() ? SharedThumbnails::FlavourFor(side) : nullptr;
        const int decodeSide = flavour ? flavour->side : side;
        image = DecodeWithQt(path, decodeSide);
        if (image.isNull())
            image = DecodeWithImageObject(file, decodeSide);
        if (image.isNull())
            return {};
        if (image.width() > decodeSide || image.height() > decodeSide)
            image =
                image.scaled(decodeSide, decodeSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (flavour)
            SharedThumbnails::Store(file, *flavour, image);
    }
    // Decoders that cannot scale while reading give the whole picture.
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace orbisend

#include "view/CropPictureLoad.h"

#include "common/BackgroundPriority.h"

#include <QMetaObject>
#include <QPointer>

namespace orbisend {

using lumetra::ComPtr;
using lumetra::image::HBITMAP;
using lumetra::image::ILumetraBitmap;

CropPictureLoad::CropPictureLoad(ComPtr<lumetra::image::ILumetraImage> image, QSize box,
                                 QObject* receiver, std::function<void(const QImage&)> ready)
    : image_(std::move(image)) {
    thread_ = std::thread(&CropPictureLoad::Run, this, box, receiver, std::move(ready));
}

CropPictureLoad::~CropPictureLoad() {
    abort_.store(1);
    thread_.join();
}

void CropPictureLoad::Run(QSize box, QObject* receiver, std::function<void(const QImage&)> ready) {
    LowerThisThreadsPriority();
    HBITMAP raw = nullptr;
    lumetra::LONG width = 0, height = 0;
    const lumetra::HRESULT result = image_->GetThumbnailImageEx(
        static_cast<lumetra::ULONG>(box.width()), static_cast<lumetra::ULONG>(box.height()),
        0xFFFFFF, 1, &raw, &width, &height, reinterpret_cast<lumetra::LONG*>(&abort_));
    auto bitmap = ComPtr<ILumetraBitmap>::Adopt(raw);
    if (result != lumetra::S_OK || !bitmap || abort_.load() != 0)
        return;
    lumetra::LONG bitmapWidth = 0, bitmapHeight = 0, stride = 0;
    const std::uint8_t* bits = nullptr;
    bitmap->get_Width(&bitmapWidth);
    bitmap->get_Height(&bitmapHeight);
    bitmap->get_Stride(&stride);
    bitmap->get_Bits(&bits);
    // The picture sits in the middle of the box it was drawn in.
    const QImage whole(bits, bitmapWidth, bitmapHeight, stride, QImage::Format_RGB888);
    const QRect placed((bitmapWidth - width) / 2, (bitmapHeight - height) / 2, width, height);
    const QImage picture = whole.copy(placed);
    QMetaObject::invokeMethod(
        receiver, [ready = std::move(ready), picture] { ready(picture); }, Qt::QueuedConnection);
}

} // namespace orbisend

#include "view/CropFrame.h"

#include <algorithm>
#include <cmath>

namespace orbisend {

bool CropFrame::CanMove() const {
    return clip_.Width() < picture_.cx || clip_.Height() < picture_.cy;
}

bool CropFrame::MoveBy(std::int32_t dx, std::int32_t dy) {
    const auto width = static_cast<std::int32_t>(clip_.Width());
    const auto height = static_cast<std::int32_t>(clip_.Height());
    const std::int32_t left = std::clamp(clip_.left + dx, 0, std::max(0, picture_.cx - width));
    const std::int32_t top = std::clamp(clip_.top + dy, 0, std::max(0, picture_.cy - height));
    if (left == clip_.left && top == clip_.top)
        return false;
    clip_ = {left, top, left + width, top + height};
    return true;
}

QRect CropFrame::PictureOn(const QRect& area) const {
    if (picture_.cx <= 0 || picture_.cy <= 0 || area.isEmpty())
        return {};
    QSize size(picture_.cx, picture_.cy);
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect shown(QPoint(0, 0), size);
    shown.moveCenter(area.center());
    return shown;
}

QRect CropFrame::ClipOn(const QRect& shown) const {
    if (picture_.cx <= 0 || picture_.cy <= 0)
        return {};
    const double sx = static_cast<double>(shown.width()) / picture_.cx;
    const double sy = static_cast<double>(shown.height()) / picture_.cy;
    const int left = shown.left() + static_cast<int>(std::lround(clip_.left * sx));
    const int top = shown.top() + static_cast<int>(std::lround(clip_.top * sy));
    const int right = shown.left() + static_cast<int>(std::lround(clip_.right * sx));
    const int bottom = shown.top() + static_cast<int>(std::lround(clip_.bottom * sy));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

double CropFrame::ImagePixelsPerScreenPixel(const QRect& shown) const {
    return shown.width() > 0 ? static_cast<double>(picture_.cx) / shown.width() : 1.0;
}

} // namespace orbisend

#include "view/CCropCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace orbisend {

namespace {

constexpr int kMargin = 12;
// How dark the parts the print cuts off are drawn.
constexpr int kDimAlpha = 150;
// Arrow keys move the frame by a hundredth of the photo, with Shift a tenth.
constexpr int kSmallStep = 100;
constexpr int kLargeStep = 10;

} // namespace

CCropCanvas::CCropCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    setCursor(Qt::OpenHandCursor);
}

void CCropCanvas::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void CCropCanvas::SetFrame(const CropFrame& frame) {
    frame_ = frame;
    update();
}

QRect CCropCanvas::PictureRect() const {
    return frame_.PictureOn(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

void CCropCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    const QRect shown = PictureRect();
    if (shown.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture_.isNull())
        painter.fillRect(shown, palette().color(QPalette::Button));
    else
        painter.drawImage(shown, picture_);
    const QRect clip = frame_.ClipOn(shown);
    painter.setClipRegion(QRegion(shown) - QRegion(clip));
    painter.fillRect(shown, QColor(0, 0, 0, kDimAlpha));
    painter.setClipping(false);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(clip.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void CCropCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !frame_.CanMove()) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    grab_ = event->position().toPoint();
    grabbedClip_ = frame_.Clip();
    setCursor(Qt::ClosedHandCursor);
}

void CCropCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    // The photo follows the mouse under the frame: the frame moves the
    // other way over the photo.
    const double scale = frame_.ImagePixelsPerScreenPixel(PictureRect());
    const QPoint moved = event->position().toPoint() - grab_;
    const auto dx = static_cast<std::int32_t>(std::lround(-moved.x() * scale));
    const auto dy = static_cast<std::int32_t>(std::lround(-moved.y() * scale));
    CropFrame frame(frame_.Picture(), grabbedClip_);
    frame.MoveBy(dx, dy);
    if (frame.Clip() == frame_.Clip())
        return;
    frame_ = frame;
    update();
    emit FrameMoved();
}

void CCropCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void CCropCanvas::keyPressEvent(QKeyEvent* event) {
    const int divisor = event->modifiers() & Qt::ShiftModifier ? kLargeStep : kSmallStep;
    const std::int32_t stepX = std::max(1, frame_.Picture().cx / divisor);
    const std::int32_t stepY = std::max(1, frame_.Picture().cy / divisor);
    switch (event->key()) {
    case Qt::Key_Left:
        MoveBy(-stepX, 0);
        return;
    case Qt::Key_Right:
        MoveBy(stepX, 0);
        return;
    case Qt::Key_Up:
        MoveBy(0, -stepY);
        return;
    case Qt::Key_Down:
        MoveBy(0, stepY);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CCropCanvas::MoveBy(std::int32_t dx, std::int32_t dy) {
    if (!frame_.MoveBy(dx, dy))
        return;
    update();
    emit FrameMoved();
}

} // namespace orbisend

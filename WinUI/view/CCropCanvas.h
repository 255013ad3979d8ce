// The picture of the crop view: the whole photo, the parts the print cuts off
// dimmed, and the print's frame. The mouse drags the photo under the frame,
// the arrow keys move the frame (Shift for larger steps).
#pragma once

#include "view/CropFrame.h"

#include <QImage>
#include <QWidget>

namespace orbisend {

class CCropCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CCropCanvas(QWidget* parent = nullptr);

    // `picture` shows the whole photo as it is turned; it may be a small
    // stand-in until the larger one is ready.
    void SetPicture(const QImage& picture);
    void SetFrame(const CropFrame& frame);
    const CropFrame& Frame() const { return frame_; }
    // The photo's place in the widget now.
    QRect PictureRect() const;

signals:
    void FrameMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MoveBy(std::int32_t dx, std::int32_t dy);

    QImage picture_;
    CropFrame frame_;
    bool dragging_ = false;
    QPoint grab_;
    IntRect grabbedClip_;
};

} // namespace orbisend

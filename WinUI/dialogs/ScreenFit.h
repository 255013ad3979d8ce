// Every dialog and box stays on its screen's available area, whatever the
// screen's size and scale: at twice the scale a 1366 x 768 screen has
// 683 x 384 pixels for windows, and a dialog sized for a large screen would
// put its OK and Cancel below the bottom edge. A window larger than the area
// is made as large as the area (its layout then shrinks what can shrink)
// and moved onto it.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace orbisend {

class ScreenFit : public QObject {
    Q_OBJECT
public:
    // Watches every dialog of the application from now on; once is enough.
    static void Install();

    // The geometry for a window of `wanted` size at `at` on a screen whose
    // available area is `area`, where `frame` is what the window system adds
    // around it (title bar and borders).
    static QRect Fitted(const QRect& area, QPoint at, QSize wanted, QSize frame);
    // Fits `window` to its screen now.
    static void Fit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace orbisend

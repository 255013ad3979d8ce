/*
 * Gives the window about 400 ms of event processing, then saves its picture, falling back to the
 * widget's own rendering.
 */
#include "dialogs/ScreenGrab.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace orbisend {

bool GrabWindowTo(QWidget* window, const QString& file) {
    // Let the window system map and paint the window first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 400) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    QPixmap pixmap;
    QScreen* screen = window->screen();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen) {
        QRect frame = window->frameGeometry();
        // Window id 0 stands for the whole screen, so the window manager's frame is in the picture
        // too.
        pixmap = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    if (pixmap.isNull())
        pixmap = window->grab();
    // The format is given, so the file's suffix does not matter.
    return pixmap.save(file, "PNG");
}

} // namespace orbisend

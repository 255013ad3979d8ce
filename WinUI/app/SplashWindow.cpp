/*
 * Builds the splash from the module's bitmap and strings once, then only swaps the stage text and
 * repaints. Finish runs its own small event loop for the wait and the fade, so it returns only
 * after the splash is hidden. The module is kept by reference and must outlive the window.
 */
#include "app/SplashWindow.h"

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace orbisend {

namespace {

// Ends early once the splash is hidden: its window closed meanwhile.
void DispatchFor(const QWidget& splash, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && splash.isVisible()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps the loop from using a whole processor core while it waits.
        QThread::msleep(5);
    }
}

} // namespace

SplashWindow::SplashWindow(const ResourceModule& module)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      module_(module) {
    setObjectName(QStringLiteral("Lumetra_Splash"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    bitmap_ = module.Bitmap(ids::kBitmapSplash);
    if (bitmap_.isNull()) {
        bitmap_ = QPixmap(480, 270);
        bitmap_.fill(QColor(0x20, 0x40, 0x60));
    }
    // Device pixels become logical ones: a bitmap 960 wide at ratio 2 makes a window 480 wide. The
    // fallback rectangle below needs this size already set; for 480 by 270 it is 16, 230, 448, 24.
    setFixedSize(bitmap_.size() / bitmap_.devicePixelRatio());

    auto parsed = SplashLayout::ParseRect(module.String(ids::kStrSplashTextRect).value_or(""));
    textRect_ = parsed ? QRect(parsed->left, parsed->top, parsed->width, parsed->height)
                       : QRect(16, height() - 40, width() - 32, 24);
    auto font = SplashLayout::ParseFont(module.String(ids::kStrSplashFont).value_or(""));
    // Without a face the application's default family stays.
    if (!font.face.empty())
        font_.setFamily(QString::fromStdString(font.face));
    font_.setPointSize(font.points);
    font_.setBold(font.bold);
    font_.setItalic(font.italic);
    color_ = QColor(font.red, font.green, font.blue);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    SetStage(ids::kStrSplashStarting);
}

void SplashWindow::SetStage(int id) {
    text_ = module_.Text(id);
    // Only schedules the repaint; the new text appears once events are processed.
    update();
}

void SplashWindow::Finish(int waitMs) {
    DispatchFor(*this, waitMs);
    // Fading needs a compositor; elsewhere the opacity steps are ignored.
    QElapsedTimer fade;
    fade.start();
    while (fade.elapsed() < 300 && isVisible()) {
        // Opacity follows the elapsed time, not the number of steps, so a slow step does not
        // lengthen the fade: after 150 ms it is 0.5.
        setWindowOpacity(1.0 - fade.elapsed() / 300.0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(15);
    }
    hide();
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, bitmap_);
    painter.setFont(font_);
    painter.setPen(color_);
    painter.drawText(textRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

} // namespace orbisend

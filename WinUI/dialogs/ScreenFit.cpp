#include "dialogs/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace orbisend {

void ScreenFit::Install() {
    static QPointer<ScreenFit> installed;
    if (installed || !qApp)
        return;
    installed = new ScreenFit(qApp);
    qApp->installEventFilter(installed);
}

QRect ScreenFit::Fitted(const QRect& area, QPoint at, QSize wanted, QSize frame) {
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    const QSize size = wanted.boundedTo(room);
    const QSize outer = size + frame;
    const int x = std::clamp(at.x(), area.left(), area.left() + area.width() - outer.width());
    const int y = std::clamp(at.y(), area.top(), area.top() + area.height() - outer.height());
    return QRect(QPoint(x, y), size);
}

void ScreenFit::Fit(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QSize margins = frame.size() - window->geometry().size();
    const QRect fitted =
        Fitted(screen->availableGeometry(), frame.topLeft(), window->size(), margins);
    if (fitted.size() != window->size())
        window->resize(fitted.size());
    // A window's position is that of its frame.
    if (frame.topLeft() != fitted.topLeft())
        window->move(fitted.topLeft());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) {
            // Once the dialog has laid itself out and been placed (a message
            // box sizes itself as it shows; a dialog is centred on its owner).
            QPointer<QDialog> shown = dialog;
            QTimer::singleShot(0, dialog, [shown] {
                if (shown)
                    Fit(shown);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orbisend

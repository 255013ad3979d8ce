#include "frame/WindowPlacementQt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orbisend {

namespace {

// The smallest first window; on a larger screen it takes this share of
// the work area, so that the work pane and the empty work area's prompt fit.
constexpr int kInitialWidth = 800;
constexpr int kInitialHeight = 600;
constexpr int kInitialSharePercent = 90;

int InitialLength(int available, int smallest) {
    return std::max(smallest, available * kInitialSharePercent / 100);
}

QRect WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, kInitialWidth, kInitialHeight);
}

// A placement saved on a screen that is gone would open the window where
// nobody sees it; such a rectangle moves onto the primary work area.
QRect OnSomeScreen(QRect rect) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect))
            return rect;
    }
    QRect area = WorkArea();
    rect.moveTopLeft(area.topLeft());
    return rect;
}

} // namespace

QRect InitialGeometry(const QRect& area) {
    QRect rect(0, 0, InitialLength(area.width(), kInitialWidth),
               InitialLength(area.height(), kInitialHeight));
    rect.moveCenter(area.center());
    if (area.width() < rect.width())
        rect.moveLeft(area.left());
    if (area.height() < rect.height())
        rect.moveTop(area.top());
    return rect;
}

void PlaceInitially(QWidget* window) {
    window->setGeometry(InitialGeometry(WorkArea()));
}

WindowPlacement CurrentPlacement(const QWidget* window) {
    WindowPlacement p;
    if (window->isMinimized()) {
        p.showCmd = kShowMinimized;
    } else if (window->isMaximized()) {
        p.showCmd = kShowMaximized;
    } else {
        p.showCmd = kShowNormal;
    }
    QRect normal = window->normalGeometry();
    if (!normal.isValid())
        normal = window->geometry();
    p.left = normal.left();
    p.top = normal.top();
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    return p;
}

void ApplyDecision(QWidget* window, const PlacementDecision& decision) {
    if (decision.applied) {
        const auto& p = decision.placement;
        QRect rect(p.left, p.top, p.right - p.left, p.bottom - p.top);
        if (rect.width() > 0 && rect.height() > 0)
            window->setGeometry(OnSomeScreen(rect));
    }
    int show = decision.showCmd;
    if (show == kShowHide) {
        window->hide();
    } else if (IsMinimizedShowCommand(show)) {
        window->showMinimized();
    } else if (show == kShowMaximized) {
        window->showMaximized();
    } else {
        window->showNormal();
    }
}

bool ApplyWindowPlacement(QWidget* window, const std::filesystem::path& keyFolder, int requested) {
    auto decision = DecidePlacement(LoadWindowPlacement(keyFolder), requested);
    ApplyDecision(window, decision);
    return decision.applied;
}

} // namespace orbisend

// The splash window: bitmap 108 of the resource module with one line of
// text in the rectangle and font the module's strings give.
#pragma once

#include "app/SplashLayout.h"

#include <QPixmap>
#include <QWidget>

namespace orbisend {

class ResourceModule;

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(const ResourceModule& module);

    // Shows the module's string `id` as the current stage.
    void SetStage(int id);
    QString Text() const { return text_; }

    // Waits `waitMs` while events keep flowing, fades out over 300 ms and
    // hides; the caller destroys the window.
    void Finish(int waitMs);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ResourceModule& module_;
    QPixmap bitmap_;
    QRect textRect_;
    QFont font_;
    QColor color_;
    QString text_;
};

} // namespace orbisend

// The update notice: a balloon with an information icon, a title, a text
// and a close button, pointing at a spot of an anchor widget (130 pixels
// right of its left edge, 18 above its bottom) and following it as the
// window moves or resizes. At most 320 pixels wide.
#pragma once

#include <QFrame>
#include <QPointer>

namespace orbisend {

class CUpdateNotice : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 320;
    static constexpr QPoint kAnchorOffset{130, -18}; // from the bottom-left corner
    static constexpr int kTailHeight = 12;

    // A child of `anchor`'s window.
    CUpdateNotice(const QString& title, const QString& text, const QString& closeName,
                  QWidget* anchor);

    // Where the tail's tip sits, in the window's coordinates.
    QPoint TipPosition() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    QPointer<QWidget> anchor_;
};

} // namespace orbisend

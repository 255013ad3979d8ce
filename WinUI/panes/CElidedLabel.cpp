#include "panes/CElidedLabel.h"

#include <QEvent>
#include <algorithm>

namespace orbisend {

CElidedLabel::CElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    Elide();
    updateGeometry();
}

void CElidedLabel::Elide() {
    const QString shown = fontMetrics().elidedText(full_, mode_, contentsRect().width());
    // An unchanged text is not set again, which spares a needless layout pass during resizing.
    if (shown != text())
        setText(shown);
}

QSize CElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // With an average character of 7 pixels the limits are 28 and 196: a text 100 wide asks for
    // 101, one 500 wide for 196.
    const int cap = metrics.averageCharWidth() * kMaxHintChars;
    const int floor = metrics.averageCharWidth() * kMinChars;
    // One pixel more than the advance: a text exactly as wide as the label
    // is still cut by some fonts' overhang.
    const int width = std::clamp(metrics.horizontalAdvance(full_) + 1, floor, cap);
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right() + 2 * margin(),
            metrics.height() + m.top() + m.bottom() + 2 * margin()};
}

// Independent of the text, so a long value cannot keep its pane from being narrowed.
QSize CElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins m = contentsMargins();
    return {metrics.averageCharWidth() * kMinChars + m.left() + m.right() + 2 * margin(),
            metrics.height() + m.top() + m.bottom() + 2 * margin()};
}

void CElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void CElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Elide();
}

} // namespace orbisend

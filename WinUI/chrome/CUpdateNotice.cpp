/*
 * Draws a balloon with an icon, a title, a text and a close button over the anchor's window, with
 * a tail that points at the anchor. TipPosition gives the point for the tail in window
 * coordinates, and Place moves the frame there. Event filters on the anchor and the window repeat
 * this when either moves, changes size or is laid out anew.
 */
#include "chrome/CUpdateNotice.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace orbisend {

namespace {

constexpr int kRadius = 8;
constexpr int kTailOffset = 24; // from the balloon's left edge
constexpr int kIconSize = 32;

} // namespace

CUpdateNotice::CUpdateNotice(const QString& title, const QString& text, const QString& closeName,
                             QWidget* anchor)
    : QFrame(anchor->window()), anchor_(anchor) {
    setObjectName(QStringLiteral("UpdateNotice"));
    setAccessibleName(title);
    setAccessibleDescription(text);
    // Closing deletes the notice, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumWidth(kMaxWidth);
    auto* layout = new QGridLayout(this);
    // The tail is part of the frame's height, so the larger bottom margin keeps the labels out of
    // it.
    layout->setContentsMargins(10, 8, 6, 8 + kTailHeight);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize));
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setWordWrap(true);
    layout->addWidget(heading, 0, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("UpdateNoticeClose"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    close->setToolTip(closeName);
    close->setAccessibleName(closeName);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, 2, Qt::AlignTop);
    auto* body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("UpdateNoticeText"));
    body->setWordWrap(true);
    layout->addWidget(body, 1, 1, 1, 2);
    anchor->installEventFilter(this);
    window()->installEventFilter(this);
    Place();
    raise();
}

QPoint CUpdateNotice::TipPosition() const {
    if (!anchor_)
        return {};
    return anchor_->mapTo(window(),
                          QPoint(kAnchorOffset.x(), anchor_->height() + kAnchorOffset.y()));
}

void CUpdateNotice::Place() {
    adjustSize();
    const QPoint tip = TipPosition();
    // The size must be settled first, since the height counts here. A tip at 100, 200 and a height
    // of 80 put the corner at 76, 120, and the tail, drawn 24 from the left, ends at x = 100.
    move(tip.x() - kTailOffset, tip.y() - height());
}

bool CUpdateNotice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::LayoutRequest) {
        Place();
        raise();
    }
    return QFrame::eventFilter(watched, event);
}

void CUpdateNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, 0.5, width() - 1.0, height() - 1.0 - kTailHeight);
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPolygonF tail;
    tail << QPointF(kTailOffset - 8, body.bottom() - 1) << QPointF(kTailOffset, height() - 0.5)
         << QPointF(kTailOffset + 8, body.bottom() - 1);
    path.addPolygon(tail);
    // The tail's base overlaps the body by one pixel. Winding fill keeps the overlap solid, and
    // simplified joins both into one outline without a line between them.
    path.setFillRule(Qt::WindingFill);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(path.simplified());
}

} // namespace orbisend

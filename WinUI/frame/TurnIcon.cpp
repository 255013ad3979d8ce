#include "frame/TurnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orbisend {

QIcon TurnIcon(bool clockwise, const QColor& colour, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!clockwise) {
        // The same arrow, mirrored.
        painter.translate(side, 0);
        painter.scale(-1, 1);
    }
    const qreal margin = side * 0.2;
    const QRectF circle(margin, margin, side - 2 * margin, side - 2 * margin);
    painter.setPen(QPen(colour, side / 10.0, Qt::SolidLine, Qt::RoundCap));
    // Three quarters of a circle, from the left round over the top.
    painter.drawArc(circle, 200 * 16, -290 * 16);
    // The head at the arc's end, pointing on clockwise.
    const QPointF end(circle.center().x() + circle.width() / 2 * 0.94,
                      circle.center().y() + circle.height() / 2 * 0.34);
    const qreal head = side * 0.22;
    QPainterPath arrow;
    arrow.moveTo(end + QPointF(-head, -head * 0.1));
    arrow.lineTo(end + QPointF(head * 0.55, -head * 0.35));
    arrow.lineTo(end + QPointF(head * 0.15, head * 0.75));
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(arrow);
    return QIcon(pixmap);
}

} // namespace orbisend

/*
 * Loads the texts, font and pictures once, then paints them from back to front: tinted ground,
 * faded picture, hint with icon, and the invitation in the space left above the hint. ActionRect
 * works out the hint's position by the same sums as Paint, so a button can be placed without
 * painting; a change to the hint's height or margin must be made in both.
 */
#include "view/EmptyWorkArea.h"

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "view/ColourMix.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QStringList>
#include <algorithm>

namespace orbisend {

namespace {

constexpr int kBitmapEmptyWorkArea = 133;
constexpr int kStrEmptyFont = 142;
constexpr double kPictureOpacity = 120.0 / 255.0;
constexpr int kMargin = 24;
constexpr int kIconSize = 32;

} // namespace

EmptyWorkArea::EmptyWorkArea(const ResourceModule& module)
    : invitation_(module.Text(ids::kStrEmptyWorkArea)), hint_(module.Text(ids::kStrEmptyHint)),
      font_(ParseFont(module.Text(kStrEmptyFont))), picture_(module.Bitmap(kBitmapEmptyWorkArea)),
      icon_(module.Icon(ids::kIconEmptyWorkArea)) {
}

QFont EmptyWorkArea::ParseFont(const QString& description) {
    const QStringList parts = description.split(QLatin1Char(','));
    QFont font = QGuiApplication::font();
    bool sized = false;
    const int points = parts.size() > 1 ? parts[1].trimmed().toInt(&sized) : 0;
    // Too few fields, a size that is no number or one outside 1 to 200 rejects the whole
    // description, so no half-read font is used.
    if (parts.size() < 4 || !sized || points <= 0 || points > 200) {
        font.setPointSizeF(font.pointSizeF() * 1.6);
        font.setBold(true);
        return font;
    }
    font.setFamily(parts[0].trimmed());
    font.setPointSize(points);
    // Any text but "0" switches the style on, an empty field included.
    font.setBold(parts[2].trimmed() != QLatin1String("0"));
    font.setItalic(parts[3].trimmed() != QLatin1String("0"));
    return font;
}

QFont EmptyWorkArea::FittingFont(QFont font, const QRect& area, const QString& text) {
    const qreal smallest = QGuiApplication::font().pointSizeF();
    // Goes down a point at a time, the last step being cut to the GUI font's size so that the loop
    // ends: from 10 with a smallest of 9.5 it goes to 9.5, not 9. At that size the font is
    // returned even if the text still does not fit.
    while (font.pointSizeF() > smallest) {
        const QRect needed =
            QFontMetrics(font).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text);
        // Wrapping happens only between words, so a single long word can still be wider than the
        // area.
        if (needed.width() <= area.width() && needed.height() <= area.height())
            break;
        font.setPointSizeF(std::max(smallest, font.pointSizeF() - 1));
    }
    return font;
}

void EmptyWorkArea::Paint(QPainter* painter, const QRect& area, const QPalette& palette) const {
    painter->save();
    const QColor highlight = palette.color(QPalette::Highlight);
    // At 99 percent of the way to the base colour, only a trace of the highlight remains.
    painter->fillRect(area, Mix(highlight, palette.color(QPalette::Base), 99));

    if (!picture_.isNull()) {
        painter->setOpacity(kPictureOpacity);
        // QRect's bottom() is the last row inside the rectangle, so the 1 added puts the picture's
        // lowest row exactly there.
        painter->drawPixmap(area.left(), area.bottom() - picture_.height() + 1, picture_);
        // Without this the hint and the invitation would be drawn faded too.
        painter->setOpacity(1.0);
    }

    // The hint along the bottom, with the icon before it.
    painter->setFont(QGuiApplication::font());
    const int hintHeight = painter->fontMetrics().height() * 2;
    // Room for the icon is kept only when there is one; otherwise the hint starts at the margin.
    const int hintLeft = area.left() + kMargin + (icon_.isNull() ? 0 : kIconSize + 8);
    const QRect hintRect(hintLeft, area.bottom() - kMargin - hintHeight,
                         area.right() - kMargin - hintLeft, hintHeight);
    if (!icon_.isNull())
        icon_.paint(painter, QRect(area.left() + kMargin, hintRect.center().y() - kIconSize / 2,
                                   kIconSize, kIconSize));
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(hintRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, hint_);

    // The invitation, with a soft shadow.
    const QRect textRect =
        QRect(area.left() + kMargin * 2, area.top() + kMargin * 2, area.width() - kMargin * 4,
              hintRect.top() - area.top() - kMargin * 3);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // Fitted afresh from the unchanged font_ at each paint, so the text grows back when the window
    // does.
    painter->setFont(FittingFont(font_, textRect, invitation_));
    QColor shadow = palette.color(QPalette::Shadow);
    shadow.setAlpha(40);
    painter->setPen(shadow);
    // The shadow goes first, two pixels down and right, so that the invitation covers it.
    painter->drawText(textRect.translated(2, 2), flags, invitation_);
    painter->setPen(highlight);
    painter->drawText(textRect, flags, invitation_);
    painter->restore();
}

QRect EmptyWorkArea::ActionRect(const QRect& area, QSize size) {
    const int hintHeight = QFontMetrics(QGuiApplication::font()).height() * 2;
    const int hintTop = area.bottom() - kMargin - hintHeight;
    // Just above the hint, below the invitation centred over it.
    const int middle = hintTop - kMargin * 3 / 2;
    return QRect(QPoint(area.center().x() - size.width() / 2, middle - size.height() / 2), size);
}

} // namespace orbisend

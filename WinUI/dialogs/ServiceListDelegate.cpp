/*
 * Paints list rows of a picture, a bold name and a word-wrapped description, and tells the view
 * how tall such a row is. The constructor prepares the picture once; sizeHint and paint both work
 * from it, from the margin and from the option's font, so a layout change in one has to be made in
 * the other. Colours are read from the option's palette at each paint.
 */
#include "dialogs/ServiceListDelegate.h"

#include <QApplication>
#include <QPainter>

namespace orbisend {

namespace {

constexpr int kMargin = 6;
constexpr int kDescriptionLines = 3;

// Toward the list's own background rather than white: in a dark palette a
// light band would take the light text's contrast away.
QColor Toward(const QColor& c, const QColor& to, int percent) {
    // Mixes one channel in whole numbers: from 0 toward 255 at 75 percent gives 0 + 255 * 75 / 100
    // = 191. At 0 percent c stays, at 100 it becomes to.
    auto mix = [percent](int v, int w) { return v + (w - v) * percent / 100; };
    return QColor(mix(c.red(), to.red()), mix(c.green(), to.green()), mix(c.blue(), to.blue()));
}

} // namespace

ServiceListDelegate::ServiceListDelegate(const QPixmap& strip, QObject* parent)
    : QStyledItemDelegate(parent) {
    // Every entry uses the strip's first square picture, magenta transparent.
    if (!strip.isNull()) {
        QImage first = strip.copy(0, 0, strip.height(), strip.height()).toImage();
        first = first.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x) {
                // The mask leaves the alpha byte out, so magenta matches at any opacity. In ARGB32
                // the 0 written here is a fully transparent pixel.
                if ((first.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                    first.setPixel(x, y, 0);
            }
        }
        image_ = QPixmap::fromImage(first);
    }
}

QSize ServiceListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    QFont bold = option.font;
    bold.setBold(true);
    const int height = QFontMetrics(bold).height() +
                       kDescriptionLines * QFontMetrics(option.font).height() + 2 * kMargin;
    // The taller of text and picture decides. A null image_ has height 0, so without a strip the
    // text alone counts.
    return {option.rect.width(), std::max(height, image_.height() + 2 * kMargin)};
}

void ServiceListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const QColor base = option.palette.color(QPalette::Base);
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, Toward(highlight, base, 75));
        painter->setPen(Toward(highlight, base, 50));
        // A one pixel outline reaches one pixel past the given width and height, hence the -1.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    int x = option.rect.left() + kMargin;
    if (!image_.isNull()) {
        painter->drawPixmap(x, option.rect.top() + kMargin, image_);
        x += image_.width() + kMargin;
    }
    const QRect text(x, option.rect.top() + kMargin, option.rect.right() - x - kMargin,
                     option.rect.height() - 2 * kMargin);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(bold);
    const int nameHeight = QFontMetrics(bold).height();
    // Raising the bottom edge by text.height() - nameHeight leaves a rectangle one bold line high.
    painter->drawText(text.adjusted(0, 0, 0, -(text.height() - nameHeight)),
                      Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->setFont(option.font);
    painter->drawText(text.adjusted(0, nameHeight, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(kDescriptionRole).toString());
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.rect = option.rect;
        focus.palette = option.palette;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
    painter->restore();
}

} // namespace orbisend

/*
 * Draws a list entry by handing its cell to CThumbnailCells and then adding the warning sign, the
 * file name and the focus frame. The cell must be painted first, as that also prepares the item
 * and sets the paper rectangle the sign is placed by. The size hint is the layout's spacing, the
 * same for all entries.
 */
#include "view/CThumbnailDelegate.h"

#include "view/CThumbnailCells.h"
#include "workspace/CItemListModel.h"
#include "workspace/LowResolution.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace orbisend {

// The cells are not owned and have to outlive the delegate.
CThumbnailDelegate::CThumbnailDelegate(CThumbnailCells* cells, QObject* parent)
    : QStyledItemDelegate(parent), cells_(cells) {
}

void CThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    auto* item = index.data(CItemListModel::ItemRole).value<ItemInfo*>();
    if (!item)
        return;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = cells_->CellRect(option.rect);
    cells_->Paint(painter, cell, item, selected, option.palette);
    if (IsLowResolution(*item) && !item->paperRect.isEmpty()) {
        // A warning sign in the paper's corner: the print will look blurred.
        const QRect paper = item->paperRect.translated(cell.topLeft());
        // A third of the paper's shorter side, kept within 16 to 32: 120 by 90 gives 30, while 30
        // by 24 would give 8 and gets 16.
        const int side = std::clamp(std::min(paper.width(), paper.height()) / 3, 16, 32);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->standardIcon(QStyle::SP_MessageBoxWarning)
            .paint(painter, QRect(paper.topLeft() + QPoint(3, 3), QSize(side, side)));
    }

    // The file name under the cell, highlighted with the selection.
    const QFontMetrics& metrics = option.fontMetrics;
    // Cut in the middle, so that the start of the name and its extension both stay readable.
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                            option.rect.width() - 8);
    const int width = metrics.horizontalAdvance(name) + 6;
    const QRect label(option.rect.center().x() - width / 2, cell.bottom() + 3, width,
                      metrics.height() + 2);
    painter->save();
    if (selected)
        painter->fillRect(label, option.palette.brush(QPalette::Highlight));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(label, Qt::AlignCenter, name);
    // Drawn last and around the cell only, so the picture does not cover it.
    if (option.state & QStyle::State_HasFocus) {
        QPen dotted(option.palette.color(QPalette::Text), 1, Qt::DotLine);
        painter->setPen(dotted);
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize CThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const ThumbnailLayout& layout = cells_->Layout();
    return QSize(layout.spacing.cx, layout.spacing.cy);
}

} // namespace orbisend

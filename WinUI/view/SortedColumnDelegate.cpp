/*
 * Adjusts the style options of a details cell before it is drawn: selection, warning icon and
 * column shade are laid over what the base class read from the model.
 */
#include "view/SortedColumnDelegate.h"

#include "view/ColourMix.h"
#include "workspace/CItemListModel.h"

#include <QAbstractItemView>
#include <QApplication>

namespace orbisend {

void SortedColumnDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
    // Must come first, since it fills the option from the index and could overwrite the changes
    // below.
    QStyledItemDelegate::initStyleOption(option, index);
    // The thumbnail mode selects items by their first column: the whole
    // row shows it here.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option->widget)) {
        if (view->selectionModel() && view->selectionModel()->isSelected(index.siblingAtColumn(0)))
            option->state |= QStyle::State_Selected;
    }
    if (index.data(CItemListModel::LowResolutionRole).toBool() &&
        index.column() == static_cast<int>(ItemColumn::Quality)) {
        // The option may carry no widget; the application's style then supplies the icon.
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        option->icon = style->standardIcon(QStyle::SP_MessageBoxWarning);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
    // The initial column_ of -1 matches no valid index, so nothing is shaded until SetColumn is
    // called.
    if (index.column() == column_)
        option->backgroundBrush = Mix(option->palette.color(QPalette::Base),
                                      option->palette.color(QPalette::Highlight), 8);
}

} // namespace orbisend

#include "view/SortedColumnDelegate.h"

#include "view/ColourMix.h"

namespace orbisend {

void SortedColumnDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == column_)
        option->backgroundBrush = Mix(option->palette.color(QPalette::Base),
                                      option->palette.color(QPalette::Highlight), 8);
}

} // namespace orbisend

// Draws the details rows with the sorted column shaded, as the list marks
// its selected column, and a selected item's whole row selected.
#pragma once

#include <QStyledItemDelegate>

namespace orbisend {

class SortedColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetColumn(int column) { column_ = column; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int column_ = -1;
};

} // namespace orbisend

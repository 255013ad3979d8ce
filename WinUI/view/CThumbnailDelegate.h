// Draws one entry of the thumbnail mode: its cell as CThumbnailCells paints
// it, and the file name below it.
#pragma once

#include <QStyledItemDelegate>

namespace orbisend {

class CThumbnailCells;

class CThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CThumbnailDelegate(CThumbnailCells* cells, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CThumbnailCells* cells_;
};

} // namespace orbisend

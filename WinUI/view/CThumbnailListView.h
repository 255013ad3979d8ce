// The thumbnail mode of the work area: a list of cells in rows, the empty
// state before the first item, and the mouse on the crop-position bars
// (hover cursors, dragging, double-click to re-centre) and on the picture
// (double-click to zoom).
#pragma once

#include "view/CThumbnailCells.h"

#include <QListView>
#include <QPersistentModelIndex>

namespace orbisend {

class EmptyWorkArea;

class CThumbnailListView : public QListView {
    Q_OBJECT
public:
    CThumbnailListView(CThumbnailCells* cells, const EmptyWorkArea* empty,
                       QWidget* parent = nullptr);

    // The cell of an entry, in viewport coordinates.
    QRect CellRect(const QModelIndex& index) const;
    bool Dragging() const { return dragging_; }

signals:
    void PictureDoubleClicked(const QModelIndex& index);
    // A crop bar moved the item's crop.
    void CropMoved(const QModelIndex& index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The entry under `at` and the part of its cell.
    CellPart PartAt(QPoint at, QModelIndex* index, QPoint* inCell) const;
    void StopDragging();
    void ShowCursorFor(CellPart part);

    CThumbnailCells* cells_;
    const EmptyWorkArea* empty_;
    bool dragging_ = false;
    CellPart dragPart_ = CellPart::None;
    QPersistentModelIndex dragIndex_;
    int grab_ = 0;
};

} // namespace orbisend

// The thumbnail mode of the work area: a list of cells in rows, the empty
// state before the first item, and moving a print's crop: by its bars (hover
// cursors, dragging, double-click to re-centre), by dragging the picture
// itself, and by the arrow keys (Shift for larger steps; Ctrl and an arrow
// goes to the next picture). A double-click on the picture, or Enter, asks
// for the crop view.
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
    void CropViewRequested(const QModelIndex& index);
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
    bool StartPictureDrag(QMouseEvent* event, const QModelIndex& index, CellPart part);
    // An arrow key on the one selected picture whose crop can move that way.
    bool MoveCropByKey(QKeyEvent* event);
    void StopDragging();
    void ShowCursorFor(CellPart part);

    CThumbnailCells* cells_;
    const EmptyWorkArea* empty_;
    bool dragging_ = false;
    CellPart dragPart_ = CellPart::None; // Picture: the picture is dragged
    QPersistentModelIndex dragIndex_;
    int grab_ = 0;
    QPoint pictureGrab_;
    QPoint grabbedOffset_;
};

} // namespace orbisend

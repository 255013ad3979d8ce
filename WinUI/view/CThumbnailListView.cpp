#include "view/CThumbnailListView.h"

#include "view/EmptyWorkArea.h"
#include "workspace/CItemListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orbisend {

namespace {

// Null for an invalid index, as the empty QVariant converts to a null pointer.
ItemInfo* ItemOf(const QModelIndex& index) {
    return index.data(CItemListModel::ItemRole).value<ItemInfo*>();
}

// Cell pixels a Shift+arrow moves the crop; an arrow alone moves one.
constexpr int kLargeKeyStep = 10;

bool IsBar(CellPart part) {
    return part == CellPart::HorizontalBar || part == CellPart::VerticalBar;
}

} // namespace

CThumbnailListView::CThumbnailListView(CThumbnailCells* cells, const EmptyWorkArea* empty,
                                       QWidget* parent)
    : QListView(parent), cells_(cells), empty_(empty) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    // The work area lays the cells out itself, 200 ms after the last resize.
    setResizeMode(QListView::Fixed);
    // Lets QListView ask for one size and use it for all entries, which holds as the delegate's
    // size hint does not depend on the index.
    setUniformItemSizes(true);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The items' selection is by whole rows, as the details mode shows them.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionRectVisible(true);
    setDragEnabled(false);
    // Without tracking, moves arrive only while a button is down, and the open hand over a bar
    // would not show.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QRect CThumbnailListView::CellRect(const QModelIndex& index) const {
    return cells_->CellRect(visualRect(index));
}

void CThumbnailListView::paintEvent(QPaintEvent* event) {
    if (model() && model()->rowCount() == 0 && empty_) {
        QPainter painter(viewport());
        empty_->Paint(&painter, viewport()->rect(), palette());
        return;
    }
    QListView::paintEvent(event);
}

// The index is set even when the answer is None; inCell is written only if an item was found.
CellPart CThumbnailListView::PartAt(QPoint at, QModelIndex* index, QPoint* inCell) const {
    *index = indexAt(at);
    ItemInfo* item = index->isValid() ? ItemOf(*index) : nullptr;
    if (!item)
        return CellPart::None;
    *inCell = at - CellRect(*index).topLeft();
    return CThumbnailCells::HitTest(*item, *inCell);
}

void CThumbnailListView::ShowCursorFor(CellPart part) {
    if (dragging_)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (IsBar(part) || part == CellPart::Picture)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

bool CThumbnailListView::StartPictureDrag(QMouseEvent* event, const QModelIndex& index,
                                          CellPart part) {
    ItemInfo* item = index.isValid() ? ItemOf(index) : nullptr;
    // With Ctrl or Shift a click selects, as everywhere else.
    if (!item || part != CellPart::Picture || event->button() != Qt::LeftButton ||
        (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ||
        !cells_->Display().indicators || !CellGeometry::CanMove(item->barLimits))
        return false;
    dragging_ = true;
    dragPart_ = CellPart::Picture;
    dragIndex_ = index;
    pictureGrab_ = event->position().toPoint();
    grabbedOffset_ = item->cropOffset;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    setFocus(Qt::MouseFocusReason);
    ShowCursorFor(part);
    return true;
}

void CThumbnailListView::mousePressEvent(QMouseEvent* event) {
    QModelIndex index;
    QPoint inCell;
    const CellPart part = PartAt(event->position().toPoint(), &index, &inCell);
    if (StartPictureDrag(event, index, part))
        return;
    if (event->button() == Qt::LeftButton && IsBar(part) && cells_->Display().indicators) {
        ItemInfo* item = ItemOf(index);
        dragging_ = true;
        dragPart_ = part;
        dragIndex_ = index;
        grab_ = part == CellPart::HorizontalBar ? inCell.x() - item->cropOffset.x()
                                                : inCell.y() - item->cropOffset.y();
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        setFocus(Qt::MouseFocusReason);
        ShowCursorFor(part);
        return;
    }
    QListView::mousePressEvent(event);
}

void CThumbnailListView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QModelIndex index;
        QPoint inCell;
        CellPart part = cells_->Display().indicators
                            ? PartAt(event->position().toPoint(), &index, &inCell)
                            : CellPart::None;
        // A picture printed whole has no crop to drag.
        if (part == CellPart::Picture && !CellGeometry::CanMove(ItemOf(index)->barLimits))
            part = CellPart::None;
        ShowCursorFor(part);
        QListView::mouseMoveEvent(event);
        return;
    }
    ItemInfo* item = dragIndex_.isValid() ? ItemOf(dragIndex_) : nullptr;
    if (!item) {
        StopDragging();
        return;
    }
    const QPoint inCell = event->position().toPoint() - CellRect(dragIndex_).topLeft();
    // The picture follows the mouse under the paper: the crop moves the
    // other way over the picture.
    const QPoint moved = event->position().toPoint() - pictureGrab_;
    bool changed = false;
    if (dragPart_ == CellPart::Picture)
        changed =
            cells_->MoveCrop(item, grabbedOffset_.x() - moved.x(), grabbedOffset_.y() - moved.y());
    else if (dragPart_ == CellPart::HorizontalBar)
        changed = cells_->MoveCrop(item, inCell.x() - grab_, item->cropOffset.y());
    else
        changed = cells_->MoveCrop(item, item->cropOffset.x(), inCell.y() - grab_);
    if (changed) {
        update(dragIndex_);
        emit CropMoved(dragIndex_);
    }
}

void CThumbnailListView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_) {
        StopDragging();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void CThumbnailListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QModelIndex index;
    QPoint inCell;
    const CellPart part = PartAt(event->position().toPoint(), &index, &inCell);
    if (event->button() == Qt::LeftButton && IsBar(part) && cells_->Display().indicators) {
        if (cells_->MoveCrop(ItemOf(index), 0, 0)) {
            update(index);
            emit CropMoved(index);
        }
        return;
    }
    if (event->button() == Qt::LeftButton && part == CellPart::Picture) {
        StopDragging();
        emit CropViewRequested(index);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void CThumbnailListView::keyPressEvent(QKeyEvent* event) {
    if (dragging_ && event->key() == Qt::Key_Escape) {
        StopDragging();
        return;
    }
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl keeps the arrows for going from picture to picture.
        QKeyEvent plain(event->type(), key, event->modifiers() & ~Qt::ControlModifier,
                        event->text());
        QListView::keyPressEvent(&plain);
        return;
    }
    if (arrow && MoveCropByKey(event))
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QModelIndexList selected = selectionModel()->selectedRows();
        if (!selected.isEmpty()) {
            const bool current = selectionModel()->isSelected(currentIndex());
            emit CropViewRequested(current ? currentIndex() : selected.front());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

bool CThumbnailListView::MoveCropByKey(QKeyEvent* event) {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.size() != 1 || !cells_->Display().indicators)
        return false;
    ItemInfo* item = ItemOf(selected.front());
    if (!item)
        return false;
    const int step = event->modifiers() & Qt::ShiftModifier ? kLargeKeyStep : 1;
    QPoint offset = item->cropOffset;
    switch (event->key()) {
    case Qt::Key_Left:
        offset.rx() -= step;
        break;
    case Qt::Key_Right:
        offset.rx() += step;
        break;
    case Qt::Key_Up:
        offset.ry() -= step;
        break;
    default:
        offset.ry() += step;
        break;
    }
    const IntEdges& limits = item->barLimits;
    const bool across = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    // A picture whose crop cannot move this way leaves the key to the list.
    if (across ? limits.left + limits.right == 0 : limits.top + limits.bottom == 0)
        return false;
    if (cells_->MoveCrop(item, offset.x(), offset.y())) {
        update(selected.front());
        emit CropMoved(selected.front());
    }
    return true;
}

void CThumbnailListView::focusOutEvent(QFocusEvent* event) {
    StopDragging();
    QListView::focusOutEvent(event);
}

void CThumbnailListView::StopDragging() {
    if (!dragging_)
        return;
    // Cleared before the cursor is set, as ShowCursorFor would keep the closed hand while a drag
    // is on.
    dragging_ = false;
    dragIndex_ = QPersistentModelIndex();
    ShowCursorFor(CellPart::None);
}

} // namespace orbisend

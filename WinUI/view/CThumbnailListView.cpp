#include "view/CThumbnailListView.h"

#include "view/EmptyWorkArea.h"
#include "workspace/CItemListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orbisend {

namespace {

ItemInfo* ItemOf(const QModelIndex& index) {
    return index.data(CItemListModel::ItemRole).value<ItemInfo*>();
}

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
    setUniformItemSizes(true);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The items' selection is by whole rows, as the details mode shows them.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionRectVisible(true);
    setDragEnabled(false);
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
    else if (IsBar(part))
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

void CThumbnailListView::mousePressEvent(QMouseEvent* event) {
    QModelIndex index;
    QPoint inCell;
    const CellPart part = PartAt(event->position().toPoint(), &index, &inCell);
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
        ShowCursorFor(cells_->Display().indicators
                          ? PartAt(event->position().toPoint(), &index, &inCell)
                          : CellPart::None);
        QListView::mouseMoveEvent(event);
        return;
    }
    ItemInfo* item = dragIndex_.isValid() ? ItemOf(dragIndex_) : nullptr;
    if (!item) {
        StopDragging();
        return;
    }
    const QPoint inCell = event->position().toPoint() - CellRect(dragIndex_).topLeft();
    const bool changed = dragPart_ == CellPart::HorizontalBar
                             ? cells_->MoveCrop(item, inCell.x() - grab_, 0)
                             : cells_->MoveCrop(item, 0, inCell.y() - grab_);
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
        emit PictureDoubleClicked(index);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void CThumbnailListView::keyPressEvent(QKeyEvent* event) {
    if (dragging_ && event->key() == Qt::Key_Escape) {
        StopDragging();
        return;
    }
    QListView::keyPressEvent(event);
}

void CThumbnailListView::focusOutEvent(QFocusEvent* event) {
    StopDragging();
    QListView::focusOutEvent(event);
}

void CThumbnailListView::StopDragging() {
    if (!dragging_)
        return;
    dragging_ = false;
    dragIndex_ = QPersistentModelIndex();
    ShowCursorFor(CellPart::None);
}

} // namespace orbisend

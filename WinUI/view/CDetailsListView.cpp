#include "view/CDetailsListView.h"

#include "view/SortedColumnDelegate.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <algorithm>

namespace orbisend {

CDetailsListView::CDetailsListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setItemDelegate(new SortedColumnDelegate(this));
    QHeaderView* top = header();
    top->setSectionsMovable(true);
    top->setSectionsClickable(true);
    top->setStretchLastSection(false);
    top->setSortIndicatorShown(false);
    connect(top, &QHeaderView::sectionClicked, this, &CDetailsListView::SortBy);
    connect(top, &QHeaderView::sectionResized, this, [this] {
        if (!fitting_)
            fitToContent_ = false;
    });
    // Pictures arrive in bursts: one fitting after each.
    fitTimer_.setSingleShot(true);
    fitTimer_.setInterval(0);
    connect(&fitTimer_, &QTimer::timeout, this, &CDetailsListView::FitColumnsToContent);
    // The header flips its own mark on clicks; ours is the one that counts.
    connect(top, &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                if (sortColumn_ >= 0 && (section != sortColumn_ || order != order_))
                    ShowSortMark();
            });
}

void CDetailsListView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, &fitTimer_, nullptr);
    QTreeView::setModel(model);
    {
        const QScopedValueRollback ours(fitting_, true);
        for (int column = 0; column < header()->count(); ++column)
            header()->resizeSection(column, DefaultWidth(column));
    }
    PlaceExtraColumns();
    if (!model)
        return;
    // A hidden list fits its columns when it shows.
    auto refit = [this] {
        if (fitToContent_ && isVisible())
            fitTimer_.start();
    };
    connect(model, &QAbstractItemModel::rowsInserted, &fitTimer_, refit);
    connect(model, &QAbstractItemModel::modelReset, &fitTimer_, refit);
    connect(model, &QAbstractItemModel::dataChanged, &fitTimer_, refit);
    FitColumnsToContent();
}

void CDetailsListView::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    FitColumnsToContent();
}

int CDetailsListView::DefaultWidth(int column) const {
    // The widths suit the small list font they were chosen for; a larger
    // font gets them in proportion.
    const double scale = std::max(1.0, fontMetrics().averageCharWidth() / kDefaultCharWidth);
    const int width =
        column < ColumnLayout::kColumnCount ? kDefaultWidths[column] : kExtraColumnWidth;
    return static_cast<int>(width * scale);
}

void CDetailsListView::FitColumnsToContent() {
    if (!fitToContent_ || !model())
        return;
    const QScopedValueRollback ours(fitting_, true);
    // The name keeps its default width: names differ most, and a cut name
    // says least.
    for (int column = 1; column < header()->count(); ++column) {
        // The header always whole; values up to the default width.
        const int values = std::min(sizeHintForColumn(column), DefaultWidth(column));
        header()->resizeSection(column, std::max(header()->sectionSizeHint(column), values));
    }
}

void CDetailsListView::SortBy(int column) {
    if (!model() || column < 0 || column >= model()->columnCount())
        return;
    if (column == sortColumn_) {
        order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        sortColumn_ = column;
        order_ = Qt::AscendingOrder;
    }
    model()->sort(sortColumn_, order_);
    ShowSortMark();
}

void CDetailsListView::ShowSortMark() {
    const QSignalBlocker quiet(header());
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(sortColumn_, order_);
    static_cast<SortedColumnDelegate*>(itemDelegate())->SetColumn(sortColumn_);
    viewport()->update();
}

ColumnLayout CDetailsListView::CurrentLayout() const {
    ColumnLayout layout;
    for (int i = 0; i < ColumnLayout::kColumnCount; ++i)
        layout.widths[i] =
            static_cast<std::uint16_t>(std::clamp(header()->sectionSize(i), 0, 0xFFFF));
    // The stored order names the nine stored columns only, in their visual
    // order, wherever later columns were moved.
    int next = 0;
    for (int visual = 0; visual < header()->count() && next < ColumnLayout::kColumnCount;
         ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (logical < ColumnLayout::kColumnCount)
            layout.order[next++] = logical;
    }
    return layout;
}

bool CDetailsListView::ApplyLayout(const ColumnLayout& layout) {
    std::array<bool, ColumnLayout::kColumnCount> seen{};
    for (std::int32_t logical : layout.order) {
        if (logical < 0 || logical >= ColumnLayout::kColumnCount || seen[logical])
            return false;
        seen[logical] = true;
    }
    fitToContent_ = false;
    for (int visual = 0; visual < ColumnLayout::kColumnCount; ++visual)
        header()->moveSection(header()->visualIndex(layout.order[visual]), visual);
    for (int i = 0; i < ColumnLayout::kColumnCount; ++i)
        header()->resizeSection(i, layout.widths[i]);
    PlaceExtraColumns();
    return true;
}

void CDetailsListView::PlaceExtraColumns() {
    // The columns after the stored nine are not in the stored layout; they
    // show right after the name, where they are seen without scrolling.
    for (int column = ColumnLayout::kColumnCount; column < header()->count(); ++column)
        header()->moveSection(header()->visualIndex(column),
                              1 + column - ColumnLayout::kColumnCount);
}

void CDetailsListView::LoadLayout(const std::filesystem::path& keyFolder) {
    if (auto stored = ColumnLayout::Load(keyFolder))
        ApplyLayout(*stored);
}

void CDetailsListView::SaveLayout(const std::filesystem::path& keyFolder) const {
    CurrentLayout().Save(keyFolder);
}

} // namespace orbisend

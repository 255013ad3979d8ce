// The details mode of the work area: one row per item with the nine
// columns, sorted by a click on a column's header (ascending first, the
// other way on the next click of the same column) with that column marked,
// and the columns' widths and order kept between sessions.
#pragma once

#include "settings/ColumnLayout.h"

#include <QTimer>
#include <QTreeView>
#include <filesystem>

namespace orbisend {

class CDetailsListView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kDefaultWidths[ColumnLayout::kColumnCount] = {160, 80,  70,  80, 85,
                                                                       135, 150, 170, 60};
    // Average character width of the font the default widths were made for.
    static constexpr double kDefaultCharWidth = 5.0;
    static constexpr int kExtraColumnWidth = 150;

    explicit CDetailsListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return order_; }
    // Sorts as a click on the column's header does.
    void SortBy(int column);

    ColumnLayout CurrentLayout() const;
    // Takes widths and order from a stored layout; a damaged one is ignored.
    bool ApplyLayout(const ColumnLayout& layout);
    void LoadLayout(const std::filesystem::path& keyFolder);
    void SaveLayout(const std::filesystem::path& keyFolder) const;

    // Until the user sizes a column or a stored layout applies, each column
    // but the name is as wide as its header and its values ask, the values
    // at most its default width: the quantity at the end then shows in a
    // window of ordinary size.
    bool FitsColumnsToContent() const { return fitToContent_; }
    void FitColumnsToContent();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PlaceExtraColumns();
    void ShowSortMark();
    int DefaultWidth(int column) const;

    int sortColumn_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    bool fitToContent_ = true;
    bool fitting_ = false; // our own resizing, not the user's
    QTimer fitTimer_;
};

} // namespace orbisend

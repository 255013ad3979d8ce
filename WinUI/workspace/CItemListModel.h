// The order's items in list order, as a table of the detail columns.
// The model owns the records; the work area, the product pane and the
// checkout reach them through it. Selection lives in a QItemSelectionModel
// over this model (see CWorkspace).
#pragma once

#include "ItemInfo.h"

#include <QAbstractTableModel>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orbisend {

class ResourceModule;

enum class ItemColumn {
    Name,
    Type,
    Size,
    Dimensions,
    Camera,
    DateTaken,
    ProductGroup,
    Product,
    Quantity,
    Quality, // after the nine whose layout is stored
};
inline constexpr int kItemColumnCount = 10;

class CItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ItemRole = Qt::UserRole + 1, // ItemInfo*
        IsOriginalRole,              // bool: the view draws the overlay for the user's own file
        LowResolutionRole,           // bool: too few pixels for the print
    };

    // Header texts come from `module` (strings 300-309); without one the
    // header shows none.
    explicit CItemListModel(const ResourceModule* module = nullptr, QObject* parent = nullptr);
    ~CItemListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable: equal keys keep their order. Persistent indexes (the
    // selection) follow their items.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Inserts at `row` (clamped to the end); returns the row.
    int Insert(int row, std::unique_ptr<ItemInfo> item);
    // Appends the items in one insertion; returns the first one's row.
    int Append(std::vector<std::unique_ptr<ItemInfo>> items);
    // Takes the item out of the list and hands it over.
    std::unique_ptr<ItemInfo> Take(int row);
    // Takes the rows first..last out in one removal, or every row in one
    // reset: views and the selection follow once, not once a row.
    std::vector<std::unique_ptr<ItemInfo>> TakeRange(int first, int last);

    ItemInfo* At(int row) const;
    // -1 when the item is not (or no longer) in the list: loader notices may
    // arrive after their item has gone.
    int IndexOf(const ItemInfo* item) const;
    // Redraws the row after an edit of its record.
    void RowChanged(int row);

    // The entry's text in a column, as the details view shows it.
    static QString Text(const ItemInfo& item, ItemColumn column);
    // Whether `a` sorts before `b` in ascending order of the column.
    static bool Less(const ItemInfo& a, const ItemInfo& b, ItemColumn column);

private:
    // Rows by item, for IndexOf: loader notices and edits ask for rows of
    // thousands of items. Kept up to date by appends, rebuilt after any
    // other change on the next look-up.
    void IndexChanged() { rowsValid_ = false; }

    const ResourceModule* module_;
    std::vector<std::unique_ptr<ItemInfo>> items_;
    mutable std::unordered_map<const ItemInfo*, int> rows_;
    mutable bool rowsValid_ = true;
};

} // namespace orbisend

Q_DECLARE_METATYPE(orbisend::ItemInfo*)

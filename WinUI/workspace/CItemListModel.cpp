#include "CItemListModel.h"

#include "LowResolution.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace orbisend {

namespace {

// Zero, negative, NaN and infinite dates give an empty string. Otherwise 2.75 is floored to 2 and
// shows 1 January 1900.
QString DateText(lumetra::DATE date) {
    if (!(date > 0) || !std::isfinite(date))
        return {};
    // Day 0 of automation dates; the fraction is the time of day, which the
    // list does not show.
    QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(date)));
    return QLocale().toString(day, QLocale::ShortFormat);
}

// Compares by character code, not by the rules of the user's language: "Ä" sorts after "Z".
int CompareText(const std::string& a, const std::string& b, Qt::CaseSensitivity cs) {
    return QString::compare(QString::fromStdString(a), QString::fromStdString(b), cs);
}

} // namespace

CItemListModel::CItemListModel(const ResourceModule* module, QObject* parent)
    : QAbstractTableModel(parent), module_(module) {
}

CItemListModel::~CItemListModel() = default;

int CItemListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children; Qt's table models must answer 0 there.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int CItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kItemColumnCount;
}

QVariant CItemListModel::data(const QModelIndex& index, int role) const {
    ItemInfo* item = index.isValid() ? At(index.row()) : nullptr;
    if (!item)
        return {};
    const bool low = IsLowResolution(*item);
    const bool qualityColumn = static_cast<ItemColumn>(index.column()) == ItemColumn::Quality;
    switch (role) {
    case Qt::DisplayRole:
        if (qualityColumn && low && module_)
            return module_->Text(ids::kStrLowResolution) + QStringLiteral(" (") +
                   Text(*item, ItemColumn::Quality) + QLatin1Char(')');
        return Text(*item, static_cast<ItemColumn>(index.column()));
    case Qt::AccessibleDescriptionRole:
        return low && module_ ? module_->Text(ids::kStrLowResolutionHint) : QVariant();
    case LowResolutionRole:
        return low;
    case Qt::TextAlignmentRole:
        if (static_cast<ItemColumn>(index.column()) == ItemColumn::Quantity)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
        // On the thumbnail's warning sign as on every column of the list.
        return low && module_ ? module_->Text(ids::kStrLowResolutionHint) : QVariant();
    case ItemRole:
        return QVariant::fromValue(item);
    case IsOriginalRole:
        return item->isOriginal;
    default:
        return {};
    }
}

QVariant CItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kItemColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The string ids follow the order of ItemColumn: section 9, Quality, reads kStrColumnName + 9.
    // Moving an enumerator without its string would mislabel the column.
    if (role == Qt::DisplayRole)
        return module_ ? module_->Text(ids::kStrColumnName + section) : QString();
    if (role == Qt::TextAlignmentRole && static_cast<ItemColumn>(section) == ItemColumn::Quantity)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString CItemListModel::Text(const ItemInfo& item, ItemColumn column) {
    switch (column) {
    case ItemColumn::Name:
        return QString::fromStdString(item.file.displayName);
    case ItemColumn::Type:
        return QString::fromStdString(item.file.displayType);
    case ItemColumn::Size:
        // Units step by 1024: 1536 bytes show as "1.50 kB" in an English locale.
        return QLocale().formattedDataSize(static_cast<qint64>(item.file.fileSize), 2,
                                           QLocale::DataSizeTraditionalFormat);
    case ItemColumn::Dimensions:
        return QStringLiteral("%1 x %2")
            .arg(static_cast<qint64>(item.imageRect.Width()))
            .arg(static_cast<qint64>(item.imageRect.Height()));
    case ItemColumn::Camera:
        return QString::fromStdString(item.file.cameraModel);
    case ItemColumn::DateTaken:
        return DateText(item.file.datePictureTaken);
    case ItemColumn::ProductGroup:
        return QString::fromStdString(item.productGroupName);
    case ItemColumn::Product:
        return QString::fromStdString(item.productName);
    case ItemColumn::Quantity:
        return QString::number(item.quantity);
    case ItemColumn::Quality:
        // Stays empty until there is a product and an optimal resolution. Less() uses the same
        // test for a known quality, so change both together.
        return item.product && item.geometry.optimalDpi > 0
                   ? QStringLiteral("%1 %").arg(item.quality)
                   : QString();
    }
    return {};
}

bool CItemListModel::Less(const ItemInfo& a, const ItemInfo& b, ItemColumn column) {
    switch (column) {
    case ItemColumn::Name:
        return CompareText(a.file.displayName, b.file.displayName, Qt::CaseInsensitive) < 0;
    case ItemColumn::Type:
        return CompareText(a.file.displayType, b.file.displayType, Qt::CaseInsensitive) < 0;
    case ItemColumn::Size:
        return a.file.fileSize < b.file.fileSize;
    case ItemColumn::Dimensions:
        // Width decides and height breaks ties: 3000 x 2000, then 3000 x 4000, then 4000 x 1000.
        if (a.imageRect.Width() != b.imageRect.Width())
            return a.imageRect.Width() < b.imageRect.Width();
        return a.imageRect.Height() < b.imageRect.Height();
    case ItemColumn::Camera:
        return CompareText(a.file.cameraModel, b.file.cameraModel, Qt::CaseSensitive) < 0;
    case ItemColumn::DateTaken:
        // Compares the full value, so photos of one day sort by time although their texts are
        // equal.
        return a.file.datePictureTaken < b.file.datePictureTaken;
    case ItemColumn::ProductGroup:
        return CompareText(a.productGroupName, b.productGroupName, Qt::CaseInsensitive) < 0;
    case ItemColumn::Product:
        return CompareText(a.productName, b.productName, Qt::CaseInsensitive) < 0;
    case ItemColumn::Quantity:
        return a.quantity < b.quantity;
    case ItemColumn::Quality: {
        // Items whose quality is not known yet come first.
        const bool knownA = a.product && a.geometry.optimalDpi > 0;
        const bool knownB = b.product && b.geometry.optimalDpi > 0;
        if (knownA != knownB)
            return !knownA;
        return a.quality < b.quality;
    }
    }
    return false;
}

void CItemListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kItemColumnCount || items_.size() < 2)
        return;
    auto key = static_cast<ItemColumn>(column);
    // Must come before the rows move, so that views can save their state as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> oldRows(items_.size());
    std::iota(oldRows.begin(), oldRows.end(), 0);
    // Sorts row numbers, not records. Descending order swaps the arguments instead of reversing
    // the result, which keeps equal items in their existing order.
    std::stable_sort(oldRows.begin(), oldRows.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? Less(*items_[a], *items_[b], key)
                                           : Less(*items_[b], *items_[a], key);
    });
    std::vector<int> newRowOf(items_.size());
    std::vector<std::unique_ptr<ItemInfo>> sorted(items_.size());
    for (std::size_t row = 0; row < oldRows.size(); ++row) {
        // Builds the inverse map. For C, A, B sorted ascending, oldRows is 1, 2, 0 and newRowOf is
        // 2, 0, 1: C goes from row 0 to row 2.
        newRowOf[oldRows[row]] = static_cast<int>(row);
        sorted[row] = std::move(items_[oldRows[row]]);
    }
    items_ = std::move(sorted);
    IndexChanged();

    // These indexes still carry the old rows, which is what newRowOf expects.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newRowOf[index.row()], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CItemListModel::Insert(int row, std::unique_ptr<ItemInfo> item) {
    int count = static_cast<int>(items_.size());
    row = (row < 0 || row > count) ? count : row;
    beginInsertRows({}, row, row);
    // Adding at the end leaves the other rows unchanged, so one new entry will do. An insertion
    // further up shifts the rows below it and makes the map stale.
    if (row == count && rowsValid_)
        rows_[item.get()] = row;
    else
        IndexChanged();
    items_.insert(items_.begin() + row, std::move(item));
    endInsertRows();
    return row;
}

int CItemListModel::Append(std::vector<std::unique_ptr<ItemInfo>> items) {
    const int first = static_cast<int>(items_.size());
    // An empty insertion has no valid row range to announce.
    if (items.empty())
        return first;
    beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
    for (std::unique_ptr<ItemInfo>& item : items) {
        // Must precede the push_back: the size is still the new item's row, and the move empties
        // `item`.
        if (rowsValid_)
            rows_[item.get()] = static_cast<int>(items_.size());
        items_.push_back(std::move(item));
    }
    endInsertRows();
    return first;
}

std::unique_ptr<ItemInfo> CItemListModel::Take(int row) {
    if (row < 0 || row >= static_cast<int>(items_.size()))
        return nullptr;
    beginRemoveRows({}, row, row);
    // The move leaves a null slot, which the erase closes before any view is told.
    std::unique_ptr<ItemInfo> item = std::move(items_[row]);
    items_.erase(items_.begin() + row);
    IndexChanged();
    endRemoveRows();
    return item;
}

std::vector<std::unique_ptr<ItemInfo>> CItemListModel::TakeRange(int first, int last) {
    const int count = static_cast<int>(items_.size());
    first = std::max(first, 0);
    // With five items, -2..9 becomes 0..4 and counts as the whole list. An empty list gives last =
    // -1 and returns below.
    last = std::min(last, count - 1);
    std::vector<std::unique_ptr<ItemInfo>> taken;
    if (first > last)
        return taken;
    const bool all = first == 0 && last == count - 1;
    if (all)
        beginResetModel();
    else
        beginRemoveRows({}, first, last);
    taken.assign(std::make_move_iterator(items_.begin() + first),
                 std::make_move_iterator(items_.begin() + last + 1));
    items_.erase(items_.begin() + first, items_.begin() + last + 1);
    IndexChanged();
    if (all)
        endResetModel();
    else
        endRemoveRows();
    return taken;
}

// Sorting and inserting move the owning pointers, not the records, so the result stays valid until
// the item is taken out.
ItemInfo* CItemListModel::At(int row) const {
    if (row < 0 || row >= static_cast<int>(items_.size()))
        return nullptr;
    return items_[row].get();
}

int CItemListModel::IndexOf(const ItemInfo* item) const {
    if (!item)
        return -1;
    // One pass over the list serves all look-ups until the next change. `item` is only a key here
    // and is never dereferenced.
    if (!rowsValid_) {
        rows_.clear();
        rows_.reserve(items_.size());
        for (std::size_t row = 0; row < items_.size(); ++row)
            rows_[items_[row].get()] = static_cast<int>(row);
        rowsValid_ = true;
    }
    auto it = rows_.find(item);
    return it == rows_.end() ? -1 : it->second;
}

void CItemListModel::RowChanged(int row) {
    if (row < 0 || row >= static_cast<int>(items_.size()))
        return;
    // Names no roles, so views refresh all of them. The row keeps its place even if the edit
    // changed the sorted column.
    emit dataChanged(index(row, 0), index(row, kItemColumnCount - 1));
}

} // namespace orbisend

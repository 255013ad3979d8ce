/*
 * Reduces the selected items to the values they share. Texts and numbers go through one comparison
 * that stops at the first difference; the option flags first drop the items on which the option
 * has no effect, then use the same comparison. The result is a copy of values, so it does not
 * follow later edits of the items and has to be made again.
 */
#include "SelectionSummary.h"

#include "workspace/CItemListModel.h"

#include <functional>

namespace orbisend {

namespace {

// The value all items give, or none when they differ or there are none.
template <typename T>
std::optional<T> Common(const std::vector<ItemInfo*>& items,
                        const std::function<T(const ItemInfo&)>& value) {
    // Still empty after the loop when there are no items; the first item fills it and the later
    // ones must equal it.
    std::optional<T> common;
    for (const ItemInfo* item : items) {
        T v = value(*item);
        if (common && *common != v)
            return std::nullopt;
        common = std::move(v);
    }
    return common;
}

// No common value and a common empty text both come out as an empty string.
QString CommonText(const std::vector<ItemInfo*>& items, ItemColumn column) {
    return Common<QString>(
               items, [column](const ItemInfo& item) { return CItemListModel::Text(item, column); })
        .value_or(QString());
}

// Ticked or clear when the counted items agree, mixed otherwise; `counted`
// tells whether any item was counted.
TriState CommonFlag(const std::vector<ItemInfo*>& items, bool (*counts)(const ItemInfo&),
                    bool (*flag)(const ItemInfo&), bool* counted) {
    std::vector<ItemInfo*> taken;
    for (ItemInfo* item : items)
        if (counts(*item))
            taken.push_back(item);
    *counted = !taken.empty();
    // Common gives nothing both for differing flags and for an empty list, so `taken` has to tell
    // Mixed from Clear below.
    std::optional<bool> common = Common<bool>(taken, flag);
    if (!common)
        return taken.empty() ? TriState::Clear : TriState::Mixed;
    return *common ? TriState::Ticked : TriState::Clear;
}

} // namespace

SelectionSummary SelectionSummary::Of(const std::vector<ItemInfo*>& items) {
    SelectionSummary s;
    s.dimensions = CommonText(items, ItemColumn::Dimensions);
    const QString name = CommonText(items, ItemColumn::Name);
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name stays as
    // it is.
    if (!name.isEmpty())
        s.name = s.dimensions.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, s.dimensions);
    s.fileSize = CommonText(items, ItemColumn::Size);
    s.camera = CommonText(items, ItemColumn::Camera);
    s.dateTaken = CommonText(items, ItemColumn::DateTaken);
    s.quantity = CommonText(items, ItemColumn::Quantity);
    s.quality = Common<std::int32_t>(items, [](const ItemInfo& item) { return item.quality; });
    s.productId = Common<std::int32_t>(items, [](const ItemInfo& item) { return item.productId; });

    // Color correction counts on all items, so this answer is not used.
    bool any = false;
    s.colorCorrection = CommonFlag(
        items, [](const ItemInfo&) { return true; },
        [](const ItemInfo& item) { return item.colorCorrection; }, &any);
    s.whiteBorders = CommonFlag(
        items, [](const ItemInfo& item) { return item.geometry.whiteBordersMatter; },
        [](const ItemInfo& item) { return item.whiteBorders; }, &s.whiteBordersEnabled);
    s.variableWidth = CommonFlag(
        items, [](const ItemInfo& item) { return item.geometry.variableWidthMatters; },
        [](const ItemInfo& item) { return item.useVariableWidth; }, &s.variableWidthEnabled);
    return s;
}

} // namespace orbisend

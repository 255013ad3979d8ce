// What the main frame needs of a window's items: how many there are and
// which are selected, each item's product and quantity for the price
// estimate, the selection commands, adding paths and what the checkout
// receives. CWorkspace implements it; tests use ItemQuantityList.
#pragma once

#include "orbisend/ordering/CheckoutItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbisend {

struct ItemQuantity {
    std::int32_t productId = 0;
    std::uint32_t quantity = 0;
};

class IWorkspaceItems {
public:
    virtual ~IWorkspaceItems() = default;

    virtual std::size_t Count() const = 0;
    virtual std::size_t SelectedCount() const = 0;
    // Every item's product and quantity in list order, each read under its
    // item's lock; safe to call from the GUI thread while loaders run.
    virtual std::vector<ItemQuantity> Quantities() const = 0;

    virtual void SelectAll() = 0;
    virtual void DeselectAll() = 0;
    virtual void InvertSelection() = 0;
    virtual void DuplicateSelected() = 0;
    virtual void RemoveSelected() = 0;
    virtual void RemoveAll() = 0;
    // Removes every item without asking (closing, clearing after an order).
    virtual void RemoveAllWithoutQuestion() = 0;
    // Removes without asking those of `items` that are still there (the
    // items of a confirmed order).
    virtual void RemoveWithoutQuestion(const std::vector<const ItemInfo*>& items) = 0;

    // Adds files and folders as a drop without modifier keys would: the
    // command line, paste and the folder browser use it.
    virtual void AddPaths(const std::vector<std::string>& paths) = 0;
    // What the checkout receives, in list order.
    virtual std::vector<CheckoutItem> CheckoutItems() const = 0;
};

} // namespace orbisend

// A plain list of items that carry only a product, a quantity and a
// selection mark: what tests hand a frame or pane that needs no pictures.
#pragma once

#include "IWorkspaceItems.h"

#include <mutex>

namespace orbisend {

class ItemQuantityList : public IWorkspaceItems {
public:
    void Add(ItemQuantity item, bool selected = false);
    void SetQuantity(std::size_t index, std::uint32_t quantity);
    void Select(std::size_t index, bool selected);

    std::size_t Count() const override;
    std::size_t SelectedCount() const override;
    std::vector<ItemQuantity> Quantities() const override;
    void SelectAll() override;
    void DeselectAll() override;
    void InvertSelection() override;
    void DuplicateSelected() override;
    void RemoveSelected() override;
    void RemoveAll() override;
    void RemoveAllWithoutQuestion() override;
    void RemoveWithoutQuestion(const std::vector<const ItemInfo*>& items) override;
    void AddPaths(const std::vector<std::string>& paths) override;
    std::vector<CheckoutItem> CheckoutItems() const override;

private:
    struct Entry {
        ItemQuantity item;
        bool selected = false;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace orbisend

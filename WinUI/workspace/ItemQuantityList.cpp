#include "ItemQuantityList.h"

#include <algorithm>

namespace orbisend {

void ItemQuantityList::Add(ItemQuantity item, bool selected) {
    std::lock_guard lock(mutex_);
    entries_.push_back({item, selected});
}

void ItemQuantityList::SetQuantity(std::size_t index, std::uint32_t quantity) {
    std::lock_guard lock(mutex_);
    // An index past the end is ignored, with no sign to the caller.
    if (index < entries_.size())
        entries_[index].item.quantity = quantity;
}

void ItemQuantityList::Select(std::size_t index, bool selected) {
    std::lock_guard lock(mutex_);
    if (index < entries_.size())
        entries_[index].selected = selected;
}

std::size_t ItemQuantityList::Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t ItemQuantityList::SelectedCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.selected; }));
}

// Returns a copy, which later changes to the list do not touch.
std::vector<ItemQuantity> ItemQuantityList::Quantities() const {
    std::lock_guard lock(mutex_);
    std::vector<ItemQuantity> all;
    all.reserve(entries_.size());
    for (const auto& e : entries_)
        all.push_back(e.item);
    return all;
}

void ItemQuantityList::SelectAll() {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        e.selected = true;
}

void ItemQuantityList::DeselectAll() {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        e.selected = false;
}

void ItemQuantityList::InvertSelection() {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        e.selected = !e.selected;
}

void ItemQuantityList::DuplicateSelected() {
    std::lock_guard lock(mutex_);
    // Copies are gathered apart, since appending to entries_ inside the loop could invalidate its
    // iterators. They go to the end unselected while the originals stay selected: A and C selected
    // in A, B, C gives A, B, C, A, C.
    std::vector<Entry> copies;
    for (const auto& e : entries_) {
        if (e.selected)
            copies.push_back({e.item, false});
    }
    entries_.insert(entries_.end(), copies.begin(), copies.end());
}

void ItemQuantityList::RemoveSelected() {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [](const Entry& e) { return e.selected; });
}

void ItemQuantityList::RemoveAll() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void ItemQuantityList::RemoveAllWithoutQuestion() {
    // Takes no lock here: RemoveAll locks the mutex itself, and std::mutex must not be locked
    // twice by one thread.
    RemoveAll();
}

// Its entries are never handed to a checkout.
void ItemQuantityList::RemoveWithoutQuestion(const std::vector<const ItemInfo*>&) {
}

// A plain list holds no files.
void ItemQuantityList::AddPaths(const std::vector<std::string>&) {
}

std::vector<CheckoutItem> ItemQuantityList::CheckoutItems() const {
    return {};
}

} // namespace orbisend

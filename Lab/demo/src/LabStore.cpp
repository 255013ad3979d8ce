/*
 * Gives read access to what the lab has stored, by asking the store behind core_ anew on each
 * call. Orders also pass through core_.view, so they come back priced.
 */
#include "lumetra/lab/LabStore.h"

#include "LabCore.h"

#include <charconv>

namespace lumetra::lab {

std::vector<StoredCustomer> LabStore::customers() const {
    return core_.lab().store.customers();
}

std::optional<StoredCustomer> LabStore::customer(std::string_view userName) const {
    std::optional<demo::CustomerRecord> record = core_.lab().store.customer(std::string(userName));
    if (!record) {
        return std::nullopt;
    }
    // Only the public data leaves; the rest of the internal record stays inside.
    return record->data;
}

std::vector<StoredOrder> LabStore::orders() const {
    std::vector<StoredOrder> all;
    for (const demo::OrderRow& row : core_.lab().store.orders()) {
        all.push_back(core_.view(row));
    }
    return all;
}

std::optional<StoredOrder> LabStore::order(std::string_view id) const {
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    // The whole text must be a number: "12" is looked up, while an empty text, "12a", " 12" or a
    // value beyond 64 bits gives nullopt.
    if (error != std::errc() || end != id.data() + id.size()) {
        return std::nullopt;
    }
    std::optional<demo::OrderRow> row = core_.lab().store.order(number);
    if (!row) {
        return std::nullopt;
    }
    return core_.view(*row);
}

std::size_t LabStore::openSessions() const {
    return core_.lab().store.openSessions(demo::NowMs());
}

std::string LabStore::databaseFile() const {
    return core_.lab().store.databaseFile();
}

} // namespace lumetra::lab

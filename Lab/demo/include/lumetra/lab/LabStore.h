// Read access to what the demo lab holds: customers, orders with their items and uploaded
// files. Safe to use from any thread while the lab serves.
#pragma once

#include "lumetra/lab/StoredCustomer.h"
#include "lumetra/lab/StoredOrder.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab {

namespace demo {
class LabCore;
}

class LabStore {
public:
    explicit LabStore(const demo::LabCore& core) : core_(core) {}

    std::vector<StoredCustomer> customers() const;
    std::optional<StoredCustomer> customer(std::string_view userName) const;
    // Newest first.
    std::vector<StoredOrder> orders() const;
    std::optional<StoredOrder> order(std::string_view id) const;
    // Sessions that are neither logged out nor expired.
    std::size_t openSessions() const;
    // The database file, for tests that look at what is stored on disk.
    std::string databaseFile() const;

private:
    const demo::LabCore& core_;
};

} // namespace lumetra::lab

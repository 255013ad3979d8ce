// Rows of the lab's database as the scripts use them.
#pragma once

#include "lumetra/lab/StoredCustomer.h"
#include "lumetra/lab/StoredOrder.h"

#include <cstdint>
#include <string>

namespace lumetra::lab::demo {

struct SessionRecord {
    std::string digest; // of the session identifier; the identifier itself is not stored
    std::string account;
    int serviceId = 0;
    std::string language;
    int oemId = 0;
    std::int64_t softwareId = 0;
    std::string clientVersion;
    std::int64_t createdMs = 0;
    std::int64_t expiresMs = 0; // milliseconds since the epoch
    bool closed = false;
};

struct CustomerRecord {
    std::int64_t id = 0;
    std::string passwordHash;
    StoredCustomer data;
};

struct OrderRow {
    std::int64_t id = 0;
    std::string sessionDigest;
    std::int64_t customerId = 0;
    std::string cardHolder;
    StoredOrder order; // prices not filled in
};

// The order item an uploaded image belongs to.
struct ImageTarget {
    std::int64_t orderId = 0;
    int position = 0;
    std::string orderState;
};

} // namespace lumetra::lab::demo

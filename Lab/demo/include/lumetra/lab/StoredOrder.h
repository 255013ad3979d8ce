// An order placed with the demo lab, with its items and what it cost.
#pragma once

#include "lumetra/lab/StoredItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::lab {

struct StoredOrder {
    std::string id;
    // "open" from StartOrder on, then "confirmed" or "cancelled".
    std::string state;
    int serviceId = 0;
    std::string customerUserName;
    int deliveryId = 0; // 0: none chosen, the service's default applies
    int paymentId = 0;  // 0: none chosen yet
    std::string promoCode;
    // The card checked by VerifyCC: its last four digits only, and its expiry as sent (YYMM).
    std::string cardLast4;
    std::string cardExpiry;
    bool cardVerified = false;
    std::vector<StoredItem> items;
    // Prices in hundredths of the service's currency, as the lab computes them now.
    std::string currency;
    std::int64_t total = 0;
    std::int64_t deliveryPrice = 0;
    std::int64_t promoDiscount = 0;
    // What ConfirmOrder reported: original bytes, uploaded bytes, upload time in milliseconds.
    std::uint64_t originalBytes = 0;
    std::uint64_t uploadedBytes = 0;
    std::uint64_t uploadMilliseconds = 0;
};

} // namespace lumetra::lab

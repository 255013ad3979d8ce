// What the history window is given as the list is read: orders to add, what the history said
// on opening, and whether the list is all there.
#pragma once

#include "orbisend/ordering/OrderRecord.h"

#include <string>
#include <vector>

namespace orbisend {

struct HistoryPage {
    std::vector<OrderRecord> orders; // newest first, after those given before
    std::string notice;              // a damaged file set aside, a history not kept
    std::string failure;             // why the rest of the list could not be read
    bool last = false;
};

} // namespace orbisend

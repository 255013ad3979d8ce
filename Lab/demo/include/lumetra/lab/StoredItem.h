// One print of an order, as AddOrderItems delivered it.
#pragma once

#include "lumetra/lab/StoredUpload.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumetra::lab {

struct StoredItem {
    int position = 0; // from 1, in the order the items arrived
    int productId = 0;
    int quantity = 0;
    std::string clientImageId; // the client's name for the image ("img" part)
    std::string displayName;
    int optimization = 0;
    std::int64_t imageWidth = 0;
    std::int64_t imageHeight = 0;
    std::int64_t imageBytes = 0; // as sent: the low 32 bits of the size, signed
    std::int64_t qualityIndex = 0;
    int variableWidth = 0;
    int whiteBorders = 0;
    std::optional<StoredUpload> upload; // the image file, once it arrived
};

} // namespace lumetra::lab

// Whether an item's image has too few pixels for its print: known only once
// the item has a product whose geometry could be computed.
#pragma once

#include "ItemInfo.h"
#include "orbisend/ordering/QualityIndicator.h"

namespace orbisend {

inline bool IsLowResolution(const ItemInfo& item) {
    return item.product && item.geometry.optimalDpi > 0 &&
           QualityIndicator::IsLowResolution(item.quality);
}

} // namespace orbisend

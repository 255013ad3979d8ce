// Keeps an item's product, print geometry and quality indicator in step:
// the add, the product pane and the work area change an item through here.
#pragma once

#include "ItemInfo.h"

#include <lumetra/Status.h>

namespace orbisend {

struct AppSettings;

class ItemGeometry {
public:
    // Looks `productId` up with Find in `products` and stores it with its
    // group's and its own name; useVariableWidth follows the default (or
    // a restored item's saved choice) on a variable-width product, else it
    // is cleared. No product found leaves
    // the item without one. Recomputes the geometry.
    static void SetProduct(ItemInfo* item, lumetra::net::ILumetraProductsCollection* products,
                           std::int32_t productId, const AppSettings& defaults);

    // Recomputes the print geometry and quality from the image size, the
    // product and the options; false (and a cleared geometry) without a
    // product or with sizes the geometry refuses.
    static bool Update(ItemInfo* item);
    // The same after an edit that may leave the print as it was (quantity,
    // colour correction): as long as canvas and placement stay, the crop
    // window keeps where the crop bars moved it.
    static bool UpdateKeepingCrop(ItemInfo* item);
    // Prints the item's saved crop once its product's geometry is known,
    // when it still fits (the same print size, inside the picture); a
    // saved crop that no longer fits is dropped.
    static void ApplySavedCrop(ItemInfo* item);
    // Turns the item's picture by quarter turns clockwise (negative:
    // anticlockwise): the print is laid out afresh and centred.
    static void Turn(ItemInfo* item, int quarterTurns);
};

} // namespace orbisend

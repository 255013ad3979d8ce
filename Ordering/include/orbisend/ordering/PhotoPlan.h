// The photos of an order and how each prints: its product, quantity, options, print geometry
// and quality.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"
#include "orbisend/ordering/PrintGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace orbisend {

struct PhotoChoice {
    std::string path;
    std::optional<lumetra::LONG> productId;
    lumetra::LONG quantity = 1;
    bool whiteBorders = false;
    bool colorCorrection = false;
    bool variableWidth = false;
    long rotation = 0; // clockwise: 0, 90, 180 or 270
    // Where the printed part of a photo cut by its paper lies, from 0 (its left or top edge)
    // to 1 (its right or bottom edge); the middle by default.
    double cropX = 0.5;
    double cropY = 0.5;
};

struct PhotoPlan {
    PhotoChoice photo;
    lumetra::ComPtr<lumetra::net::ILumetraProduct> product;
    lumetra::LONG productId = 0;
    std::string productName;
    lumetra::ULONG width = 0, height = 0; // image pixels
    PrintGeometry geometry;
    int quality = 0; // 0..100
};

// Checks each photo (readable, an image), finds its product (the photo's,
// else the default product of the first product group) and computes its
// print. Throws OrderFailure naming the photo on the first that fails.
std::vector<PhotoPlan> PlanPhotos(const std::vector<PhotoChoice>& choices,
                                  lumetra::net::ILumetraConnection* connection);

// The product's values in the geometry's terms.
ProductGeometry ProductGeometryOf(lumetra::net::ILumetraProduct* product);

} // namespace orbisend

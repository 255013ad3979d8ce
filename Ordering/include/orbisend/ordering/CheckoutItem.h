// What the checkout receives of one workspace item, in list order: enough to
// build the order item and its print file without touching the workspace.
#pragma once

#include "orbisend/ordering/GeometryTypes.h"

#include <cstdint>
#include <lumetra/ComPtr.h>
#include <lumetra/image/LumetraImage.h>
#include <lumetra/net/LumetraNet.h>
#include <string>

namespace orbisend {

struct ItemInfo;

struct CheckoutItem {
    // The workspace item it was made from, to find it again after the
    // checkout; never read through.
    const ItemInfo* source = nullptr;
    lumetra::ComPtr<lumetra::image::ILumetraImage> image;
    lumetra::ComPtr<lumetra::net::ILumetraProduct> product;
    std::string pathName;         // the file printed: the working copy when there is one
    std::string originalPathName; // the user's file behind a working copy; empty without
    std::string displayName;      // the user's file name
    std::uint32_t quantity = 1;
    bool colorCorrection = true;
    bool whiteBorders = false;
    bool useVariableWidth = false;
    std::int32_t quality = 0; // 0..100
    // How far the user turned the photo clockwise: 0, 90, 180 or 270. The
    // size, canvas and clip are of the turned photo.
    std::int32_t rotation = 0;
    IntSize imageSize; // upright pixels
    IntRect canvas;
    IntRect clipRect;
};

} // namespace orbisend

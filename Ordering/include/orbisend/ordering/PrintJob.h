// What a print file is made from, read off an order item beforehand: the
// file can then be made on any thread while the item itself is left alone.
#pragma once

#include "lumetra/net/LumetraOrder.h"

#include <string>

namespace orbisend {

struct PrintJob {
    std::string source; // the photo
    lumetra::net::RECT canvas{};
    lumetra::net::RECT clip{};
    lumetra::LONG rotation = 0;
    lumetra::LONG dpi = 0;
    // A print with white borders keeps the photo's shape; a filled one is
    // stretched over the canvas by less than a pixel.
    lumetra::LONG keepAspect = 0;
};

} // namespace orbisend

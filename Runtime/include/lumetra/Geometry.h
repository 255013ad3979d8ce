// The small geometry and colour types the components share.
#pragma once

#include "Status.h"

#include <cstdint>

namespace lumetra {

// Left, top, right, bottom.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;

    friend constexpr bool operator==(const SIZE&, const SIZE&) = default;
};

// Colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

} // namespace lumetra

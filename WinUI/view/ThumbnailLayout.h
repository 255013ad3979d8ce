// Where the work area's thumbnail cells go: the size of a cell and of the
// image box inside it, where the captions sit, and how far apart the cells
// are, from the window's size, the fonts' line heights, the zoom and the
// canvas aspect. Plain integers in and out, so tests call it directly.
#pragma once

#include "orbisend/ordering/GeometryTypes.h"

#include <cstdint>

namespace orbisend {

struct ThumbnailLayoutInput {
    std::int32_t clientWidth = 0; // the list's viewport
    std::int32_t clientHeight = 0;
    std::int32_t scrollBarWidth = 0; // of a vertical scroll bar
    bool scrollBarShown = false;
    std::int32_t frameWidth = 0;        // of the list's border
    std::int32_t listLineHeight = 0;    // of the list font ("Ly19")
    std::int32_t captionLineHeight = 0; // of the caption font ("ILyj")
    std::int32_t captionLines = 0;      // quantity, product name, paper size shown
    bool indicators = false;            // crop-position bars and quality marks
    std::int32_t zoom = 0;              // 0..100
    double canvasAspect = 4.0 / 3.0;    // width / height of the image box
    IntSize screen;                     // the virtual screen; cells never exceed it
};

struct ThumbnailLayout {
    IntSize available; // room the cells are laid out in
    IntSize cell;
    IntRect imageBox; // inside the cell
    IntRect captions; // inside the cell, one line per caption
    std::int32_t captionHeight = 0;
    std::int32_t columns = 0;
    IntSize spacing; // distance from one cell's origin to the next one's

    friend bool operator==(const ThumbnailLayout&, const ThumbnailLayout&) = default;
};

// The zoom as the layout uses it: 0..100 in steps of 10.
std::int32_t ClampZoom(std::int32_t zoom);

// False (and `result` untouched) when there is no room, or when the cell
// would pass the virtual screen.
bool ComputeThumbnailLayout(const ThumbnailLayoutInput& input, ThumbnailLayout* result);

} // namespace orbisend

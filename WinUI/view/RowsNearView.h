// Which items of the thumbnail grid are on screen or close to it: those keep
// their thumbnails, while the ones scrolled further away give theirs back, so
// that scrolling through thousands of photos costs the memory of a few
// screens, not of every photo passed.
#pragma once

#include <QSize>

namespace orbisend {

struct RowRange {
    int first = 0;
    int last = -1; // empty when below `first`

    bool Contains(int row) const { return row >= first && row <= last; }
    bool operator==(const RowRange&) const = default;
};

// The rows of `count` cells of `cell` size, laid left to right in lines
// across `width` pixels, that lie in the `height` pixels shown from `top`
// or within `marginScreens` such heights above or below them.
RowRange RowsNearView(QSize cell, int width, int top, int height, int count, int marginScreens);

} // namespace orbisend

#include "view/RowsNearView.h"

#include <algorithm>
#include <cstdint>

namespace orbisend {

RowRange RowsNearView(QSize cell, int width, int top, int height, int count, int marginScreens) {
    if (count <= 0 || cell.isEmpty())
        return {};
    const int perLine = std::max(1, width / cell.width());
    const std::int64_t margin = std::int64_t{std::max(height, 0)} * std::max(marginScreens, 0);
    const std::int64_t from = std::max<std::int64_t>(0, top - margin);
    const std::int64_t to = std::int64_t{top} + std::max(height, 1) - 1 + margin;
    const std::int64_t firstLine = from / cell.height();
    const std::int64_t lastLine = to / cell.height();
    const std::int64_t first = firstLine * perLine;
    const std::int64_t last = std::min<std::int64_t>(count - 1, (lastLine + 1) * perLine - 1);
    if (first > last)
        return {};
    return {static_cast<int>(first), static_cast<int>(last)};
}

} // namespace orbisend

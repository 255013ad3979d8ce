// Colours of the work area, mixed from the system's: `percent` of the way
// from `from` to `to` in each channel.
#pragma once

#include <QColor>

namespace orbisend {

inline QColor Mix(const QColor& from, const QColor& to, int percent) {
    auto channel = [percent](int a, int b) { return a + (b - a) * percent / 100; };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace orbisend

/*
 * Splits a resource string at its separators and reads the fields by position, so a missing or
 * empty field falls back without shifting the others.
 */
#include "app/SplashLayout.h"

#include <algorithm>
#include <lumetra/Text.h>
#include <vector>

namespace orbisend {

namespace {

// Empty fields are kept: "Sans,,1" gives three, and an empty text gives one empty field.
std::vector<std::string> Fields(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        auto end = text.find_first_of(",;", start);
        fields.push_back(lumetra::Trimmed(text.substr(start, end - start)));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

int Number(const std::vector<std::string>& fields, std::size_t i, int fallback) {
    return i < fields.size() && !fields[i].empty() ? static_cast<int>(lumetra::ParseLong(fields[i]))
                                                   : fallback;
}

} // namespace

std::optional<SplashTextRect> SplashLayout::ParseRect(std::string_view text) {
    auto f = Fields(text);
    if (f.size() < 4)
        return std::nullopt;
    SplashTextRect r{Number(f, 0, 0), Number(f, 1, 0), Number(f, 2, 0), Number(f, 3, 0)};
    // Left and top may be 0 or negative; only an empty or negative size rejects the rectangle.
    if (r.width <= 0 || r.height <= 0)
        return std::nullopt;
    return r;
}

SplashFont SplashLayout::ParseFont(std::string_view text) {
    auto f = Fields(text);
    SplashFont font;
    if (!f.empty())
        font.face = std::string(lumetra::Utf16Prefix(f[0], SplashFont::kMaxFaceLength));
    // Out-of-range numbers are pulled to the nearest limit instead of refused: 0 points become 1,
    // 500 become 200, and a colour value of 300 becomes 255.
    font.points = std::clamp(Number(f, 1, font.points), 1, 200);
    font.bold = Number(f, 2, 0) != 0;
    font.italic = Number(f, 3, 0) != 0;
    font.red = std::clamp(Number(f, 4, 0), 0, 255);
    font.green = std::clamp(Number(f, 5, 0), 0, 255);
    font.blue = std::clamp(Number(f, 6, 0), 0, 255);
    return font;
}

} // namespace orbisend

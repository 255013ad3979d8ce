// Where and how the splash window writes its text: the rectangle of string
// 950 ("left,top,width,height") and the font of string 951 ("face,points,
// bold,italic,red,green,blue"), "," or ";" between the fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbisend {

struct SplashTextRect {
    int left = 0, top = 0, width = 0, height = 0;
};

struct SplashFont {
    static constexpr std::size_t kMaxFaceLength = 31;
    std::string face;
    int points = 9;
    bool bold = false;
    bool italic = false;
    int red = 0, green = 0, blue = 0;
};

class SplashLayout {
public:
    // Nothing unless all four numbers are there and the size is positive.
    static std::optional<SplashTextRect> ParseRect(std::string_view text);
    // Missing fields keep their defaults.
    static SplashFont ParseFont(std::string_view text);
};

} // namespace orbisend

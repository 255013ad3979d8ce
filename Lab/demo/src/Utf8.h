// UTF-8 checks for texts that come from clients.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class Utf8 {
public:
    // The code point starting at `text[*pos]`, advancing *pos past it; nothing (and *pos one
    // byte further) for a malformed, overlong or surrogate sequence.
    static std::optional<char32_t> Next(std::string_view text, std::size_t* pos);
    static bool IsValid(std::string_view text);
    // Length in UTF-16 code units, the unit every length limit of the protocol counts in.
    // Malformed bytes count one each.
    static std::size_t Utf16Length(std::string_view text);
    // Valid UTF-8 without control characters: what a single-line field may hold.
    static bool IsPlainLine(std::string_view text);
    static void Append(char32_t codePoint, std::string* out);
};

} // namespace lumetra::lab::demo

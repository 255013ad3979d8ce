/*
 * Decodes and encodes UTF-8 one code point at a time. Next does the checking, and IsValid,
 * Utf16Length and IsPlainLine walk a text by calling it. Since Next moves on at least one byte
 * even when it fails, these loops end on any input. Append goes the other way without checks, so
 * it expects a valid code point.
 */
#include "Utf8.h"

namespace lumetra::lab::demo {

// *pos must be below text.size(), as the lead byte is read at once.
std::optional<char32_t> Utf8::Next(std::string_view text, std::size_t* pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(*pos);
    std::size_t start = *pos;
    ++*pos;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // start + extra is the index of the last byte the sequence needs.
    if (start + extra >= text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        unsigned char next = byte(start + i);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms fall below the minimum for their length: C0 80 decodes to 0, under 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    *pos = start + extra + 1;
    return value;
}

bool Utf8::IsValid(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!Next(text, &pos)) {
            return false;
        }
    }
    return true;
}

std::size_t Utf8::Utf16Length(std::string_view text) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::optional<char32_t> c = Next(text, &pos);
        // Code points from 0x10000 up take a surrogate pair, so U+1F600 counts two; a cut-off E2
        // 82 also counts two, one per byte.
        units += c && *c >= 0x10000 ? 2 : 1;
    }
    return units;
}

bool Utf8::IsPlainLine(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::optional<char32_t> c = Next(text, &pos);
        // The last range holds the C1 controls, which arrive as two bytes, such as C2 85.
        if (!c || *c < 0x20 || *c == 0x7F || (*c >= 0x80 && *c < 0xA0)) {
            return false;
        }
    }
    return true;
}

void Utf8::Append(char32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace lumetra::lab::demo

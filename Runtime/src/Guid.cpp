/*
 * Converts GUIDs to and from the 38-character braced text form and makes random ones. Parsing
 * gathers sixteen bytes in text order and then packs them into the fields, so the result does not
 * depend on the machine's byte order. Formatting prints the same fields back in upper case.
 */
#include "lumetra/Guid.h"

#include "lumetra/Text.h"

#include <cstdio>
#include <cstring>
#include <sys/random.h>

namespace lumetra {

namespace {
void FillRandom(void* buffer, std::size_t size) {
    auto* p = static_cast<unsigned char*>(buffer);
    // getrandom may deliver fewer bytes than asked for, so the loop moves on by what it got.
    while (size > 0) {
        ssize_t n = getrandom(p, size, 0);
        if (n < 0)
            continue; // EINTR; the call never fails otherwise once the pool is ready
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}
} // namespace

std::optional<GUID> GuidFromString(std::string_view text) {
    // One-based positions within the body, so the dashes sit at indexes 8, 13, 18 and 23, leaving
    // 32 digits for 16 bytes.
    static constexpr int kDashes[] = {9, 14, 19, 24};
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    std::string_view body = text.substr(1, 36);
    std::uint8_t bytes[16];
    int nibble = 0;
    for (int i = 0; i < 36; ++i) {
        bool dash = false;
        for (int d : kDashes)
            dash |= (i + 1 == d);
        if (dash) {
            if (body[i] != '-')
                return std::nullopt;
            continue;
        }
        int v = HexDigitValue(body[i]);
        if (v < 0)
            return std::nullopt;
        // The high digit assigns and the low one is or-ed in: "3B" gives 0x30, then 0x3B.
        if (nibble % 2 == 0)
            bytes[nibble / 2] = static_cast<std::uint8_t>(v << 4);
        else
            bytes[nibble / 2] |= static_cast<std::uint8_t>(v);
        ++nibble;
    }
    GUID g;
    g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
              (std::uint32_t{bytes[2]} << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4.data(), bytes + 8, 8);
    return g;
}

std::string GuidToString(const GUID& g) {
    // 38 characters plus the terminator.
    char buffer[39];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buffer;
}

GUID NewGuid() {
    GUID g;
    FillRandom(&g.Data1, sizeof g.Data1);
    FillRandom(&g.Data2, sizeof g.Data2);
    FillRandom(&g.Data3, sizeof g.Data3);
    FillRandom(g.Data4.data(), g.Data4.size());
    // For example 0xABCD becomes 0x4BCD.
    g.Data3 = static_cast<std::uint16_t>((g.Data3 & 0x0FFF) | 0x4000);  // version 4
    g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return g;
}

} // namespace lumetra

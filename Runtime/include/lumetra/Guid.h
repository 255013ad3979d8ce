// 128-bit class and interface identifiers in the registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

// Parses the registry form, braces required, hex digits of either case.
std::optional<GUID> GuidFromString(std::string_view text);

// The registry form: 38 characters, braces, upper-case hex digits.
std::string GuidToString(const GUID& guid);

// A random (version 4) identifier from the system's random source.
GUID NewGuid();

// Compile-time literal: MakeGuid("3B05C11F-4E9D-443D-8543-C8338B476952").
consteval GUID MakeGuid(const char (&s)[37]) {
    auto hex = [](char c) -> std::uint32_t {
        if (c >= '0' && c <= '9')
            return static_cast<std::uint32_t>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<std::uint32_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<std::uint32_t>(c - 'A' + 10);
        throw "not a hex digit";
    };
    auto field = [&](int from, int digits) {
        std::uint32_t v = 0;
        for (int i = 0; i < digits; ++i)
            v = v * 16 + hex(s[from + i]);
        return v;
    };
    GUID g;
    g.Data1 = field(0, 8);
    g.Data2 = static_cast<std::uint16_t>(field(9, 4));
    g.Data3 = static_cast<std::uint16_t>(field(14, 4));
    g.Data4[0] = static_cast<std::uint8_t>(field(19, 2));
    g.Data4[1] = static_cast<std::uint8_t>(field(21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<std::uint8_t>(field(24 + 2 * i, 2));
    return g;
}

} // namespace lumetra

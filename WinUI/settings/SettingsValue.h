// One stored value of the settings store: the four kinds of the per-user
// store (number, binary block, text, expandable text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbisend {

enum class SettingsValueType {
    Number,     // 32-bit unsigned number
    Binary,     // byte block
    Text,       // text without terminator
    ExpandText, // text that may name environment variables; read like Text
};

struct SettingsValue {
    SettingsValueType type = SettingsValueType::Number;
    std::uint32_t number = 0;
    std::vector<std::uint8_t> bytes;
    std::string text;

    static SettingsValue FromNumber(std::uint32_t n) {
        SettingsValue v;
        v.type = SettingsValueType::Number;
        v.number = n;
        return v;
    }
    static SettingsValue FromBytes(std::vector<std::uint8_t> b) {
        SettingsValue v;
        v.type = SettingsValueType::Binary;
        v.bytes = std::move(b);
        return v;
    }
    static SettingsValue FromText(std::string t) {
        SettingsValue v;
        v.type = SettingsValueType::Text;
        v.text = std::move(t);
        return v;
    }

    friend bool operator==(const SettingsValue&, const SettingsValue&) = default;
};

} // namespace orbisend

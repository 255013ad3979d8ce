/*
 * Converts a key's values to lines of text and back. Parse splits the content into lines, takes
 * the name up to the first equals sign, and lets ParseValue pick a decoder from the kind before
 * the colon. Serialize writes the same kinds, escaping texts so that each value stays on one line.
 * The helpers return nothing on malformed input, which Parse treats as a line to skip. A change to
 * one direction needs its counterpart in the other.
 */
#include "settings/SettingsFile.h"

#include <charconv>
#include <lumetra/Text.h>
#include <optional>

namespace orbisend {

namespace {

// The leading # makes Parse skip this line, so it never comes back as a value.
constexpr std::string_view kHeader = "# Orbisend settings, written by the program\n";

std::string EscapeText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be negative and
        // pass the test for control characters.
        auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            // High digit first: the escape character 0x1B becomes \x1b.
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A lone backslash at the end has nothing to escape, so the whole text is rejected.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Here i stands on the x, so the digits are at i + 1 and i + 2 and both must exist.
            if (i + 2 >= text.size())
                return std::nullopt;
            int hi = lumetra::HexDigitValue(text[i + 1]);
            int lo = lumetra::HexDigitValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // For \x1b this gives 1 * 16 + 11 = 27. The loop's own increment then steps past the
            // second digit.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Empty data is valid and gives an empty block; an odd number of digits or a character that is not
// hex rejects it all.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view data) {
    if (data.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(data.size() / 2);
    for (std::size_t i = 0; i < data.size(); i += 2) {
        int hi = lumetra::HexDigitValue(data[i]);
        int lo = lumetra::HexDigitValue(data[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

std::optional<SettingsValue> ParseValue(std::string_view kindAndData) {
    // Only the first colon separates, so a text may itself contain colons.
    auto colon = kindAndData.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view kind = kindAndData.substr(0, colon);
    std::string_view data = kindAndData.substr(colon + 1);
    SettingsValue value;
    if (kind == "dword") {
        std::uint32_t n = 0;
        auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), n);
        // The number must use up all the data and fit 32 bits: "12x", "-1" and "4294967296" are
        // all rejected.
        if (ec != std::errc() || end != data.data() + data.size() || data.empty()) {
            return std::nullopt;
        }
        return SettingsValue::FromNumber(n);
    }
    if (kind == "hex") {
        auto bytes = ParseHex(data);
        if (!bytes)
            return std::nullopt;
        return SettingsValue::FromBytes(std::move(*bytes));
    }
    if (kind == "sz" || kind == "expand_sz") {
        auto text = UnescapeText(data);
        if (!text)
            return std::nullopt;
        value = SettingsValue::FromText(std::move(*text));
        // Both text kinds share one decoder; only the type differs, and it must be kept so that
        // Serialize writes the same kind again.
        if (kind == "expand_sz")
            value.type = SettingsValueType::ExpandText;
        return value;
    }
    return std::nullopt;
}

} // namespace

// A leading # would turn the line into a comment, and an equals sign would end the name early.
bool SettingsFile::IsValidName(std::string_view name) {
    if (name.empty() || name.front() == '#')
        return false;
    for (char c : name) {
        if (c == '=' || c == '\n' || c == '\r' || c == '\0')
            return false;
    }
    return true;
}

SettingsValues SettingsFile::Parse(std::string_view content) {
    SettingsValues values;
    std::size_t pos = 0;
    while (pos < content.size()) {
        auto eol = content.find('\n', pos);
        // The last line may lack its newline. pos then moves one past the end, which ends the
        // loop.
        if (eol == std::string_view::npos)
            eol = content.size();
        std::string_view line = content.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.empty() || line.front() == '#')
            continue;
        // The split at the first equals sign comes before the search for a colon, so
        // "12:34:0=dword:6" yields the name "12:34:0" and the number 6.
        auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view name = line.substr(0, eq);
        if (!IsValidName(name))
            continue;
        if (auto value = ParseValue(line.substr(eq + 1))) {
            // When a name occurs twice, the later line that parses wins; a damaged later line
            // leaves the earlier value in place.
            values.insert_or_assign(std::string(name), std::move(*value));
        }
    }
    return values;
}

std::string SettingsFile::Serialize(const SettingsValues& values) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(kHeader);
    // The map is sorted by name, so equal values always give the same text.
    for (const auto& [name, value] : values) {
        // Names are written unescaped, so they must already satisfy IsValidName for the line to be
        // read back.
        out += name;
        out += '=';
        switch (value.type) {
        case SettingsValueType::Number:
            out += "dword:" + std::to_string(value.number);
            break;
        case SettingsValueType::Binary:
            out += "hex:";
            for (auto b : value.bytes) {
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            break;
        case SettingsValueType::Text:
            out += "sz:" + EscapeText(value.text);
            break;
        case SettingsValueType::ExpandText:
            out += "expand_sz:" + EscapeText(value.text);
            break;
        }
        out += '\n';
    }
    return out;
}

} // namespace orbisend

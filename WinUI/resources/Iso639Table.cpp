/*
 * Turns the raw bytes of a language-name table into code and name pairs and looks names up in
 * them. Parse decodes the bytes to UTF-16 units, checks the mark in front, then reads a code and a
 * name in turn until something is missing. NameOf upper-cases its argument just as Parse does the
 * stored codes, so lookups ignore ASCII case.
 */
#include "resources/Iso639Table.h"

#include <lumetra/Text.h>

namespace orbisend {

namespace {

bool IsSeparator(char16_t c) {
    return c == 0 || c == u',' || c == u';' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsGap(char16_t c) {
    return c != 0 && IsSeparator(c);
}

bool EndsName(char16_t c) {
    return c == 0 || c == u'\r' || c == u'\n';
}

} // namespace

Iso639Table Iso639Table::Parse(std::string_view bytes, Status* status) {
    Iso639Table table;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd last byte is dropped, as no full unit can be made of it.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    if (units.empty() || units[0] != 0xFEFF) {
        if (status)
            *status = Status::WrongFormat;
        return table;
    }
    if (status)
        *status = Status::Ok;

    std::size_t p = 1;
    auto skipGap = [&] {
        while (p < units.size() && IsGap(units[p]))
            ++p;
    };
    skipGap();
    while (p < units.size()) {
        std::u16string code;
        while (p < units.size() && code.size() < 2 && !IsSeparator(units[p]))
            code += units[p++];
        if (code.empty())
            break;
        skipGap();

        std::u16string name;
        // Commas and blanks belong to the name; a line break or a null ends it. Units past the
        // limit are still consumed, or the rest would be read as the next code.
        while (p < units.size() && !EndsName(units[p])) {
            if (name.size() < kMaxNameUnits)
                name += units[p];
            ++p;
        }
        if (name.empty())
            break;
        skipGap();

        std::string upper = lumetra::ToUpperAscii(lumetra::Utf16ToUtf8(code));
        bool known = false;
        for (const auto& record : table.records_)
            known = known || record.first == upper;
        // The first record of a repeated code wins.
        if (!known)
            table.records_.emplace_back(std::move(upper), lumetra::Utf16ToUtf8(name));
    }
    return table;
}

std::string Iso639Table::NameOf(std::string_view code) const {
    std::string upper = lumetra::ToUpperAscii(code);
    for (const auto& [c, name] : records_) {
        if (c == upper)
            return name;
    }
    return std::string(code);
}

} // namespace orbisend

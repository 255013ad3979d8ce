// The language-name table of a resource module ("ISO639", id 120): UTF-16LE
// text with a byte-order mark, records of a one- or two-letter code and a
// name, separated by gaps of ",", ";", blanks and line breaks.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbisend {

class Iso639Table {
public:
    static constexpr std::size_t kMaxNameUnits = 63;
    static constexpr const char* kWrongFormatMessage =
        "Wrong ISO639 table format, must be little-endian UTF-16 Unicode!";

    enum class Status { Ok, WrongFormat };

    // Parses raw resource bytes. Without the byte-order mark the table stays
    // empty and the status is WrongFormat. Parsing stops at the end, at an
    // empty code or an empty name, keeping what was read.
    static Iso639Table Parse(std::string_view bytes, Status* status = nullptr);

    // The name for a code (upper-cased first), or the code as given.
    std::string NameOf(std::string_view code) const;

    // Codes upper-cased, names in UTF-8, in table order.
    const std::vector<std::pair<std::string, std::string>>& Records() const { return records_; }

private:
    std::vector<std::pair<std::string, std::string>> records_;
};

} // namespace orbisend

// A string table kept as readable text: one "id<tab>text" a line, '#'
// starting a comment line. In the text "\n", "\r", "\t" and "\\" stand for
// their characters, so that every entry stays on one line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orbisend {

class StringTable {
public:
    // Lines that do not parse are reported through `badLine` (1-based) and
    // skipped; a repeated id keeps its first text.
    static StringTable Parse(std::string_view content, int* badLine = nullptr);

    std::optional<std::string> Find(int id) const;
    const std::map<int, std::string>& Entries() const { return entries_; }

private:
    std::map<int, std::string> entries_;
};

} // namespace orbisend

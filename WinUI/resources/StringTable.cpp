/*
 * Turns the text form of a string table into a map from id to text. Parse walks the content line
 * by line, reads the number, and lets Unescape decode what follows the tab; a line failing either
 * step is left out while the rest still load. Find then copies a text out of the map, or gives
 * nothing.
 */
#include "resources/StringTable.h"

#include <charconv>

namespace orbisend {

namespace {

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

StringTable StringTable::Parse(std::string_view content, int* badLine) {
    StringTable table;
    if (badLine)
        *badLine = 0;
    // Left in place, the mark would hide a leading '#' or keep the first line's number from
    // parsing.
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        auto eol = content.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = content.size();
        std::string_view line = content.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;

        int id = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), id);
        std::size_t idLength = static_cast<std::size_t>(end - line.data());
        bool separated = idLength < line.size() && line[idLength] == '\t';
        auto text = separated ? Unescape(line.substr(idLength + 1)) : std::nullopt;
        // A tab alone proves nothing: an id of 99999999999 stops right at its tab too, but
        // overflows int and is caught by ec.
        if (ec != std::errc() || id < 0 || !text) {
            if (badLine && *badLine == 0)
                *badLine = lineNumber;
            continue;
        }
        // emplace leaves an id already present untouched; assigning would let the last line win.
        table.entries_.emplace(id, std::move(*text));
    }
    return table;
}

std::optional<std::string> StringTable::Find(int id) const {
    auto it = entries_.find(id);
    if (it == entries_.end())
        return std::nullopt;
    return it->second;
}

} // namespace orbisend

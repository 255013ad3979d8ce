#include "TextTable.h"

#include "DisplayWidth.h"

#include <algorithm>

namespace lumetra::cli {

TextTable::TextTable(std::vector<Align> columns, std::string indent, std::string gap)
    : columns_(std::move(columns)), indent_(std::move(indent)), gap_(std::move(gap)) {
}

void TextTable::add(std::vector<std::string> cells) {
    cells.resize(columns_.size());
    rows_.push_back({std::move(cells), {}});
}

void TextTable::addLine(std::string line) {
    rows_.push_back({{}, std::move(line)});
}

std::vector<std::size_t> TextTable::widths() const {
    std::vector<std::size_t> widths(columns_.size(), 0);
    for (const Row& row : rows_)
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(row.cells[i]));
    return widths;
}

std::string TextTable::rowText(const Row& row, const std::vector<std::size_t>& width) const {
    if (row.cells.empty())
        return row.line;
    std::string line = indent_;
    bool first = true;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        // A column empty in every row takes no room, nor its gap.
        if (width[i] == 0)
            continue;
        if (!first)
            line += gap_;
        first = false;
        const std::string& cell = row.cells[i];
        const std::string padding(width[i] - DisplayWidth(cell), ' ');
        line += columns_[i] == Align::Right ? padding + cell : cell + padding;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string TextTable::text() const {
    const std::vector<std::size_t> width = widths();
    std::string text;
    for (const Row& row : rows_)
        text += rowText(row, width) + "\n";
    return text;
}

} // namespace lumetra::cli

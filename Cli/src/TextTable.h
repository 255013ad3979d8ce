// Rows of text cells in columns as wide as their widest cell, measured in terminal columns,
// so that names in any script and amounts with their currency line up.
#pragma once

#include <string>
#include <vector>

namespace lumetra::cli {

class TextTable {
public:
    enum class Align { Left, Right };

    // `indent` starts every line; `gap` stands between columns.
    explicit TextTable(std::vector<Align> columns, std::string indent = {}, std::string gap = "  ");

    // Missing cells at the end are empty.
    void add(std::vector<std::string> cells);
    // A line of its own between the rows (a heading, a note), which no column measures.
    void addLine(std::string line);
    // Every row, each ending in a line break and without spaces at its end.
    std::string text() const;

private:
    std::vector<std::size_t> widths() const;

    std::vector<Align> columns_;
    std::string indent_;
    std::string gap_;
    struct Row {
        std::vector<std::string> cells;
        std::string line; // when there are no cells
    };
    std::string rowText(const Row& row, const std::vector<std::size_t>& widths) const;

    std::vector<Row> rows_;
};

} // namespace lumetra::cli

/*
 * Converts between separator-delimited text and a CellBlock of rows of cell strings.
 * ParseCellBlockText reads each cell as an optional quoted part followed by an unquoted rest. Rows
 * end at CR, LF or CRLF, and every row is padded with empty cells to the widest row.
 * FormatCellBlockText goes the other way: it quotes only the cells that need it, doubles their
 * quotes and ends every row, the last included, with CRLF.
 */
#include "table/CellBlockText.h"

#include <algorithm>

namespace brimsol {

namespace {

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Skips one line break (CRLF counts as one) at `pos`.
std::size_t AfterLineBreak(std::string_view text, std::size_t pos) {
    // A CRLF pair is consumed as one break, and a lone CR or LF as one; for "a\r\nb" at position 1
    // the result is 3.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

bool NeedsQuotes(const std::string& cell, char separator) {
    for (char c : cell) {
        if (c == separator || c == '"' || IsLineBreak(c)) return true;
    }
    // A leading or trailing space also forces quotes; the empty check keeps front() and back()
    // from running on an empty cell.
    return !cell.empty() && (cell.front() == ' ' || cell.back() == ' ');
}

}  // namespace

CellBlock ParseCellBlockText(std::string_view text, char separator) {
    CellBlock block;
    std::vector<std::string> row;
    std::string cell;
    std::size_t pos = 0;
    // True once any character of the current row has been read, so text without a final break
    // still yields its last row, while "a,b\n" yields only {a,b}.
    bool rowOpen = false;
    while (pos < text.size()) {
        rowOpen = true;
        // Text after the closing quote joins the same cell ("\"a\"b" gives "ab"); a quote that is
        // not first in a cell is kept literally.
        if (text[pos] == '"') {
            // Quoted part: up to the lone closing quote (or the end of the text).
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == '"') {
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        cell.push_back('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                cell.push_back(text[pos++]);
            }
        }
        // The unquoted rest of the cell.
        while (pos < text.size() && text[pos] != separator && !IsLineBreak(text[pos]))
            cell.push_back(text[pos++]);
        row.push_back(std::move(cell));
        cell.clear();
        if (pos >= text.size()) break;
        if (text[pos] == separator) {
            ++pos;
            // Without this the loop would end with one cell too few: "a," must give {"a", ""}.
            if (pos == text.size()) row.emplace_back();  // a separator ends the text
            continue;
        }
        pos = AfterLineBreak(text, pos);
        block.push_back(std::move(row));
        row.clear();
        rowOpen = false;
    }
    if (rowOpen) block.push_back(std::move(row));

    std::size_t width = 0;
    for (const auto& r : block) width = std::max(width, r.size());
    // Pads short rows with empty cells: {a,b},{c} becomes {a,b},{c,""}. Empty text gives an empty
    // block.
    for (auto& r : block) r.resize(width);
    return block;
}

std::string FormatCellBlockText(const CellBlock& block, char separator) {
    std::string out;
    for (const auto& row : block) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out.push_back(separator);
            const std::string& cell = row[c];
            if (!NeedsQuotes(cell, separator)) {
                out += cell;
                continue;
            }
            out.push_back('"');
            for (char ch : cell) {
                // An embedded quote is written twice, which the parser reads back as one.
                if (ch == '"') out.push_back('"');
                out.push_back(ch);
            }
            out.push_back('"');
        }
        // CRLF after every row, so the block ends with a break, which the parser ignores thanks to
        // rowOpen.
        out += "\r\n";
    }
    return out;
}

}  // namespace brimsol

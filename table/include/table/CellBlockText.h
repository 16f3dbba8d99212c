// A block of cells as text, the way spreadsheets put it on the clipboard and take it from
// there: one record per line (LF, CRLF or CR), cells split by a separator (a tab for the
// clipboard's plain text, a comma for text/csv), a cell that holds a separator, a quote or a
// line break quoted with '"' and its quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brimsol {

/// Rows of cell texts; every row of a parsed block has the same number of cells.
using CellBlock = std::vector<std::vector<std::string>>;

/// Splits `text` into rows and cells. A line break at the very end ends the last row and
/// makes no row of its own; an empty text is a block of no rows. A cell that begins with '"'
/// runs to the next lone '"' and may hold separators and line breaks, "" standing for one
/// quote; text after its closing quote, up to the next separator, is kept as written. Short
/// rows are padded with empty cells to the width of the widest. Never throws but for an
/// allocation failure.
CellBlock ParseCellBlockText(std::string_view text, char separator = '\t');

/// The block as text: cells joined by `separator`, each row ended by CRLF as spreadsheets
/// write it; a cell is quoted when it holds the separator, a quote or a line break, or
/// begins or ends with a space.
std::string FormatCellBlockText(const CellBlock& block, char separator = '\t');

}  // namespace brimsol

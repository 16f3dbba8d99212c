// The tone table as a CSV document (RFC 4180, UTF-8): the header row first, then one record
// per table row.
#pragma once

#include <cstddef>
#include <string>

#include "table/ToneTable.h"

namespace brimsol {

/// The largest tone table file that is read: a bigger one is refused with a message naming
/// the limit.
inline constexpr std::size_t kMaxToneTableBytes = std::size_t{64} * 1024 * 1024;

struct CsvReadResult {
    bool ok = false;
    ToneTable table;
    std::string error;  // e.g. "t.csv:3: row 2, column "Main Frequency": "abc" is not accepted"
};

/// Parses `text` (a leading byte-order mark allowed, LF or CRLF). The header record must be
/// a leading part of the 54 header texts (at least "Wave file name"); the character after
/// that first cell is the separator of the whole file: ',', ';' or a tab. Every further
/// record is one row, none longer than the header; each non-empty cell must pass its
/// column's check. In a ';'-separated file a comma in a number cell is a decimal point
/// ("1,5" is stored as "1.5"); file names are taken as written. `fileName` only labels the
/// errors. Text longer than kMaxToneTableBytes is refused; an allocation failure gives the
/// error "Out of memory.". Never throws.
CsvReadResult ParseToneTableCsv(const std::string& text, const std::string& fileName);
/// Reads the file at `path` and parses it. A file that cannot be read, is not a regular file
/// or is larger than kMaxToneTableBytes is an error naming it and the reason. Never throws.
CsvReadResult ReadToneTableCsv(const std::string& path);

/// All 54 columns of every row, CRLF-free (LF), quoting where a cell needs it.
std::string FormatToneTableCsv(const ToneTable& table);
/// Replaces the file at `path` safely (SafeFileReplacement); false and `error` on failure,
/// the old file then untouched. Never throws.
bool WriteToneTableCsv(const ToneTable& table, const std::string& path, std::string& error);

}  // namespace brimsol

// The tone table as a CSV document (RFC 4180, UTF-8): the settings records first (each a
// setting's name and its value), then the header row, then one record per table row. A file
// without settings records is a table as well; the programs' defaults then apply.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/SafeFile.h"
#include "table/TableSettings.h"
#include "table/ToneTable.h"
#include "table/WaveFileNames.h"

namespace brimsol {

/// The largest tone table file that is read: a bigger one is refused with a message naming
/// the limit.
inline constexpr std::size_t kMaxToneTableBytes = std::size_t{64} * 1024 * 1024;

struct CsvReadResult {
    bool ok = false;
    ToneTable table;
    TableSettings settings;
    /// Read from a file only: the file cells whose files are missing beside the table.
    std::vector<MissingWaveFile> missingFiles;
    std::string error;  // e.g. "t.csv:3: row 2, column "Main Frequency": "abc" is not accepted"
};

/// Parses `text` (a leading byte-order mark allowed, LF or CRLF). Before the header come any
/// number of settings records: a setting's name (ASCII case and surrounding spaces ignored),
/// its value, and nothing but empty cells after it; records of empty cells there are
/// skipped. The header record must be a leading part of the 54 header texts (at least "Wave
/// file name"); the character after that first cell is the separator of the whole file: ',',
/// ';' or a tab. Every further record is one row, none longer than the header; each
/// non-empty number cell must pass its column's check, and a file cell may name any file,
/// existing or not. In a ';'-separated file a comma in a number cell or a number setting is a
/// decimal point ("1,5" is stored as "1.5"); file names are taken as written. A phase cell of
/// exactly "6.28318530717959" (2 pi as a spreadsheet keeps it, in 15 significant digits) is
/// stored as "6.283185307179586". `fileName` only
/// labels the errors. Text longer than kMaxToneTableBytes is refused; an allocation failure
/// gives the error "Out of memory.". Never throws.
CsvReadResult ParseToneTableCsv(const std::string& text, const std::string& fileName);
/// Reads the file at `path` and parses it. A file that cannot be read, is not a regular file
/// or is larger than kMaxToneTableBytes is an error naming it and the reason. Lists the file
/// cells whose names, resolved against the file's folder, name nothing. Never throws.
CsvReadResult ReadToneTableCsv(const std::string& path);

/// All 54 columns of every row, CRLF-free (LF), quoting where a cell needs it.
std::string FormatToneTableCsv(const ToneTable& table);
/// The settings that are given, one record each in a fixed order, then the table.
std::string FormatToneTableCsv(const ToneTable& table, const TableSettings& settings);
/// Replaces the file at `path` safely (SafeFileReplacement); false and `error` on failure,
/// the old file then untouched. Never throws.
bool WriteToneTableCsv(const ToneTable& table, const std::string& path, std::string& error);
/// The same with the settings records before the table; `options` say whether a file with
/// other hard links is replaced (they keep the old contents) or refused.
bool WriteToneTableCsv(const ToneTable& table, const TableSettings& settings,
                       const std::string& path, std::string& error,
                       const SafeFileOptions& options = {});

}  // namespace brimsol

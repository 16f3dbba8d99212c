// The tone table: 54 columns of text cells, row 0 the fixed header row, one voice per
// further row. Numbers stay text here; they are converted when a voice is rendered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/VoiceParams.h"

namespace brimsol {

inline constexpr int kColumnCount = 54;
inline constexpr int kColWaveFile = 0;
inline constexpr int kColMainVolume = 1;
inline constexpr int kColAmModulation = 2;
inline constexpr int kColFmModulation = 3;
inline constexpr int kColMainFrequency = 4;
inline constexpr int kColFirstHarmonic = 5;

/// Column of the amplitude of partial k, k = 2 to kHarmonicCount ("harmonic k").
constexpr int HarmonicColumn(int k) {
    return kColFirstHarmonic + k - 2;
}
/// Column of the phase of partial k, k = 1 to kHarmonicCount ("phase k").
constexpr int PhaseColumn(int k) {
    return kColFirstHarmonic + kHarmonicCount + k - 2;
}

/// Width in pixels of a column, or 0 where the view's default width applies.
int ColumnWidth(int column);

/// True when every character of `text` is one of "0123456789."; the empty text passes.
bool IsPlainNumber(const std::string& text);

class ToneTable {
public:
    /// The start-up table: the header row, row 1 "sine.wav", row 2 "blank".
    ToneTable();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    /// Grows or shrinks to `count` rows (at least 1, the header row); new rows are empty.
    void SetRowCount(int count);
    /// The cell's text; an empty text outside the table.
    const std::string& CellText(int row, int column) const;
    /// Stores `text`; ignored outside the table. Row 0 holds the headers.
    void SetCellText(int row, int column, const std::string& text);

    /// Inserts `count` empty rows before `row` (1 to RowCount(); RowCount() appends).
    /// Ignored for a row outside that range or a count below 1.
    void InsertRows(int row, int count);
    /// Removes rows `row` to `row + count - 1`, all of them voice rows inside the table;
    /// anything else is ignored. The header row is never removed.
    void RemoveRows(int row, int count);
    /// The texts of the row's 54 cells; empty texts outside the table.
    std::vector<std::string> RowCells(int row) const;
    /// Stores the texts of `cells` in the row's first cells (at most 54); ignored outside the
    /// table.
    void SetRowCells(int row, const std::vector<std::string>& cells);
    /// True for a voice row that holds nothing but "blank" (ASCII case ignored) as its wave
    /// file name: the row that growth adds.
    bool IsBlankRow(int row) const;

    /// The header text of `column`, e.g. "Wave file name" or "phase 3".
    static const std::string& HeaderText(int column);

    /// Growth rule: when `row` is the last row, appends a row whose wave file name is
    /// "blank" and returns true; any other row changes nothing.
    bool OnSelectionChanged(int row);

    /// The check of a finished edit: true when `text` may stand in `column` (any voice
    /// row). File columns test existence relative to the current directory.
    static bool IsCellAcceptable(int column, const std::string& text);
    /// The same check with relative file names resolved against `folder` (empty: the
    /// current directory). An empty AM or FM cell (no modulation) passes.
    static bool IsCellAcceptable(int column, const std::string& text, const std::string& folder);
    /// True when `text` has the form its column takes, leaving aside whether a named file
    /// exists: what a table file must hold to be opened.
    static bool IsCellWellFormed(int column, const std::string& text);

    /// What `column` takes, in one sentence, e.g. "Main Frequency takes a number from
    /// 0.00001 to below 50000 (Hz)".
    static std::string CellRule(int column);

    /// Equal row counts and equal text in every cell.
    bool operator==(const ToneTable& other) const;

private:
    using Row = std::vector<std::string>;

    /// The row's cells for writing, its own copy made first when another table shares it.
    Row& WritableRow(std::size_t row);

    // Each row holds its cells up to the last one that was ever given text (every cell after
    // those is empty); an empty row holds nothing. Rows are shared between copies of a table
    // and copied when one of the tables first changes them, so a copy of a table of a million
    // rows costs a pointer a row, and an edit copies the one row it changes.
    std::vector<std::shared_ptr<Row>> m_rows;
};

/// The rows a table file keeps: every row up to the last one that is not a blank row
/// (IsBlankRow), and one blank row after it if there is one, so that the file never ends in a
/// run of the rows that growth adds.
int RowCountToSave(const ToneTable& table);

/// The last row whose wave file name is not "blank" (ASCII case ignored), or 0 for none.
int FindLastUsedRow(const ToneTable& table);

/// True when the wave file name selects sine partials: it begins with "sine.wav" or
/// "kludge", ASCII case ignored.
bool IsSineShapeName(const std::string& name);

/// The number at the start of a cell: white space skipped, then sign, digits with at most
/// one '.', optional exponent; 0 when there is none. Independent of the locale.
double NumberFromText(const std::string& text);

}  // namespace brimsol

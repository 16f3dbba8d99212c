// Designs applied to rows of a tone table: a phase scheme or a harmonic series as the cell
// texts it changes, so that a program can apply them in one step (and undo them as one).
// Every new text is the shortest decimal text of its value (FormatShortestNumber) and passes
// its column's check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/HarmonicSeries.h"
#include "design/PhaseScheme.h"
#include "table/ToneTable.h"

namespace brimsol {

struct CellChange {
    int row = 0;
    int column = 0;
    std::string text;

    bool operator==(const CellChange&) const = default;
};

struct TableDesignResult {
    bool ok = false;
    /// The cells whose text changes, row by row, in column order; none where a cell already
    /// holds the new text.
    std::vector<CellChange> changes;
    /// When not ok: which row and column could not take its value, and why.
    std::string error;
};

/// The rows a design of the whole table acts on: every voice row but the blank rows
/// (ToneTable::IsBlankRow, the rows that growth adds).
std::vector<int> DesignRows(const ToneTable& table);

/// The phase cells that `scheme` changes in `rows` (voice rows of `table`; others are
/// skipped), with the harmonic number `harmonicN` (1 to 100). Never fails for a scheme's own
/// phases, which are always in range.
TableDesignResult PhaseSchemeChanges(const ToneTable& table, const std::vector<int>& rows,
                                     const PhaseScheme& scheme, std::int32_t harmonicN);

/// The harmonic (and, for the triangle, phase) cells that `series` changes in `rows`,
/// relative to each row's Main Volume. Fails without changes when a value falls outside its
/// column (a rising roll-off above 32767): the error names the row, the column and the rule.
TableDesignResult HarmonicSeriesChanges(const ToneTable& table, const std::vector<int>& rows,
                                        const HarmonicSeries& series);

/// Stores every change's text in `table`.
void ApplyCellChanges(ToneTable& table, const std::vector<CellChange>& changes);

}  // namespace brimsol

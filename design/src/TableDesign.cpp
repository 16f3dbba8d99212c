/*
 * Turns a phase scheme or a harmonic series into a list of cell edits for the given rows, without
 * changing the table; ApplyCellChanges writes such a list afterwards. Each value is formatted as
 * its shortest text and checked against its column's rule. The first value a column refuses ends
 * the design with an error and an empty list. Cells already holding the same text produce no edit.
 */
#include "design/TableDesign.h"

#include "table/NumberText.h"

namespace brimsol {

namespace {

// Row 0 and rows past the end are not voice rows. Callers skip them rather than fail.
bool IsVoiceRow(const ToneTable& table, int row) {
    return row >= 1 && row < table.RowCount();
}

// Adds the change of (row, column) to `text` unless the cell holds it; false, with the error,
// when the column does not take it.
bool AddChange(const ToneTable& table, int row, int column, double value,
               TableDesignResult& result) {
    const std::string text = FormatShortestNumber(value);
    if (!ToneTable::IsCellWellFormed(column, text)) {
        result.error = "row " + std::to_string(row) + ", column \"" +
                       ToneTable::HeaderText(column) + "\": " + text + " is out of range; " +
                       ToneTable::CellRule(column);
        return false;
    }
    // Compared as text, so "1.0" in the cell still yields an edit to "1".
    if (table.CellText(row, column) != text) result.changes.push_back({row, column, text});
    return true;
}

bool AddPhaseChanges(const ToneTable& table, int row, const PhaseSet& phases,
                     TableDesignResult& result) {
    for (int k = 1; k <= kHarmonicCount; ++k) {
        // k is the 1-based column number, and the set is indexed from 0. A partial with no phase
        // in the set leaves its cell as it is.
        if (phases[k - 1] && !AddChange(table, row, PhaseColumn(k), *phases[k - 1], result))
            return false;
    }
    return true;
}

// Dropping the edits gathered before the failure means applying this result can never write part
// of a design. The error text is kept.
TableDesignResult Failed(TableDesignResult result) {
    result.ok = false;
    result.changes.clear();
    return result;
}

}  // namespace

std::vector<int> DesignRows(const ToneTable& table) {
    std::vector<int> rows;
    for (int row = 1; row < table.RowCount(); ++row) {
        if (!table.IsBlankRow(row)) rows.push_back(row);
    }
    return rows;
}

TableDesignResult PhaseSchemeChanges(const ToneTable& table, const std::vector<int>& rows,
                                     const PhaseScheme& scheme, std::int32_t harmonicN) {
    TableDesignResult result;
    for (const int row : rows) {
        if (!IsVoiceRow(table, row)) continue;
        const PhaseSet phases =
            SchemePhases(scheme, ReadRowPartials(table, row, harmonicN), harmonicN);
        if (!AddPhaseChanges(table, row, phases, result)) return Failed(result);
    }
    result.ok = true;
    return result;
}

TableDesignResult HarmonicSeriesChanges(const ToneTable& table, const std::vector<int>& rows,
                                        const HarmonicSeries& series) {
    TableDesignResult result;
    for (const int row : rows) {
        if (!IsVoiceRow(table, row)) continue;
        const SeriesPartials partials =
            SeriesAmplitudes(series, NumberFromText(table.CellText(row, kColMainVolume)));
        // Only harmonic columns 2 and up are written; the main volume is the series' input and
        // stays as it is.
        for (int k = 2; k <= kHarmonicCount; ++k) {
            if (!AddChange(table, row, HarmonicColumn(k), partials.amplitudes[k - 1], result))
                return Failed(result);
        }
        if (!AddPhaseChanges(table, row, partials.phases, result)) return Failed(result);
    }
    result.ok = true;
    return result;
}

// Writes the texts in list order and does no checking of its own, since each text passed
// IsCellWellFormed when it was listed.
void ApplyCellChanges(ToneTable& table, const std::vector<CellChange>& changes) {
    for (const CellChange& change : changes)
        table.SetCellText(change.row, change.column, change.text);
}

}  // namespace brimsol

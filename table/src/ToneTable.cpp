// Cells are text; numeric cells are read with the locale-free scanners of NumberScan.
#include "table/ToneTable.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "render/MixBuffer.h"
#include "table/NumberScan.h"
#include "table/WaveFileNames.h"

namespace brimsol {

namespace {

// Display widths returned by ColumnWidth; the columns not listed here get 0.
constexpr int kWaveFileWidth = 150;
constexpr int kMainFrequencyWidth = 90;
constexpr int kHarmonicAndPhaseWidth = 65;

// Limits of the cell check, compared in double precision.
constexpr double kMinMainFrequency = 0.00001;
constexpr double kMaxMainFrequency = 50000.0;    // exclusive
constexpr double kMaxAmplitude = kFullScale;     // exclusive
// The only inclusive upper limit; phase cells may equal this text's value.
constexpr double kMaxPhase = 6.283185307179586;  // 2 pi as a double, inclusive

// Has static lifetime, so CellText and HeaderText can return a reference even for a cell that does
// not exist.
const std::string kEmptyText;

// Used only by IsCellWellFormed for file-name columns.
constexpr std::size_t kMaxPathBytes = 4096;  // PATH_MAX: no longer name opens a file

// Harmonic headers start at 2 and phase headers at 1. The result is built once, by Headers below.
std::array<std::string, kColumnCount> MakeHeaders() {
    std::array<std::string, kColumnCount> headers;
    headers[kColWaveFile] = "Wave file name";
    headers[kColMainVolume] = "Main Volume";
    headers[kColAmModulation] = "AM modulation";
    headers[kColFmModulation] = "FM modulation";
    headers[kColMainFrequency] = "Main Frequency";
    for (int k = 2; k <= kHarmonicCount; ++k)
        headers[HarmonicColumn(k)] = "harmonic " + std::to_string(k);
    for (int k = 1; k <= kHarmonicCount; ++k)
        headers[PhaseColumn(k)] = "phase " + std::to_string(k);
    return headers;
}

const std::array<std::string, kColumnCount>& Headers() {
    static const std::array<std::string, kColumnCount> headers = MakeHeaders();
    return headers;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `text` equals the lower-case `word`, ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AsciiLower(text[i]) != word[i]) return false;
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && EqualsIgnoringCase(text.substr(0, word.size()), word);
}

// The value of a plain-number cell: its longest leading digits-and-one-point part.
double PlainValue(const std::string& text) {
    const PlainPrefix prefix = ScanPlainPrefix(text);
    if (!prefix.hasDigit) return 0.0;
    return DecimalToDouble(std::string_view(text).substr(0, prefix.length));
}

// An empty name passes only in the AM and FM columns. "blank" and "sine.wav" pass in any case
// without touching the disk. A NUL is rejected before the path is built. Relative names are looked
// up under `folder` when one is given, and any file-system error counts as missing.
bool IsFileNameAcceptable(int column, const std::string& text, const std::string& folder) {
    if (text.empty()) return column == kColAmModulation || column == kColFmModulation;
    if (EqualsIgnoringCase(text, "blank") || EqualsIgnoringCase(text, "sine.wav")) return true;
    if (text.find('\0') != std::string::npos) return false;
    std::filesystem::path path(text);
    if (!folder.empty() && path.is_relative()) path = std::filesystem::path(folder) / path;
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

bool IsAmplitudeColumn(int column) {
    // Main volume plus kHarmonicCount - 1 harmonic columns starting at kColFirstHarmonic.
    return column == kColMainVolume ||
           (column >= kColFirstHarmonic && column < kColFirstHarmonic + kHarmonicCount - 1);
}

// Empty text passes IsPlainNumber and reads as 0, so it is accepted in amplitude and phase columns
// and rejected for Main Frequency. A sign can never pass IsPlainNumber, so phases need no lower
// bound.
bool IsNumberAcceptable(int column, const std::string& text) {
    if (!IsPlainNumber(text)) return false;
    const double v = PlainValue(text);
    if (column == kColMainFrequency) return v >= kMinMainFrequency && v < kMaxMainFrequency;
    if (IsAmplitudeColumn(column)) return v >= 0.0 && v < kMaxAmplitude;
    return v <= kMaxPhase;
}

}  // namespace

int ColumnWidth(int column) {
    if (column == kColWaveFile) return kWaveFileWidth;
    if (column == kColMainFrequency) return kMainFrequencyWidth;
    if (column >= kColFirstHarmonic && column < kColumnCount) return kHarmonicAndPhaseWidth;
    return 0;
}

// Accepts empty text and more than one point; only characters other than digits and points fail.
bool IsPlainNumber(const std::string& text) {
    return text.find_first_not_of("0123456789.") == std::string::npos;
}

// Row 0 holds the headers. SetRowCount adds two null rows, which read as empty, before their
// wave-file cells are set.
ToneTable::ToneTable() {
    const auto& headers = Headers();
    m_rows.push_back(std::make_shared<Row>(headers.begin(), headers.end()));
    SetRowCount(3);
    SetCellText(1, kColWaveFile, "sine.wav");
    SetCellText(2, kColWaveFile, "blank");
}

// Copy-on-write. A null row gets a fresh empty row, and a row shared with another table is copied
// first, so that table keeps its text.
ToneTable::Row& ToneTable::WritableRow(std::size_t row) {
    std::shared_ptr<Row>& cells = m_rows[row];
    // A count of 1 means that no other table holds the row: no other thread can reach it.
    if (!cells) {
        cells = std::make_shared<Row>();
    } else if (cells.use_count() > 1) {
        cells = std::make_shared<Row>(*cells);
    }
    return *cells;
}

void ToneTable::SetRowCount(int count) {
    // At least one row is always kept, so the header row survives.
    if (count < 1) count = 1;
    m_rows.resize(static_cast<std::size_t>(count));
}

const std::string& ToneTable::CellText(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) return kEmptyText;
    const Row* cells = m_rows[static_cast<std::size_t>(row)].get();
    // Null rows and rows shorter than `column` read as empty text.
    if (cells == nullptr || static_cast<std::size_t>(column) >= cells->size()) return kEmptyText;
    return (*cells)[static_cast<std::size_t>(column)];
}

void ToneTable::SetCellText(int row, int column, const std::string& text) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) return;
    // An equal text changes nothing, and leaves a shared row shared.
    if (CellText(row, column) == text) return;
    Row& cells = WritableRow(static_cast<std::size_t>(row));
    const auto c = static_cast<std::size_t>(column);
    // A row only grows as far as the column written.
    if (c >= cells.size()) cells.resize(c + 1);
    cells[c] = text;
}

void ToneTable::InsertRows(int row, int count) {
    // Nothing can be inserted before the header row. Inserting at RowCount() appends. New rows are
    // null, so every cell in them is empty.
    if (row < 1 || row > RowCount() || count < 1) return;
    m_rows.insert(m_rows.begin() + row, static_cast<std::size_t>(count), nullptr);
}

void ToneTable::RemoveRows(int row, int count) {
    // The header row cannot be removed, and the range must fit: with 5 rows and row 3, count may
    // be 1 or 2.
    if (row < 1 || count < 1 || count > RowCount() - row) return;
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
}

std::vector<std::string> ToneTable::RowCells(int row) const {
    std::vector<std::string> cells(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column)
        cells[static_cast<std::size_t>(column)] = CellText(row, column);
    return cells;
}

void ToneTable::SetRowCells(int row, const std::vector<std::string>& cells) {
    // Cells past kColumnCount are ignored; columns past cells.size() keep their text.
    const int count = std::min<int>(kColumnCount, static_cast<int>(cells.size()));
    for (int column = 0; column < count; ++column)
        SetCellText(row, column, cells[static_cast<std::size_t>(column)]);
}

bool ToneTable::IsBlankRow(int row) const {
    // The header row is never blank. A blank row has "blank", in any case, as its wave file and
    // every other cell empty.
    if (row < 1 || row >= RowCount()) return false;
    if (!EqualsIgnoringCase(CellText(row, kColWaveFile), "blank")) return false;
    for (int column = kColWaveFile + 1; column < kColumnCount; ++column) {
        if (!CellText(row, column).empty()) return false;
    }
    return true;
}

bool ToneTable::operator==(const ToneTable& other) const {
    if (RowCount() != other.RowCount()) return false;
    for (int row = 0; row < RowCount(); ++row) {
        const auto r = static_cast<std::size_t>(row);
        // Equal pointers mean the same shared row, or both null. Otherwise cells are compared as
        // text, so a null row equals a row of empty strings.
        if (m_rows[r] == other.m_rows[r]) continue;  // one row shared by both
        for (int column = 0; column < kColumnCount; ++column) {
            if (CellText(row, column) != other.CellText(row, column)) return false;
        }
    }
    return true;
}

const std::string& ToneTable::HeaderText(int column) {
    if (column < 0 || column >= kColumnCount) return kEmptyText;
    return Headers()[static_cast<std::size_t>(column)];
}

// Selecting the last row appends a new "blank" row; true tells the caller the table grew.
bool ToneTable::OnSelectionChanged(int row) {
    if (row != RowCount() - 1) return false;
    SetRowCount(RowCount() + 1);
    SetCellText(row + 1, kColWaveFile, "blank");
    return true;
}

bool ToneTable::IsCellAcceptable(int column, const std::string& text) {
    return IsCellAcceptable(column, text, std::string());
}

bool ToneTable::IsCellAcceptable(int column, const std::string& text, const std::string& folder) {
    if (column < 0 || column >= kColumnCount) return false;
    if (IsFileColumn(column)) return IsFileNameAcceptable(column, text, folder);
    return IsNumberAcceptable(column, text);
}

// Unlike IsCellAcceptable, file names are checked only for length and NUL bytes, not for
// existence; numbers get the full range check.
bool ToneTable::IsCellWellFormed(int column, const std::string& text) {
    if (column < 0 || column >= kColumnCount) return false;
    if (IsFileColumn(column))
        return text.size() <= kMaxPathBytes && text.find('\0') == std::string::npos;
    return IsNumberAcceptable(column, text);
}

std::string ToneTable::CellRule(int column) {
    const std::string& name = HeaderText(column);
    if (column == kColWaveFile)
        return name + " takes \"blank\", \"sine.wav\" or the name of an existing wave file";
    if (column == kColAmModulation || column == kColFmModulation) {
        return name +
               " takes the name of an existing wave file, \"blank\", or nothing for no "
               "modulation";
    }
    if (column == kColMainFrequency)
        return name + " takes a number from 0.00001 to below 50000 (Hz)";
    if (IsAmplitudeColumn(column))
        return name + " takes a number from 0 to below 32767 (amplitude, full scale 32767)";
    if (column > kColMainFrequency && column < kColumnCount)
        return name + " takes a number from 0 to 6.283185307179586 (radians, 2 pi)";
    return std::string();
}

// Drops trailing blank rows but keeps one. With 6 rows and rows 3 to 5 blank, last becomes 2 and 4
// rows are saved. If no row is blank, min keeps all 6.
int RowCountToSave(const ToneTable& table) {
    int last = table.RowCount() - 1;
    while (last > 0 && table.IsBlankRow(last)) --last;
    return std::min(table.RowCount(), last + 2);
}

// Looks only at the wave-file cell, unlike IsBlankRow; returns 0 when every data row is "blank".
int FindLastUsedRow(const ToneTable& table) {
    int r = table.RowCount() - 1;
    while (r > 0 && EqualsIgnoringCase(table.CellText(r, kColWaveFile), "blank")) --r;
    return r;
}

// A prefix match, so "SINE.WAV2" also counts.
bool IsSineShapeName(const std::string& name) {
    return StartsWithIgnoringCase(name, "sine.wav") || StartsWithIgnoringCase(name, "kludge");
}

// Skips leading white space and allows a sign and an exponent: "  -2.5e3x" gives -2500. Text
// without a number gives 0.
double NumberFromText(const std::string& text) {
    const std::string_view view = std::string_view(text).substr(CountLeadingSpace(text));
    const std::size_t length = ScanDecimalPrefix(view);
    if (length == 0) return 0.0;
    return DecimalToDouble(view.substr(0, length));
}

}  // namespace brimsol

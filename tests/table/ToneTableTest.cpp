/*
 * Unit tests for ToneTable and the free functions beside it, driven only through their public
 * calls. Row 0 of a table holds the column headers, so data rows start at 1 and RowCount includes
 * the header row. The table grows by one "blank" row when OnSelectionChanged is given its last
 * row, while SetRowCount, SetCellText, InsertRows and RemoveRows reshape it directly.
 * IsCellAcceptable judges a text by its column: numeric columns take only plain digit-and-point
 * text whose leading value lies in the column's range, and file-name columns also look at the file
 * system relative to the current directory.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "table/ToneTable.h"

namespace brimsol {
namespace {

// The expected names are built apart from the code under test: five fixed names, harmonic 2 to 25
// (24 columns) and phase 1 to 25 (25 columns), 54 in all. The ASSERT stops the test before the
// loop could index past the list if kColumnCount differs. Header row 0 of a fresh table must read
// the same texts through CellText.
TEST(ToneTableLayout, HeaderTextsNameEveryColumnInOrder) {
    std::vector<std::string> expected = {"Wave file name", "Main Volume", "AM modulation",
                                         "FM modulation", "Main Frequency"};
    for (int k = 2; k <= 25; ++k) expected.push_back("harmonic " + std::to_string(k));
    for (int k = 1; k <= 25; ++k) expected.push_back("phase " + std::to_string(k));
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kColumnCount));
    const ToneTable table;
    for (int column = 0; column < kColumnCount; ++column) {
        EXPECT_EQ(ToneTable::HeaderText(column), expected[static_cast<std::size_t>(column)])
            << column;
        EXPECT_EQ(table.CellText(0, column), expected[static_cast<std::size_t>(column)]) << column;
    }
    // HarmonicColumn and PhaseColumn map a harmonic or phase number to its column, so harmonic 2
    // is the first harmonic column and phase 25 is the last column.
    EXPECT_EQ(ToneTable::HeaderText(HarmonicColumn(2)), "harmonic 2");
    EXPECT_EQ(ToneTable::HeaderText(PhaseColumn(1)), "phase 1");
    EXPECT_EQ(ToneTable::HeaderText(PhaseColumn(25)), "phase 25");
    // One past the last column gives an empty header instead of failing.
    EXPECT_EQ(ToneTable::HeaderText(kColumnCount), "");
}

// A width of 0 marks columns 1 to 3, Main Volume and the two modulation columns, which keep the
// view's default width; the dialog test checks them against the header's default section size.
TEST(ToneTableLayout, ColumnWidthsAre150DefaultDefaultDefault90ThenAll65) {
    EXPECT_EQ(ColumnWidth(0), 150);
    EXPECT_EQ(ColumnWidth(1), 0);
    EXPECT_EQ(ColumnWidth(2), 0);
    EXPECT_EQ(ColumnWidth(3), 0);
    EXPECT_EQ(ColumnWidth(4), 90);
    for (int column = 5; column < kColumnCount; ++column)
        EXPECT_EQ(ColumnWidth(column), 65) << column;
}

TEST(ToneTableLayout, StartUpTableHasSineWavThenBlankAndOtherwiseEmptyCells) {
    const ToneTable table;
    // Three rows means the header plus two data rows.
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.CellText(1, kColWaveFile), "sine.wav");
    EXPECT_EQ(table.CellText(2, kColWaveFile), "blank");
    for (int row = 1; row <= 2; ++row) {
        for (int column = 1; column < kColumnCount; ++column)
            EXPECT_EQ(table.CellText(row, column), "");
    }
    // Reads outside the table in any direction, past the last row, before row 0 or before column
    // 0, give empty text.
    EXPECT_EQ(table.CellText(3, 0), "");
    EXPECT_EQ(table.CellText(-1, 0), "");
    EXPECT_EQ(table.CellText(1, -1), "");
}

TEST(ToneTableGrowth, EnteringTheLastRowAddsOneBlankRowAndOtherRowsChangeNothing) {
    ToneTable table;
    // Neither data row 1 nor header row 0 is the last row, so selecting them returns false and
    // adds nothing.
    EXPECT_FALSE(table.OnSelectionChanged(1));
    EXPECT_FALSE(table.OnSelectionChanged(0));
    EXPECT_EQ(table.RowCount(), 3);
    // With RowCount 3 the last row is 2; selecting it returns true and appends row 3 with "blank"
    // and empty other cells, like start-up row 2.
    EXPECT_TRUE(table.OnSelectionChanged(2));
    ASSERT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.CellText(3, kColWaveFile), "blank");
    for (int column = 1; column < kColumnCount; ++column) EXPECT_EQ(table.CellText(3, column), "");
    // Moving down row by row adds one row per move.
    EXPECT_TRUE(table.OnSelectionChanged(3));
    // Trace: after row 3 was added the count is 4, selecting 3 makes it 5, selecting 4 makes it 6.
    EXPECT_TRUE(table.OnSelectionChanged(4));
    EXPECT_EQ(table.RowCount(), 6);
    // Moving back up to an earlier row never grows the table.
    EXPECT_FALSE(table.OnSelectionChanged(2));
    EXPECT_EQ(table.RowCount(), 6);
}

TEST(ToneTableCells, SetCellTextOutsideTheTableIsIgnoredAndRowCountKeepsTheHeader) {
    ToneTable table;
    // Row 5 lies past RowCount 3 and kColumnCount is one past the last column, so both writes are
    // dropped; comparing with a fresh table shows that nothing at all changed.
    table.SetCellText(5, 0, "x");
    table.SetCellText(1, kColumnCount, "x");
    EXPECT_EQ(table, ToneTable());
    // A count of 0 is raised to 1 so the header row survives.
    table.SetRowCount(0);
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.CellText(0, 0), "Wave file name");
    // Rows added by SetRowCount start fully empty, without the "blank" name that selection growth
    // writes.
    table.SetRowCount(3);
    EXPECT_EQ(table.CellText(2, 0), "");
}

struct PlainCase {
    const char* text;
    bool plain;
};

// Only digits and points, in any number and order, count as plain, so the empty string, "." and
// "1.2.3" pass while signs, exponents, spaces, commas and letters fail.
TEST(IsPlainNumber, AcceptsOnlyDigitsAndPoints) {
    const PlainCase cases[] = {{"", true},       {"0", true},   {"1.2.3", true}, {".", true},
                               {"123456", true}, {"-1", false}, {"+1", false},   {"1e3", false},
                               {" 1", false},    {"1 ", false}, {"1,5", false},  {"abc", false},
                               {"12a", false}};
    for (const PlainCase& c : cases)
        EXPECT_EQ(IsPlainNumber(c.text), c.plain) << '"' << c.text << '"';
}

// One parameter of the CellCheck suite: a column, a text and whether IsCellAcceptable should
// accept it.
struct CellCase {
    int column;
    std::string text;
    bool accepted;
};

// googletest finds this PrintTo by argument-dependent lookup and uses it to show a failing
// parameter readably.
void PrintTo(const CellCase& c, std::ostream* os) {
    *os << "column " << c.column << " \"" << c.text << "\" "
        << (c.accepted ? "accepted" : "rejected");
}

class CellCheck : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellCheck, AcceptsOrRejectsTheTextByItsColumn) {
    const CellCase& c = GetParam();
    EXPECT_EQ(ToneTable::IsCellAcceptable(c.column, c.text), c.accepted);
}

// Main Frequency needs plain text whose leading value is at least 0.00001 and below 50000; "", "."
// and "0" all read as 0 and so fall below the minimum, unlike in the volume columns that allow
// them.
INSTANTIATE_TEST_SUITE_P(
    MainFrequency, CellCheck,
    ::testing::Values(
        CellCase{kColMainFrequency, "0.00001", true},
        CellCase{kColMainFrequency, "49999.999", true}, CellCase{kColMainFrequency, "440", true},
        CellCase{kColMainFrequency, "1.2.3", true}, CellCase{kColMainFrequency, "0.000009", false},
        CellCase{kColMainFrequency, "50000", false}, CellCase{kColMainFrequency, "", false},
        CellCase{kColMainFrequency, ".", false}, CellCase{kColMainFrequency, "0", false},
        CellCase{kColMainFrequency, "abc", false}, CellCase{kColMainFrequency, "4e2", false},
        CellCase{kColMainFrequency, " 440", false}, CellCase{kColMainFrequency, "440 ", false},
        CellCase{kColMainFrequency, "+440", false},
        // The value is the leading part: "1.2.3" is 1.2, "49999.9.9" is 49999.9.
        CellCase{kColMainFrequency, "49999.9.9", true},
        CellCase{kColMainFrequency, "50000.1.2", false}));

// Main Volume and every harmonic take plain text with a value from 0 up to but not including
// 32767: 32766.99999 passes and 32767.0 fails, while empty or "." is accepted.
INSTANTIATE_TEST_SUITE_P(
    VolumeAndHarmonics, CellCheck,
    ::testing::Values(
        CellCase{kColMainVolume, "0", true}, CellCase{kColMainVolume, "32766.9", true},
        CellCase{kColMainVolume, "32767", false}, CellCase{kColMainVolume, "", true},
        CellCase{kColMainVolume, ".", true}, CellCase{kColMainVolume, "1.2.3", true},
        CellCase{kColMainVolume, "-1", false}, CellCase{kColMainVolume, "1,5", false},
        CellCase{HarmonicColumn(2), "32766.9", true}, CellCase{HarmonicColumn(2), "32767", false},
        CellCase{HarmonicColumn(25), "32766.99999", true},
        CellCase{HarmonicColumn(25), "32767.0", false}, CellCase{HarmonicColumn(25), "", true},
        CellCase{HarmonicColumn(13), "1e3", false}));

// Phases allow 0 up to two pi inclusive, and the bound is compared as a double: "6.28318530717959"
// reads as a double above two pi and fails.
INSTANTIATE_TEST_SUITE_P(Phases, CellCheck,
                         ::testing::Values(CellCase{PhaseColumn(1), "6.283185307179586", true},
                                           CellCase{PhaseColumn(1), "6.2832", false},
                                           CellCase{PhaseColumn(1), "0", true},
                                           CellCase{PhaseColumn(25), "", true},
                                           CellCase{PhaseColumn(25), ".", true},
                                           CellCase{PhaseColumn(12), "-1", false},
                                           CellCase{PhaseColumn(12), "3.14 ", false},
                                           // 6.2831853071795864 rounds to the same double as 2 pi.
                                           CellCase{PhaseColumn(2), "6.2831853071795864", true},
                                           CellCase{PhaseColumn(2), "6.28318530717959", false}));

// The three file-name columns accept "blank" and "sine.wav" in any letter case and otherwise need
// an existing path; only AM and FM modulation may be empty. A trailing space or a byte after an
// embedded NUL makes the name differ, so both are rejected, while "/" and "." pass as existing
// paths.
INSTANTIATE_TEST_SUITE_P(
    FileNames, CellCheck,
    ::testing::Values(CellCase{kColWaveFile, "blank", true}, CellCase{kColWaveFile, "BLANK", true},
                      CellCase{kColWaveFile, "Sine.WAV", true},
                      CellCase{kColAmModulation, "bLaNk", true},
                      CellCase{kColFmModulation, "SINE.wav", true},
                      CellCase{kColWaveFile, "", false}, CellCase{kColAmModulation, "", true},
                      CellCase{kColFmModulation, "", true},
                      CellCase{kColWaveFile, "no-such-file.wav", false},
                      CellCase{kColFmModulation, "no-such-file.wav", false},
                      CellCase{kColWaveFile, "blank ", false},
                      CellCase{kColWaveFile, std::string("sine.wav\0x", 10), false},
                      CellCase{kColWaveFile, "/", true}, CellCase{kColAmModulation, ".", true}));

// Columns outside 0 to kColumnCount - 1 reject any text, even one a numeric column would accept.
INSTANTIATE_TEST_SUITE_P(OutsideTheTable, CellCheck,
                         ::testing::Values(CellCase{-1, "0", false},
                                           CellCase{kColumnCount, "0", false}));

// Absolute paths to a file or a folder pass whatever the current directory is; once
// CurrentDirectory switches it to the temporary folder for the rest of the scope, bare names
// resolve there. The case-insensitive match holds only for the built-in names: an existing file
// given as "TONE.WAV" is expected to be rejected.
TEST(CellCheckFiles, AnExistingFileOrFolderIsAcceptedRelativeToTheCurrentDirectory) {
    test::TempFolder folder;
    folder.Write("tone.wav", "RIFF");
    std::filesystem::create_directory(folder.File("sub"));
    EXPECT_TRUE(ToneTable::IsCellAcceptable(kColWaveFile, folder.File("tone.wav")));
    EXPECT_TRUE(ToneTable::IsCellAcceptable(kColAmModulation, folder.File("sub")));
    EXPECT_FALSE(ToneTable::IsCellAcceptable(kColFmModulation, folder.File("gone.wav")));
    const test::CurrentDirectory here(folder.Path());
    EXPECT_TRUE(ToneTable::IsCellAcceptable(kColFmModulation, "tone.wav"));
    EXPECT_TRUE(ToneTable::IsCellAcceptable(kColWaveFile, "sub"));
    EXPECT_FALSE(ToneTable::IsCellAcceptable(kColWaveFile, "TONE.WAV"));
}

struct LastRowCase {
    std::vector<std::string> names;  // wave file names of rows 1, 2, ...
    int lastUsed;
};

// A row counts as unused only when its wave name equals "blank" ignoring case, and only unused
// rows after the last used one are cut: "blank " with a space, an empty name and "blan" all count
// as used, and an all-blank or empty table gives 0.
TEST(FindLastUsedRow, CutsOffOnlyTrailingBlankRows) {
    const LastRowCase cases[] = {
        {{"sine.wav", "blank"}, 1},       {{}, 0},
        {{"blank", "BLANK", "Blank"}, 0}, {{"a.wav", "blank", "b.wav", "blank", "BLANK"}, 3},
        {{"sine.wav", "blank "}, 2},      {{"sine.wav", ""}, 2},
        {{"blank", "sine.wav"}, 2},       {{"blan", "blank"}, 1},
    };
    for (const LastRowCase& c : cases) {
        ToneTable table;
        // The count includes header row 0, so n names need n + 1 rows; every data row is then
        // overwritten, and with no names the start-up rows are removed.
        table.SetRowCount(static_cast<int>(c.names.size()) + 1);
        for (std::size_t i = 0; i < c.names.size(); ++i)
            table.SetCellText(static_cast<int>(i) + 1, 0, c.names[i]);
        std::string label;
        // The bracketed list only labels a failure, making spaces such as the one in "blank "
        // visible.
        for (const std::string& name : c.names) label += "[" + name + "]";
        EXPECT_EQ(FindLastUsedRow(table), c.lastUsed) << label;
    }
}

// A name matches when it begins with "sine.wav" or "kludge" in any letter case, whatever follows;
// text before the prefix or a shorter prefix such as "sine.wa" or "kludg" fails.
TEST(IsSineShapeName, MatchesTheSineWavAndKludgePrefixesIgnoringCase) {
    const std::pair<const char*, bool> cases[] = {
        {"sine.wav", true},     {"SINE.WAV", true}, {"Sine.wav2", true},  {"sine.wavx.wav", true},
        {"Kludge1", true},      {"kludge", true},   {"KLUDGE.wav", true}, {"sine", false},
        {"sine.wa", false},     {"kludg", false},   {"", false},          {" sine.wav", false},
        {"my sine.wav", false}, {"blank", false},
    };
    for (const auto& [name, sine] : cases)
        EXPECT_EQ(IsSineShapeName(name), sine) << '"' << name << '"';
}

struct NumberCase {
    const char* text;
    double value;
};

// The cases follow strtod in the "C" locale except that hexadecimal, "inf" and "nan" give 0:
// leading whitespace and one sign are skipped, digits with one point are read, and an exponent
// counts only with digits after it, so "1e+" is 1 and "-.e3" is 0. No digits give 0, a comma ends
// the number as in "1,5", and overflow gives plus or minus HUGE_VAL.
TEST(NumberFromText, ReadsTheLongestDecimalPrefixAndGivesZeroWithoutOne) {
    const NumberCase cases[] = {
        {"", 0.0},
        {"abc", 0.0},
        {".5", 0.5},
        {"12abc", 12.0},
        {"1.2.3", 1.2},
        {"  -3e2x", -300.0},
        {"1e", 1.0},
        {"+.5", 0.5},
        {"1e+", 1.0},
        {"2E-1", 0.2},
        {"-", 0.0},
        {".", 0.0},
        {"-.e3", 0.0},
        {"\t\n 7", 7.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0x10", 0.0},
        {"1,5", 1.0},
        {"5.", 5.0},
        {"440", 440.0},
        {"0.1", 0.1},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(NumberFromText(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberFromText, IsExactForLongDigitStrings) {
    // Correct rounding of the whole digit string, not a digit-by-digit accumulation.
    EXPECT_EQ(NumberFromText("0.1000000000000000055511151231257827"), 0.1);
    // 9007199254740993 lies halfway between two adjacent doubles and rounds to the even one below.
    EXPECT_EQ(NumberFromText("9007199254740993"), 9007199254740992.0);
    // Any nonzero fraction past the halfway point tips the rounding up to the next double.
    EXPECT_EQ(NumberFromText("9007199254740993.0000001"), 9007199254740994.0);
}

TEST(NumberFromText, ShortDecimalsGiveTheDoubleThatStrtodGives) {
    // Up to 16 digits with the point anywhere, around the 15-digit edge of the short path.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 200000; ++i) {
        // random() % 17 gives 0 to 16, so each text has 1 to 17 digits.
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text;
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        // Positions 0 to digits insert a point; the one value digits + 1 leaves the text a whole
        // number.
        const auto point = random() % (digits + 2);
        if (point <= static_cast<unsigned>(digits)) text.insert(point, ".");
        const double expected = std::strtod(text.c_str(), nullptr);  // the "C" locale here
        // ASSERT stops at the first mismatch, so one fault cannot flood the output with thousands
        // of failures.
        ASSERT_EQ(NumberFromText(text), expected) << '"' << text << '"';
    }
    // Fixed edge texts, two pi among them, that the random draw may never produce.
    for (const char* text : {"999999999999999", "999999999999999.9", ".000000000000001", "0.3",
                             "123456789012345", "1234567890123456", "6.283185307179586"})
        EXPECT_EQ(NumberFromText(text), std::strtod(text, nullptr)) << text;
}

TEST(ToneTableCopies, AnEditOfOneCopyLeavesTheOtherAsItWas) {
    ToneTable original;
    original.SetRowCount(1000);
    // All 999 data rows hold "7" in Main Volume before the copy is taken.
    for (int row = 1; row < 1000; ++row) original.SetCellText(row, kColMainVolume, "7");
    ToneTable copy = original;
    EXPECT_TRUE(copy == original);
    copy.SetCellText(500, kColMainVolume, "8");
    copy.SetCellText(501, kColumnCount - 1, "1");
    // Two rows inserted at 3 shift the copy's rows 500 and 501 to 502 and 503, and removing five
    // rows from 900 leaves 1000 + 2 - 5 = 997.
    copy.InsertRows(3, 2);
    copy.RemoveRows(900, 5);
    EXPECT_EQ(original.CellText(500, kColMainVolume), "7");
    EXPECT_EQ(original.CellText(501, kColumnCount - 1), "");
    EXPECT_EQ(original.RowCount(), 1000);
    EXPECT_EQ(copy.CellText(502, kColMainVolume), "8");
    EXPECT_EQ(copy.CellText(503, kColumnCount - 1), "1");
    EXPECT_EQ(copy.RowCount(), 997);
    // Independence holds both ways: a later edit of the original does not reach the copy either.
    original.SetCellText(10, kColMainVolume, "9");
    EXPECT_EQ(copy.CellText(10, kColMainVolume), "7");
    EXPECT_FALSE(copy == original);
}

}  // namespace
}  // namespace brimsol

// The table file as a document: the settings records before the header, and wave file names
// that travel with the table (resolved against its folder, rebased when it is saved
// elsewhere, listed when their files are missing).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"
#include "table/ToneTableCsv.h"
#include "table/WaveFileNames.h"

namespace brimsol {
namespace {

// Each settings case puts its records before this header, followed by one data row.
const std::string kHeader = "Wave file name,Main Volume,AM modulation,FM modulation\n";

// `settings` lists duration, starting harmonic, volume adjust and play-wave-file, in the order the
// writer emits the records.
struct SettingsCase {
    const char* name;
    std::string text;
    TableSettings settings;
};

// Lets gtest name a failing case by its description instead of dumping the struct's bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class TableSettingsRead : public ::testing::TestWithParam<SettingsCase> {};

// Whatever records come first, the single data row must come out as row 1 of 2, so the settings
// parse must stop at the header and consume nothing after it.
TEST_P(TableSettingsRead, TakesTheSettingsRecordsBeforeTheHeader) {
    const SettingsCase& c = GetParam();
    const CsvReadResult result = ParseToneTableCsv(c.text + kHeader + "sine.wav,1\n", "t.csv");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.settings, c.settings);
    EXPECT_EQ(result.table.RowCount(), 2);
    EXPECT_EQ(result.table.CellText(1, kColWaveFile), "sine.wav");
}

// Keys match ignoring case and surrounding spaces, values are trimmed, "TRUE" and "yes" read as
// true, trailing empty cells, empty rows, a byte order mark and quotes are ignored; an empty value
// is kept as "" rather than absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableSettingsRead,
    ::testing::Values(SettingsCase{"a table without settings takes none", "", {}},
                      SettingsCase{"all four as the program writes them",
                                   "Duration (in seconds),2.5\nMain Freq starts at harmonic N,3\n"
                                   "Volume Adjust,-0.5\nPlay Wave File,no\n",
                                   {"2.5", "3", "-0.5", false}},
                      SettingsCase{"any order, some missing, another case and spaces",
                                   "  play wave file , TRUE \nVOLUME ADJUST,  7\n",
                                   {std::nullopt, std::nullopt, "7", true}},
                      SettingsCase{"rows padded with empty cells as a spreadsheet saves them",
                                   "Duration (in seconds),3,,,\nPlay Wave File,yes,,,\n,,,\n",
                                   {"3", std::nullopt, std::nullopt, true}},
                      SettingsCase{"a byte order mark, CRLF and quoted cells",
                                   "\xEF\xBB\xBF\"Duration (in seconds)\",\"1.5\"\r\n",
                                   {"1.5", std::nullopt, std::nullopt, std::nullopt}},
                      SettingsCase{"an empty value leaves the default",
                                   "Volume Adjust,\n",
                                   {std::nullopt, std::nullopt, "", std::nullopt}}));

TEST(TableSettingsWrite, TheWrittenSettingsAndTableReadBackExactly) {
    test::TempFolder folder;
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    const TableSettings settings{"0.25", "2", "1.5", false};
    const std::string path = folder.File("t.csv");
    std::string error;
    // ASSERT stops the test before the file is read if the write failed.
    ASSERT_TRUE(WriteToneTableCsv(table, settings, path, error)) << error;
    const std::string text = test::ReadWholeFile(path);
    EXPECT_EQ(text.substr(0, text.find("Wave file name,")),
              "Duration (in seconds),0.25\nMain Freq starts at harmonic N,2\nVolume Adjust,1.5\n"
              "Play Wave File,no\n");
    // Reading back the file just written must give equal settings and an equal table, so the write
    // loses nothing.
    const CsvReadResult back = ReadToneTableCsv(path);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.settings, settings);
    EXPECT_EQ(back.table, table);
}

// "here.wav" exists and "sine.wav" and "blank" need no file, so only "gone.wav" in the AM column
// of the first data row is listed. The read still succeeds and keeps the cell's text.
TEST(TableNames, AMissingFileIsReadAndListedWithItsRowAndColumn) {
    test::TempFolder folder;
    folder.Write("here.wav", "x");
    const std::string path = folder.Write(
        "t.csv", kHeader + "here.wav,1,gone.wav,\nsine.wav,1,,here.wav\nblank,,blank,\n");
    const CsvReadResult result = ReadToneTableCsv(path);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.missingFiles.size(), 1u);
    EXPECT_EQ(result.missingFiles[0].row, 1);
    EXPECT_EQ(result.missingFiles[0].column, kColAmModulation);
    EXPECT_EQ(result.missingFiles[0].name, "gone.wav");
    // The reason is the system's message for a missing file.
    EXPECT_EQ(result.missingFiles[0].reason, "No such file or directory");
    EXPECT_EQ(result.table.CellText(1, kColAmModulation), "gone.wav");
}

// The table's folder is passed in, so the process's current directory plays no part: "tone.wav" is
// refused from the table's folder but found from "sounds".
TEST(TableNames, RelativeNamesResolveAgainstTheTablesFolderWhateverTheCurrentOne) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder.File("sounds"));
    folder.Write("sounds/tone.wav", "x");
    const std::string tableFolder = folder.Path().string();
    EXPECT_TRUE(ToneTable::IsCellAcceptable(kColWaveFile, "sounds/tone.wav", tableFolder));
    EXPECT_FALSE(ToneTable::IsCellAcceptable(kColWaveFile, "tone.wav", tableFolder));
    EXPECT_TRUE(ToneTable::IsCellAcceptable(kColWaveFile, "tone.wav", folder.File("sounds")));
    EXPECT_EQ(ResolveWaveFileName(kColAmModulation, "sounds/tone.wav", tableFolder),
              folder.File("sounds/tone.wav"));
    // Absolute names, "sine.wav" and an empty cell pass through unchanged.
    EXPECT_EQ(ResolveWaveFileName(kColAmModulation, "/abs/x.wav", tableFolder), "/abs/x.wav");
    EXPECT_EQ(ResolveWaveFileName(kColWaveFile, "sine.wav", tableFolder), "sine.wav");
    EXPECT_EQ(ResolveWaveFileName(kColFmModulation, "", tableFolder), "");
    // "blank" also marks the unused rows at the end: it stays as written.
    EXPECT_EQ(ResolveWaveFileName(kColWaveFile, "Blank", tableFolder), "Blank");
    // With no table folder a relative name is returned as written.
    EXPECT_EQ(ResolveWaveFileName(kColWaveFile, "tone.wav", ""), "tone.wav");
}

// `cell` is relative to `oldFolder`; `rebased` is the expected name of the same file relative to
// `newFolder`.
struct RebaseCase {
    const char* name;
    int column;
    std::string cell;
    std::string oldFolder;
    std::string newFolder;
    std::string rebased;
};

void PrintTo(const RebaseCase& c, std::ostream* os) {
    *os << c.name;
}

class TableNamesRebase : public ::testing::TestWithParam<RebaseCase> {};

TEST_P(TableNamesRebase, ANameStillNamesTheSameFileFromTheNewFolder) {
    const RebaseCase& c = GetParam();
    EXPECT_EQ(RebaseWaveFileName(c.column, c.cell, c.oldFolder, c.newFolder), c.rebased);
}

// Traced: am.wav in /a/b is /a/b/am.wav, which from /a/c is ../b/am.wav; "../x.wav" from /a/b is
// /a/x.wav, which from /a/b/c is ../../x.wav. "Sine.wav" stays although written in another case.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableNamesRebase,
    ::testing::Values(
        RebaseCase{"same folder", kColWaveFile, "am.wav", "/a/b", "/a/b", "am.wav"},
        RebaseCase{"into a sibling folder", kColAmModulation, "am.wav", "/a/b", "/a/c",
                   "../b/am.wav"},
        RebaseCase{"into the parent folder", kColFmModulation, "sub/fm.wav", "/a/b", "/a",
                   "b/sub/fm.wav"},
        RebaseCase{"into a folder below", kColWaveFile, "../x.wav", "/a/b", "/a/b/c",
                   "../../x.wav"},
        RebaseCase{"an absolute name stays", kColWaveFile, "/s/x.wav", "/a", "/b", "/s/x.wav"},
        RebaseCase{"sine.wav stays", kColWaveFile, "Sine.wav", "/a", "/b", "Sine.wav"},
        RebaseCase{"blank stays", kColAmModulation, "blank", "/a", "/b", "blank"},
        RebaseCase{"an empty modulation stays", kColFmModulation, "", "/a", "/b", ""}));

// A spreadsheet keeps 15 significant digits: 2 pi comes back as 6.28318530717959, which is
// above the largest phase. Read from a file, that one text is 2 pi again.
struct SpreadsheetPhaseCase {
    const char* name;
    // ';' stands for a table whose numbers use a decimal comma.
    char separator;
    int column;
    std::string written;
    // Whether the whole read must succeed; a refused value fails the read.
    bool ok;
    // The cell text expected after a successful read; unused when `ok` is false.
    std::string stored;
};

void PrintTo(const SpreadsheetPhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class SpreadsheetPhase : public ::testing::TestWithParam<SpreadsheetPhaseCase> {};

TEST_P(SpreadsheetPhase, TwoPiIn15DigitsReadsAsTwoPiAndNothingElseIsRounded) {
    const SpreadsheetPhaseCase& c = GetParam();
    std::string header, row;
    // Builds a header and one row spanning columns 0 to `c.column`: "sine.wav" under the wave file
    // name, the value under test in `c.column`, and empty cells in between.
    for (int column = 0; column <= c.column; ++column) {
        if (column > 0) {
            header += c.separator;
            row += c.separator;
        }
        header += ToneTable::HeaderText(column);
        row += column == kColWaveFile ? "sine.wav" : column == c.column ? c.written : "";
    }
    const CsvReadResult result = ParseToneTableCsv(header + "\n" + row + "\n", "t.csv");
    // ASSERT so that the stored text is compared only when the read result was the expected one.
    ASSERT_EQ(result.ok, c.ok) << result.error;
    if (c.ok) {
        EXPECT_EQ(result.table.CellText(1, c.column), c.stored);
    }
}

// Only the exact 15-digit text, with a point or a decimal comma, becomes full 2 pi, in the first,
// a middle and the last phase column; "6.2832" and the 14-digit rounding stay refused, and a
// harmonic column keeps the text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadsheetPhase,
    ::testing::Values(SpreadsheetPhaseCase{"two pi in 15 digits", ',', PhaseColumn(1),
                                           "6.28318530717959", true, "6.283185307179586"},
                      SpreadsheetPhaseCase{"two pi in 15 digits in the last phase column", ',',
                                           PhaseColumn(kHarmonicCount), "6.28318530717959", true,
                                           "6.283185307179586"},
                      SpreadsheetPhaseCase{"two pi in 15 digits with a decimal comma", ';',
                                           PhaseColumn(3), "6,28318530717959", true,
                                           "6.283185307179586"},
                      SpreadsheetPhaseCase{"two pi itself stays", ',', PhaseColumn(1),
                                           "6.283185307179586", true, "6.283185307179586"},
                      SpreadsheetPhaseCase{"a shorter rounding of two pi is still refused", ',',
                                           PhaseColumn(1), "6.2832", false, ""},
                      SpreadsheetPhaseCase{"14 digits of two pi rounded up are still refused", ',',
                                           PhaseColumn(1), "6.2831853071796", false, ""},
                      SpreadsheetPhaseCase{"the same text in a harmonic column is kept as written",
                                           ',', HarmonicColumn(2), "6.28318530717959", true,
                                           "6.28318530717959"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the readable case name becomes '_'.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace brimsol

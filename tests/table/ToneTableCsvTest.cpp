/*
 * Checks the CSV reading and writing of the tone table. A formatted table must parse back to the
 * same cells. The parser must accept comma, semicolon or tab separators, quoted cells, a byte
 * order mark and CRLF line ends, and every refused text must give one message naming the file, the
 * line and the problem. Parameterized suites hold the accepted and refused texts, and PrintTo
 * labels each case by its name. Settings records before the header are matched in any case and
 * written back in their own spelling. File tests use a temporary folder for round trips,
 * unreadable paths and a failed write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "support/TempFolder.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

// Joins ToneTable::HeaderText for the first columns columns with commas, putting a comma before
// every column but the first, so the default gives the full header record with no trailing
// separator.
std::string HeaderLine(int columns = kColumnCount) {
    std::string line;
    for (int c = 0; c < columns; ++c) line += (c ? "," : "") + ToneTable::HeaderText(c);
    return line;
}

// The default table is the header and two voice rows, sine.wav and blank. Each row of 54 cells is
// its first text followed by 53 commas for the empty rest, and every record ends with a line feed,
// the last included.
TEST(ToneTableCsvFormat, TheStartUpTableIsTheHeaderAndTwoRowsOf54Cells) {
    const std::string csv = FormatToneTableCsv(ToneTable());
    const std::string commas(53, ',');
    EXPECT_EQ(csv, HeaderLine() + "\nsine.wav" + commas + "\nblank" + commas + "\n");
}

TEST(ToneTableCsvRoundTrip, EveryCellComesBackExactly) {
    test::TempFolder folder;
    // The wave-file and modulation names are made as real files, because a name cell is only
    // accepted when it is blank, sine.wav or an existing file. The first name needs quoting for
    // its comma, quotes and line feed; the second keeps its leading and trailing spaces.
    const std::string odd = folder.Write("a, \"quoted\"\nname .wav", "x");
    const std::string spaced = folder.Write(" lead and trail ", "x");
    ToneTable table;
    // Six rows are the header and voice rows 1 to 5, so every row set below exists.
    table.SetRowCount(6);
    table.SetCellText(1, kColWaveFile, odd);
    table.SetCellText(1, kColAmModulation, spaced);
    table.SetCellText(1, kColFmModulation, "Sine.WAV");
    table.SetCellText(1, kColMainFrequency, "440.5");
    table.SetCellText(1, kColMainVolume, "1.2.3");
    table.SetCellText(2, kColWaveFile, "blank");
    table.SetCellText(3, PhaseColumn(25), "6.283185307179586");
    // File("") names the folder itself, so this cell holds the folder path.
    table.SetCellText(4, kColWaveFile, folder.File(""));
    table.SetCellText(5, HarmonicColumn(25), ".");
    // First the text path: format, then parse. The label t.csv only shows up in error messages.
    const CsvReadResult back = ParseToneTableCsv(FormatToneTableCsv(table), "t.csv");
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.table, table);

    const std::string path = folder.File("table.csv");
    std::string error;
    // Then the disk path. The written file must read back equal and hold exactly the formatted
    // text, so writing adds nothing around it.
    ASSERT_TRUE(WriteToneTableCsv(table, path, error)) << error;
    const CsvReadResult read = ReadToneTableCsv(path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.table, table);
    EXPECT_EQ(test::ReadWholeFile(path), FormatToneTableCsv(table));
}

// One accepted text and the cells expected in its voice rows. Columns past each inner vector,
// including columns the header leaves out, must read as empty.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>>
        rows;  // expected cells of rows 1, 2, ... (leading columns)
};

// Names a case by its label in test output rather than printing its raw text.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneTableCsvParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ToneTableCsvParse, ReadsTheRecordsAsRows) {
    const ParseCase& c = GetParam();
    const CsvReadResult result = ParseToneTableCsv(c.text, "t.csv");
    ASSERT_TRUE(result.ok) << result.error;
    // Row 0 is the header, so a text with n records after the header gives n + 1 rows.
    ASSERT_EQ(result.table.RowCount(), static_cast<int>(c.rows.size()) + 1);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        for (int column = 0; column < kColumnCount; ++column) {
            // Columns past those listed for a row are expected empty.
            const std::string expected = column < static_cast<int>(c.rows[r].size())
                                             ? c.rows[r][static_cast<std::size_t>(column)]
                                             : "";
            EXPECT_EQ(result.table.CellText(static_cast<int>(r) + 1, column), expected)
                << "row " << r + 1 << " column " << column;
        }
    }
}

// Each case shows one tolerated form: a leading byte order mark, CRLF ends, no final newline, a
// header without rows, quoted cells, records shorter than the header, an empty line read as a row
// of empty cells, and semicolon or tab separators. A header may name only its leading columns.
// Only in a semicolon file is a comma inside a number cell a decimal mark, so 1000,5 is stored as
// 1000.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToneTableCsvParse,
    ::testing::Values(
        ParseCase{"byte order mark",
                  "\xEF\xBB\xBFWave file name,Main Volume\nsine.wav,100\n",
                  {{"sine.wav", "100"}}},
        ParseCase{"crlf",
                  "Wave file name,Main Volume\r\nsine.wav,100\r\nblank,\r\n",
                  {{"sine.wav", "100"}, {"blank"}}},
        ParseCase{
            "no final newline", "Wave file name,Main Volume\nsine.wav,100", {{"sine.wav", "100"}}},
        ParseCase{"header only", "Wave file name\n", {}},
        ParseCase{"quoted cells",
                  "\"Wave file name\",\"Main Volume\"\n\"sine.wav\",\"1\"\n",
                  {{"sine.wav", "1"}}},
        ParseCase{"short record", HeaderLine() + "\nsine.wav,5\n", {{"sine.wav", "5"}}},
        ParseCase{"empty cells",
                  "Wave file name,Main Volume,AM modulation\n,,\nsine.wav\n",
                  {{"", "", ""}, {"sine.wav"}}},
        ParseCase{"empty line is a row of empty cells",
                  "Wave file name\nsine.wav\n\nblank\n",
                  {{"sine.wav"}, {""}, {"blank"}}},
        ParseCase{"semicolons with decimal commas in number cells",
                  "Wave file name;Main Volume;AM modulation;FM modulation;Main Frequency\n"
                  "sine.wav;1000,5;;;440,25\nblank;7;;;\n",
                  {{"sine.wav", "1000.5", "", "", "440.25"}, {"blank", "7", "", "", ""}}},
        ParseCase{"semicolons with quoted cells, a byte order mark and crlf",
                  "\xEF\xBB\xBF\"Wave file name\";\"Main Volume\"\r\n\"sine.wav\";\"2,5\"\r\n",
                  {{"sine.wav", "2.5"}}},
        ParseCase{"semicolons with decimal points",
                  "Wave file name;Main Volume\nsine.wav;2.5\n",
                  {{"sine.wav", "2.5"}}},
        ParseCase{
            "tabs", "Wave file name\tMain Volume\nsine.wav\t100.5\n", {{"sine.wav", "100.5"}}},
        ParseCase{"all 54 columns",
                  HeaderLine() + "\n" + "sine.wav,1,,,440" + std::string(49, ',') + "6.2\n",
                  {[] {
                      // After sine.wav and 1 come two empty cells and 440 in column 4. The 49
                      // commas then leave columns 5 to 52 empty and put 6.2 in column 53, the
                      // last.
                      std::vector<std::string> cells(kColumnCount);
                      cells[0] = "sine.wav";
                      cells[1] = "1";
                      cells[4] = "440";
                      cells[53] = "6.2";
                      return cells;
                  }()}}));

// The name holds a comma, quotes and a CR LF pair. The loop wraps it in quotes and doubles each
// inner quote, so the parser must undo both and keep the CR LF inside the cell instead of ending
// the record there.
TEST(ToneTableCsvParse, QuotedCellsKeepCommasQuotesAndLineBreaks) {
    test::TempFolder folder;
    const std::string name = folder.Write("a,\"b\"\r\nc.wav", "x");
    std::string quoted = "\"";
    for (char ch : name) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    quoted += "\"";
    const CsvReadResult result =
        ParseToneTableCsv("Wave file name,Main Volume\r\n" + quoted + ",7\r\n", "t.csv");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.table.RowCount(), 2);
    EXPECT_EQ(result.table.CellText(1, kColWaveFile), name);
    EXPECT_EQ(result.table.CellText(1, kColMainVolume), "7");
}

// A refused text and the exact message it must give.
struct ErrorCase {
    const char* name;
    std::string text;
    std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Settings records come before the header and their names match in any case, as sample RATE (hz)
// shows. They are written back before the header in their own spelling, in a fixed order. Empty
// settings add nothing, and a name given again in another case is still a repeat.
TEST(ToneTableCsvSettings, SoundSettingRecordsAreReadInAnyCaseAndWrittenBackWhenGiven) {
    const std::string records =
        "sample RATE (hz),44100\nSample format,24-bit\nMIX,precise\nDither,TPDF\n"
        "Dither seed,7\nFade in (ms),10\nFade out (ms),2.5\nFade shape,linear\n";
    const CsvReadResult read = ParseToneTableCsv(records + "Wave file name\n", "t.csv");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.settings.sampleRate, "44100");
    EXPECT_EQ(read.settings.sampleFormat, "24-bit");
    EXPECT_EQ(read.settings.mix, "precise");
    EXPECT_EQ(read.settings.dither, "TPDF");
    EXPECT_EQ(read.settings.ditherSeed, "7");
    EXPECT_EQ(read.settings.fadeIn, "10");
    EXPECT_EQ(read.settings.fadeOut, "2.5");
    EXPECT_EQ(read.settings.fadeShape, "linear");
    // Only the part before the header is compared, since that is where the settings records go.
    const std::string written = FormatToneTableCsv(ToneTable(), read.settings);
    EXPECT_EQ(written.substr(0, written.find("Wave file name")),
              "Sample rate (Hz),44100\nSample format,24-bit\nMix,precise\nDither,TPDF\n"
              "Dither seed,7\nFade in (ms),10\nFade out (ms),2.5\nFade shape,linear\n");
    // Without them a file is written as it always was.
    EXPECT_EQ(FormatToneTableCsv(ToneTable(), TableSettings{}), FormatToneTableCsv(ToneTable()));
    const CsvReadResult twice =
        ParseToneTableCsv("Mix,precise\nmix,classic\nWave file name\n", "t.csv");
    EXPECT_EQ(twice.error, "t.csv:2: the setting \"Mix\" is given twice");
}

class ToneTableCsvError : public ::testing::TestWithParam<ErrorCase> {};

// Each message has the form file:line: problem, with the label passed to the parser as the file.
TEST_P(ToneTableCsvError, NamesTheFileTheLineAndTheProblem) {
    const ErrorCase& c = GetParam();
    const CsvReadResult result = ParseToneTableCsv(c.text, "t.csv");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
}

// Unlike settings names, the header is matched exactly and in its case, and an extra header column
// is counted, giving 55. Number cells give their accepted range: Main Volume from 0 to below
// 32767, Main Frequency from 0.00001 to below 50000, and phase from 0 to 6.283185307179586. A
// decimal comma splits a cell in a comma file, is not a decimal mark in a tab file, and is quoted
// as written in a semicolon file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToneTableCsvError,
    ::testing::Values(
        ErrorCase{"empty file", "",
                  "t.csv:1: the file is empty; it must begin with the header record"},
        ErrorCase{"only a byte order mark", "\xEF\xBB\xBF",
                  "t.csv:1: the file is empty; it must begin with the header record"},
        ErrorCase{"wrong header", "Wave file name,Main Frequency\n",
                  "t.csv:1: header column 2 is \"Main Frequency\"; expected \"Main Volume\""},
        ErrorCase{"header in another case", "wave file name\n",
                  "t.csv:1: header column 1 is \"wave file name\"; expected \"Wave file name\""},
        ErrorCase{"header too long", HeaderLine() + ",extra\n",
                  "t.csv:1: the header has 55 columns; a table has at most 54"},
        ErrorCase{"long record", "Wave file name,Main Volume\nsine.wav,1\nsine.wav,1,\n",
                  "t.csv:3: row 2 has 3 cells, more than the 2 columns of the header"},
        ErrorCase{"bad main frequency",
                  "Wave file name,Main Volume,AM modulation,FM modulation,Main "
                  "Frequency\nsine.wav,,,,440\nsine.wav,,,,abc\n",
                  "t.csv:3: row 2, column \"Main Frequency\": \"abc\" is not accepted (expected "
                  "digits with at most "
                  "one point, from 0.00001 to below 50000)"},
        ErrorCase{"bad volume", "Wave file name,Main Volume\nsine.wav,32767\n",
                  "t.csv:2: row 1, column \"Main Volume\": \"32767\" is not accepted (expected "
                  "digits with at most one "
                  "point, from 0 to below 32767)"},
        ErrorCase{"unknown setting", "Durration,2\nWave file name\n",
                  "t.csv:1: \"Durration\" is neither a setting (Duration (in seconds), Main Freq "
                  "starts at harmonic N, Volume Adjust, Play Wave File, Sample rate (Hz), "
                  "Sample format, Mix, Dither, Dither seed, Fade in (ms), Fade out (ms), "
                  "Fade shape) nor the header record, which begins with \"Wave file name\""},
        ErrorCase{"setting given twice", "Volume Adjust,2\nvolume adjust,3\nWave file name\n",
                  "t.csv:2: the setting \"Volume Adjust\" is given twice"},
        ErrorCase{"setting with two values", "Volume Adjust,2,3\nWave file name\n",
                  "t.csv:1: the setting \"Volume Adjust\" has more than one value"},
        ErrorCase{"play switch that is neither yes nor no",
                  "Play Wave File,maybe\nWave file name\n",
                  "t.csv:1: the setting \"Play Wave File\" is \"maybe\"; expected yes or no"},
        ErrorCase{"settings without a header", "Volume Adjust,2\n",
                  "t.csv:1: the file ends before the header record"},
        ErrorCase{"bad phase", HeaderLine() + "\nsine.wav" + std::string(53, ',') + "7\n",
                  "t.csv:2: row 1, column \"phase 25\": \"7\" is not accepted (expected digits "
                  "with at most one point, "
                  "from 0 to 6.283185307179586)"},
        ErrorCase{"unterminated quote", "Wave file name\nsine.wav\n\"sine.wav\nblank\n",
                  "t.csv:3: a quoted field that is never closed"},
        ErrorCase{"text after a closing quote", "Wave file name\n\"sine.wav\"x\n",
                  "t.csv:2: text after the closing quote of a field"},
        ErrorCase{"quote inside a field", "Wave file name\nsi\"ne.wav\n",
                  "t.csv:2: a quote inside a field that does not begin with one"},
        ErrorCase{"a separator that is none of the three", "Wave file name|Main Volume\n",
                  "t.csv:1: the header cell \"Wave file name\" is followed by \"|\"; cells are "
                  "separated by \",\", \";\" or a tab"},
        ErrorCase{"a decimal comma in a comma-separated file is two cells",
                  "Wave file name,Main Volume\nsine.wav,1,5\n",
                  "t.csv:2: row 1 has 3 cells, more than the 2 columns of the header"},
        ErrorCase{"a comma in a tab-separated file is no decimal mark",
                  "Wave file name\tMain Volume\nsine.wav\t1,5\n",
                  "t.csv:2: row 1, column \"Main Volume\": \"1,5\" is not accepted (expected "
                  "digits with at most one point, from 0 to below 32767)"},
        ErrorCase{"a bad number in a semicolon file is quoted as written",
                  "Wave file name;Main Volume\nsine.wav;1,5x\n",
                  "t.csv:2: row 1, column \"Main Volume\": \"1,5x\" is not accepted (expected "
                  "digits with at most one point, from 0 to below 32767)"},
        ErrorCase{"a semicolon file checks its header too", "Wave file name;Volume\n",
                  "t.csv:1: header column 2 is \"Volume\"; expected \"Main Volume\""},
        ErrorCase{"lone carriage return", "Wave file name\rsine.wav\n",
                  "t.csv:1: a carriage return that is not followed by a line feed"}));

TEST(ToneTableCsvParse, ErrorLinesCountTheLineBreaksInsideQuotedCells) {
    test::TempFolder folder;
    const std::string name = folder.Write("two\nlines.wav", "x");
    const CsvReadResult result =
        ParseToneTableCsv("Wave file name,Main Volume\n\"" + name + "\",1\nsine.wav,x\n", "t.csv");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(
        result.error,
        "t.csv:4: row 2, column \"Main Volume\": \"x\" is not accepted (expected digits with at "
        "most one point, from 0 to below 32767)");
}

// A read that fails is reported as Cannot read file, the path and the system's error text, both
// for a missing file and for a directory.
TEST(ToneTableCsvRead, AnUnreadableFileIsAnErrorNamingIt) {
    test::TempFolder folder;
    const std::string missing = folder.File("missing.csv");
    CsvReadResult result = ReadToneTableCsv(missing);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Cannot read file " + missing + ": No such file or directory");
    result = ReadToneTableCsv(folder.Path().string());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Cannot read file " + folder.Path().string() + ": Is a directory");
}

// When reading from disk, the path takes the place of the label in front of the line number.
TEST(ToneTableCsvRead, ErrorsAreLabelledWithThePath) {
    test::TempFolder folder;
    const std::string path = folder.Write("bad.csv", "Wave file name\nsine.wav\n\"x\n");
    const CsvReadResult result = ReadToneTableCsv(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, path + ":3: a quoted field that is never closed");
}

// The write must replace old contents, give the new file the default mode, and leave nothing
// behind when it fails.
TEST(ToneTableCsvWrite, ReplacesAnExistingFileAndLeavesItWhenTheFolderIsMissing) {
    test::TempFolder folder;
    const std::string path = folder.Write("t.csv", "old");
    std::string error;
    ASSERT_TRUE(WriteToneTableCsv(ToneTable(), path, error)) << error;
    EXPECT_EQ(test::ReadWholeFile(path), FormatToneTableCsv(ToneTable()));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The umask can only be read by setting it, so it is set and at once restored.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The file must have 0666 less the umask bits: with a umask of 022, that is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    // A missing folder makes the write fail, and the message carries the system's error text.
    const std::string nowhere = folder.File("no/such/folder/t.csv");
    EXPECT_FALSE(WriteToneTableCsv(ToneTable(), nowhere, error));
    EXPECT_EQ(error, "Cannot write file " + nowhere + ": No such file or directory");
    // Only the written file is left in the folder: no temporary files.
    int entries = 0;
    // Counts the folder's entries; only t.csv may be there after both writes.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace brimsol

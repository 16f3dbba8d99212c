// brimsol-render --set-phases and --set-harmonics with --write-table, through the program:
// the written table against the formulas, a render of it with -o and --report, the settings
// and wave file names it keeps, and the arguments it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "support/Commands.h"
#include "support/TempFolder.h"
#include "table/NumberScan.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

// The program's path comes from the build, through the BRIMSOL_RENDER_PATH macro.
const std::string kRender = BRIMSOL_RENDER_PATH;
// Row 1 fills the main column and harmonics 2 to 25, so phases 1 to 25 are checked.
constexpr int kPartials = 25;

// A run ending without a normal exit gives -1, never a status a case expects.
int ExitCode(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// std::fmod keeps the sign of its argument, so a negative remainder is shifted up by 2π into [0,
// 2π). For example, -π·2·1/25 ≈ -0.2513 becomes ≈ 6.0319.
double Wrapped(double phase) {
    const double r = std::fmod(phase, 2 * std::numbers::pi);
    return r < 0 ? r + 2 * std::numbers::pi : r;
}

class TableDesignCli : public ::testing::Test {
protected:
    // The table lives in a/ and b/ starts empty, so names written from b/ must be rewritten
    // relative to b/. m_table keeps the table so that refusals can prove a/t.csv unchanged.
    void SetUp() override {
        // 25 equal harmonics of 100 Hz, a row of a shape file named relatively, a blank row.
        ToneTable table;
        table.SetRowCount(4);
        table.SetCellText(1, kColWaveFile, "sine.wav");
        table.SetCellText(1, kColMainFrequency, "100");
        table.SetCellText(1, kColMainVolume, "1000");
        for (int k = 2; k <= kPartials; ++k) table.SetCellText(1, HarmonicColumn(k), "1000");
        table.SetCellText(2, kColWaveFile, "shape.wav");
        table.SetCellText(2, kColMainFrequency, "200");
        table.SetCellText(2, kColMainVolume, "3000");
        table.SetCellText(3, kColWaveFile, "blank");
        TableSettings settings;
        settings.duration = "2.5";
        settings.harmonicN = "1";
        std::filesystem::create_directory(m_folder.File("a"));
        std::filesystem::create_directory(m_folder.File("b"));
        m_folder.Write("a/t.csv", FormatToneTableCsv(table, settings));
        m_table = table;
    }

    std::string In(const std::string& command) const {
        return "cd " + test::Quoted(m_folder.Path().string()) + " && " + command;
    }
    std::string Render(const std::string& arguments) const {
        return In(test::Quoted(kRender) + " " + arguments);
    }
    // Reads a CSV by its path relative to the temporary folder.
    CsvReadResult Written(const std::string& name) const {
        return ReadToneTableCsv(m_folder.File(name));
    }

    test::TempFolder m_folder;
    ToneTable m_table;
};

// Schroeder's minus scheme puts partial k at -π·k·(k−1)/25, wrapped into [0, 2π). For k = 2 that
// is -0.2513, written as ≈ 6.0319. No b/out.wav may appear, since nothing is rendered without -o.
TEST_F(TableDesignCli, SetPhasesWritesTheTableWithSchroedersPhasesAndRendersNothing) {
    ASSERT_EQ(ExitCode(Render("a/t.csv --set-phases schroeder- --write-table b/out.csv")), 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("b/out.wav")));
    const CsvReadResult out = Written("b/out.csv");
    ASSERT_TRUE(out.ok) << out.error;
    for (int k = 1; k <= kPartials; ++k) {
        const double phase = DecimalToDouble(out.table.CellText(1, PhaseColumn(k)));
        EXPECT_NEAR(phase, Wrapped(-std::numbers::pi * k * (k - 1) / kPartials), 1e-9) << k;
    }
    // The shaped row has one sounding partial, so Schroeder's phase 1 is 0; the blank row
    // stays blank, and the amplitudes are as they were.
    EXPECT_EQ(out.table.CellText(2, PhaseColumn(1)), "0");
    EXPECT_EQ(out.table.CellText(2, PhaseColumn(2)), "");
    EXPECT_TRUE(out.table.IsBlankRow(3));
    for (int k = 2; k <= kPartials; ++k)
        EXPECT_EQ(out.table.CellText(1, HarmonicColumn(k)), "1000");
    // The settings as the table had them; the shape named from the written table's folder.
    EXPECT_EQ(out.settings.duration, std::optional<std::string>("2.5"));
    EXPECT_EQ(out.table.CellText(2, kColWaveFile), "../a/shape.wav");
}

// Sawtooth sets harmonic k to 1000/k. The check is exact equality, so the written decimal must
// read back as the same double.
TEST_F(TableDesignCli, SetHarmonicsThenPhasesWithARenderOfTheWrittenTable) {
    const std::string report = test::RunText(
        Render("a/t.csv --set-harmonics sawtooth --set-phases lowest-peak --write-table "
               "b/out.csv -o b/out.wav -d 1 -q --report"));
    const CsvReadResult out = Written("b/out.csv");
    ASSERT_TRUE(out.ok) << out.error;
    for (int k = 2; k <= kPartials; ++k) {
        EXPECT_EQ(DecimalToDouble(out.table.CellText(1, HarmonicColumn(k))), 1000.0 / k) << k;
    }
    // -d 1 is what the render used, so the written table says so.
    EXPECT_EQ(out.settings.duration, std::optional<std::string>("1"));
    ASSERT_TRUE(std::filesystem::exists(m_folder.File("b/out.wav")));
    // At -d 1 the render holds 96000 samples.
    EXPECT_NE(report.find("samples: 96000\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\ncrest_db: "), std::string::npos) << report;
}

// Lowest-peak must reach a crest of at most 4 dB, while schroeder+ lands near 5.6. The offset 11
// is the length of "\ncrest_db: ".
TEST_F(TableDesignCli, LowestPeakReaches4DbOnTheRenderedFile) {
    const std::string report = test::RunText(
        Render("a/t.csv --set-phases lowest-peak --write-table b/lp.csv -o b/lp.wav -d 1 -q "
               "--report"));
    const std::size_t at = report.find("\ncrest_db: ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_LE(std::stod(report.substr(at + 11)), 4.0) << report;
    const std::string schroeder = test::RunText(
        Render("a/t.csv --set-phases schroeder+ --write-table b/s.csv -o b/s.wav -d 1 -q "
               "--report"));
    const std::size_t s = schroeder.find("\ncrest_db: ");
    ASSERT_NE(s, std::string::npos) << schroeder;
    EXPECT_NEAR(std::stod(schroeder.substr(s + 11)), 5.6, 0.05) << schroeder;
}

// The first "-" writes the table to standard output and the second reads it from standard input.
// rolloff:6 puts harmonic 2 at 1000·10^(−6·log2(2)/20) ≈ 501.19. The cosine scheme's phase 7 must
// be written as π/2 in full.
TEST_F(TableDesignCli, TheTableMayBeReadFromStandardInputAndWrittenToStandardOutput) {
    const std::string text = test::RunText(
        Render("--set-harmonics rolloff:6 --set-phases cosine --write-table - - < a/t.csv"));
    const CsvReadResult out = ParseToneTableCsv(text, "standard output");
    ASSERT_TRUE(out.ok) << out.error << text;
    EXPECT_EQ(DecimalToDouble(out.table.CellText(1, HarmonicColumn(2))),
              1000.0 * std::pow(10.0, -6.0 * std::log2(2.0) / 20.0));
    EXPECT_EQ(out.table.CellText(1, PhaseColumn(7)), "1.5707963267948966");
    // Names from standard input are the current folder's, and so is standard output.
    EXPECT_EQ(out.table.CellText(2, kColWaveFile), "shape.wav");
}

// The table can be its own output. Running random:3 again must give the same first phase, so the
// seed alone fixes the phases.
TEST_F(TableDesignCli, TheTableMayBeReplacedInPlace) {
    ASSERT_EQ(ExitCode(Render("a/t.csv --set-phases random:3 --write-table a/t.csv")), 0);
    const CsvReadResult out = Written("a/t.csv");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_NE(out.table.CellText(1, PhaseColumn(1)), "");
    EXPECT_EQ(out.table.CellText(2, kColWaveFile), "shape.wav");
    // The same seed, the same table.
    ASSERT_EQ(ExitCode(Render("a/t.csv --set-phases random:3 --write-table b/again.csv")), 0);
    EXPECT_EQ(Written("b/again.csv").table.CellText(1, PhaseColumn(1)),
              out.table.CellText(1, PhaseColumn(1)));
}

// Each listed text must appear somewhere in the help.
TEST_F(TableDesignCli, TheHelpNamesTheOptionsAndTheirValues) {
    const std::string help = test::RunText(Render("--help"));
    for (const char* text : {"--set-phases SCHEME", "schroeder+, schroeder-, newman, lowest-peak",
                             "--set-harmonics SERIES", "rolloff:DB", "--write-table FILE",
                             "--set-phases lowest-peak --write-table", "crest factor"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text << " in:\n" << help;
    }
}

// status is 2 for refused arguments or tables, and 1 when the output cannot be written, as with
// the missing folder c/.
struct RefusedCase {
    const char* name;
    const char* arguments;
    int status;
    const char* message;
};

class TableDesignCliRefuses : public TableDesignCli,
                              public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TableDesignCliRefuses, WithItsStatusAndAMessageAndWritesNothing) {
    const RefusedCase& c = GetParam();
    EXPECT_EQ(ExitCode(Render(std::string(c.arguments) + " > out.txt 2> err.txt")), c.status);
    const std::string err = test::ReadWholeFile(m_folder.File("err.txt"));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(test::ReadWholeFile(m_folder.File("out.txt")).empty());
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("b/out.csv")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("b/out.wav")));
    EXPECT_EQ(ReadToneTableCsv(m_folder.File("a/t.csv")).table, m_table);
}

// rolloff:-40 rises instead of falling: harmonic 2 becomes 1000·10^(40/20) = 100000, past 32767,
// so the refusal names row 1 and a harmonic column.
INSTANTIATE_TEST_SUITE_P(
    Arguments, TableDesignCliRefuses,
    ::testing::Values(
        RefusedCase{"AnUnknownScheme", "a/t.csv --set-phases bogus --write-table b/out.csv", 2,
                    "--set-phases: \"bogus\" is not a phase scheme; it takes one of sine,"},
        RefusedCase{"RandomWithoutASeed", "a/t.csv --set-phases random --write-table b/out.csv", 2,
                    "random:SEED"},
        RefusedCase{"AnUnknownSeries", "a/t.csv --set-harmonics saw --write-table b/out.csv", 2,
                    "--set-harmonics: \"saw\" is not a harmonic series"},
        RefusedCase{"ARolloffWithoutItsDb",
                    "a/t.csv --set-harmonics rolloff --write-table b/out.csv", 2, "rolloff:DB"},
        RefusedCase{"ASchemeWithoutWriteTable", "a/t.csv --set-phases sine", 2,
                    "--set-phases needs --write-table OUT.csv"},
        RefusedCase{"TheSameFileForTheTableAndTheSound",
                    "a/t.csv --set-phases sine --write-table b/out.wav -o b/out.wav", 2,
                    "name the same file"},
        RefusedCase{"TheSoundOverTheTable",
                    "a/t.csv --set-phases sine --write-table b/out.csv -o a/t.csv", 2,
                    "is the table file"},
        RefusedCase{"TheTableOnStandardOutputWithASound",
                    "a/t.csv --set-phases sine --write-table - -o b/out.wav", 2,
                    "name a file for the table"},
        RefusedCase{"AReportWithoutASound",
                    "a/t.csv --set-phases sine --write-table b/out.csv --report", 2,
                    "give -o OUT.wav"},
        RefusedCase{"NoTable", "--set-phases sine --write-table b/out.csv", 2,
                    "a table file is required"},
        RefusedCase{"AMissingTable", "a/none.csv --set-phases sine --write-table b/out.csv", 2,
                    "a/none.csv"},
        RefusedCase{"ARisingRolloffAboveFullScale",
                    "a/t.csv --set-harmonics rolloff:-40 --write-table b/out.csv", 2,
                    "row 1, column \"harmonic"},
        RefusedCase{"AFolderThatDoesNotExist", "a/t.csv --set-phases sine --write-table c/out.csv",
                    1, "c/out.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol

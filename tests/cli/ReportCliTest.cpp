// brimsol-render --report, through the program: after a render, and on a file alone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Commands.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

const std::string kRender = BRIMSOL_RENDER_PATH;

// std::system returns a wait status, not the program's exit code; a run that ends without exiting
// normally, for example by a signal, gives -1, so it can never pass for the codes 1 and 2 that the
// tests expect.
int ExitCode(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets a fresh temporary folder holding t.csv, and all commands run inside that folder,
// so the relative names t.csv, out.wav and lib resolve there.
class ReportCli : public ::testing::Test {
protected:
    // Only rows 1 and 2 are filled. At 20000 each, the two voices add up to as much as 40000 where
    // their peaks meet, above the 32767 a 16-bit sample can hold, so the render must clamp.
    void SetUp() override {
        // Two voices of 20000 whose sum passes full scale.
        ToneTable table;
        table.SetRowCount(3);
        for (int row = 1; row <= 2; ++row) {
            table.SetCellText(row, kColWaveFile, "sine.wav");
            table.SetCellText(row, kColMainFrequency, row == 1 ? "500" : "750");
            table.SetCellText(row, kColMainVolume, "20000");
        }
        m_folder.Write("t.csv", FormatToneTableCsv(table));
    }

    // The folder path goes through test::Quoted before the shell sees it, and && makes the command
    // run only if the cd succeeded.
    std::string In(const std::string& command) const {
        return "cd " + test::Quoted(m_folder.Path().string()) + " && " + command;
    }

    test::TempFolder m_folder;
};

// -d 0.25 giving "samples: 24000" matches a rate of 96000 (0.25 × 96000). The clamped count is
// taken from the file's own bytes, so the report's clamped_samples must equal what the file holds.
// The test never counts it from the tone table.
TEST_F(ReportCli, AfterARenderItReportsTheWrittenFileAndAloneTheSame) {
    const std::string report =
        test::RunText(In(test::Quoted(kRender) + " t.csv -o out.wav -d 0.25 -q --report"));
    const auto data = test::DataChunkOf(test::ReadFileBytes(m_folder.File("out.wav")));
    ASSERT_TRUE(data.has_value()) << report;
    std::uint64_t clamped = 0;
    // Samples are little-endian 16-bit pairs; the i + 1 < size bound stops before a lone trailing
    // byte.
    for (std::size_t i = 0; i + 1 < data->size(); i += 2) {
        const auto s = static_cast<std::int16_t>(test::Le16(*data, i));
        if (s == 32767 || s == -32768) ++clamped;
    }
    // Without at least one clamped sample, a report of "clamped_samples: 0" would match trivially,
    // so the test stops here.
    ASSERT_GT(clamped, 0u);
    EXPECT_NE(report.find("samples: 24000\n"), std::string::npos) << report;
    EXPECT_NE(report.find("peak_dbfs: 0.0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("clamped_samples: " + std::to_string(clamped) + "\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("spectral_peak_1: "), std::string::npos) << report;

    // The whole text must match byte for byte, so the report printed after a render holds nothing
    // that a report on the file alone lacks.
    EXPECT_EQ(test::RunText(In(test::Quoted(kRender) + " --report out.wav")), report);
    // --report before the table takes the table as the table.
    EXPECT_EQ(test::RunText(In(test::Quoted(kRender) + " --report t.csv -o again.wav -d 0.25 -q")),
              report);
}

// Where FFTW cannot be loaded (here an empty file stands in for it), the levels are still
// reported and the spectrum is an error, not an empty list of peaks.
TEST_F(ReportCli, WithoutFftwReportsTheLevelsAndFailsOnTheSpectrum) {
    // LD_LIBRARY_PATH=lib makes the dynamic loader find this empty file first under FFTW's name,
    // and it fails to load it.
    std::filesystem::create_directory(m_folder.File("lib"));
    m_folder.Write("lib/libfftw3.so.3", "");
    const std::string without = "LD_LIBRARY_PATH=lib " + test::Quoted(kRender);
    // The render with --report exits 1, yet the wave file is still written: more than the 44 bytes
    // of a bare PCM wave header. The report alone on that file exits 2.
    EXPECT_EQ(ExitCode(In(without + " t.csv -o out.wav -d 0.25 -q --report > a.txt 2> a.err")), 1);
    EXPECT_TRUE(test::ReadWholeFile(m_folder.File("out.wav")).size() > 44);
    EXPECT_EQ(ExitCode(In(without + " --report out.wav > b.txt 2> b.err")), 2);
    // Both runs must print the levels on standard output, list no spectral peak, and name the
    // loader failure on standard error.
    for (const char* name : {"a", "b"}) {
        const std::string out = test::ReadWholeFile(m_folder.File(std::string(name) + ".txt"));
        const std::string err = test::ReadWholeFile(m_folder.File(std::string(name) + ".err"));
        EXPECT_NE(out.find("peak_dbfs: 0.0\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("spectral_peak"), std::string::npos) << out;
        EXPECT_NE(err.find("The spectrum needs libfftw3.so.3, which could not be loaded: "),
                  std::string::npos)
            << err;
    }
}

// Without libebur128 the report holds everything but the loudness, and the run fails on it
// with the loader's sentence, as it does without FFTW.
TEST_F(ReportCli, WithoutLibebur128ReportsAllButTheLoudnessAndFailsOnIt) {
    std::filesystem::create_directory(m_folder.File("lib"));
    m_folder.Write("lib/libebur128.so.1", "");
    const std::string without = "LD_LIBRARY_PATH=lib " + test::Quoted(kRender);
    // Here the spectrum still works, so its peaks and every level other than the loudness must
    // appear.
    EXPECT_EQ(ExitCode(In(without + " t.csv -o out.wav -d 0.5 -q --report > a.txt 2> a.err")), 1);
    const std::string out = test::ReadWholeFile(m_folder.File("a.txt"));
    const std::string err = test::ReadWholeFile(m_folder.File("a.err"));
    EXPECT_NE(out.find("spectral_peak_1: "), std::string::npos) << out;
    // The leading newline makes each key match only at the start of a line, not inside another
    // key.
    EXPECT_NE(out.find("\nrms_dbfs: "), std::string::npos) << out;
    EXPECT_NE(out.find("\ncrest_db: "), std::string::npos) << out;
    EXPECT_EQ(out.find("loudness_lufs"), std::string::npos) << out;
    EXPECT_NE(err.find("The loudness needs libebur128.so.1, which could not be loaded: "),
              std::string::npos)
        << err;
}

// With both libraries loadable, all three readouts must be present.
TEST_F(ReportCli, PrintsTheReadoutsAfterARender) {
    const std::string report =
        test::RunText(In(test::Quoted(kRender) + " t.csv -o out.wav -d 1 -q --report"));
    for (const char* key : {"\nrms_dbfs: ", "\ncrest_db: ", "\nloudness_lufs: "})
        EXPECT_NE(report.find(key), std::string::npos) << key << report;
}

// name becomes the test's suffix, arguments follow the program path, and message is a substring
// expected on standard error.
struct RefusedCase {
    const char* name;
    const char* arguments;
    const char* message;
};

// Inheriting ReportCli gives every case the t.csv from SetUp, so "--report t.csv" names an
// existing file that is not a wave file.
class ReportCliRefuses : public ReportCli, public ::testing::WithParamInterface<RefusedCase> {};

// A refused run must exit 2 and print nothing at all on standard output.
TEST_P(ReportCliRefuses, WithExitStatus2AndAMessage) {
    const RefusedCase& c = GetParam();
    const std::string command =
        In(test::Quoted(kRender) + " " + c.arguments + " > out.txt 2> err.txt");
    EXPECT_EQ(ExitCode(command), 2);
    const std::string err = test::ReadWholeFile(m_folder.File("err.txt"));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(test::ReadWholeFile(m_folder.File("out.txt")).empty());
}

// The name generator uses each case's name, which gtest requires to be letters, digits and
// underscores only. With "-o -" the wave file would go to standard output, which the report needs.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReportCliRefuses,
    ::testing::Values(RefusedCase{"AMissingFile", "--report missing.wav", "missing.wav: "},
                      RefusedCase{"ATableThatIsNoWaveFile", "--report t.csv", "t.csv: "},
                      RefusedCase{"TheWaveFileOnStandardOutput", "t.csv -o - --report",
                                  "--report prints on standard output"},
                      RefusedCase{"AFileAndATable", "--report x.wav t.csv", "takes no table"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol

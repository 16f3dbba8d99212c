/*
 * Checks MakeWaveFile end to end. The central test requires its output to equal, byte for byte, a
 * reference made by calling RenderVoice row by row on one zeroed buffer and writing that with
 * CRiffWaveFile. Other tests cover silence from empty tables, sample counts, cancelling before
 * rendering, during it and while a source is being read, replacing an existing file without
 * changing its mode, failing on unwritable paths before any rendering, warnings about unreadable
 * sources and non-16-bit formats, and rejecting out-of-range settings. The fixture writes four
 * small source waves into a scratch folder, and RichTable builds a table around them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "job/MakeWaveJob.h"
#include "job/RowParameters.h"
#include "render/RenderVoice.h"
#include "sources/SampleSources.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {
namespace {

// The tests take the samples to start 56 bytes into each file written by the job or by WriteWave,
// so an output of n samples is kHeaderBytes + 2 * n bytes long.
constexpr std::size_t kHeaderBytes = 56;

// Writes `samples` as a 96 kHz mono 16-bit wave file.
void WriteWave(const std::string& path, const std::vector<std::int16_t>& samples) {
    // Each sample is written as two bytes, low byte first; the casts through std::uint16_t keep
    // negative values in two's complement form.
    CRiffWaveFile file;
    ASSERT_TRUE(Succeeded(file.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite))) << path;
    std::vector<std::uint8_t> bytes;
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    std::uint32_t written = 0;
    // Gives WriteDataBytes a non-null pointer when there are no samples at all, as for empty.wav.
    static const std::uint8_t kNothing = 0;
    ASSERT_TRUE(Succeeded(file.WriteDataBytes(static_cast<std::uint32_t>(bytes.size()),
                                              bytes.empty() ? &kNothing : bytes.data(), &written)));
    ASSERT_TRUE(Succeeded(file.CloseWave()));
}

// The command's steps written out plainly: RenderVoice on the whole buffer, row by row, then
// one WriteDataBytes. The job's file must equal this one byte for byte.
std::string ReferenceFile(const ToneTable& table, const MakeWaveSettings& settings,
                          const std::string& path) {
    // All rows are mixed into one buffer that starts at zero, in row order from row 1 to the last
    // used row. A shape name that IsSineShapeName accepts leaves the shape empty with peak 0; any
    // other name is loaded and its peak measured. The AM and FM sources are loaded for every row,
    // even when their cells are empty.
    const std::uint32_t count = SampleCountForDuration(settings.duration);
    std::vector<std::int16_t> samples(count, 0);
    MixBuffer mix{samples.data(), count};
    double f[kHarmonicCount], a[kHarmonicCount], p[kHarmonicCount];
    for (int row = 1; row <= FindLastUsedRow(table); ++row) {
        SampleSource shape;
        std::uint16_t peak = 0;
        if (!IsSineShapeName(table.CellText(row, kColWaveFile))) {
            shape = LoadSampleSource(table.CellText(row, kColWaveFile));
            peak = PeakMagnitude(shape);
        }
        const SampleSource am = LoadSampleSource(table.CellText(row, kColAmModulation));
        const SampleSource fm = LoadSampleSource(table.CellText(row, kColFmModulation));
        FillRowParameters(table, row, settings.harmonicN, f, a, p);
        VoiceParams voice{kHarmonicCount, f, a, p, &shape, peak, &am, &fm, settings.volumeAdjust};
        RenderVoice(mix, voice);
    }
    std::vector<std::int16_t> copy(samples);
    WriteWave(path, copy);
    return test::ReadWholeFile(path);
}

// Decodes the little-endian samples after the header, dropping a trailing odd byte; it is used
// only to point at the first differing sample.
std::vector<std::int16_t> DataSamples(const std::string& file) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = kHeaderBytes; i + 1 < file.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(file[i]) |
                                                    (static_cast<std::uint8_t>(file[i + 1]) << 8)));
    }
    return samples;
}

// Counts the entries of a folder; the tests compare counts before and after a job to show that no
// extra file, temporary or partial, is left behind.
int FilesIn(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

class MakeWaveJob : public ::testing::Test {
protected:
    void SetUp() override {
        // A shape of one cycle (a ramp), an AM source that swells and fades, an FM source
        // that bends the period both ways, and a wave file with no samples at all.
        std::vector<std::int16_t> ramp, swell, bend;
        // The ramp runs in 50 steps of 800 from -20000 to -20000 + 49 × 800 = 19200.
        for (int i = 0; i < 50; ++i) ramp.push_back(static_cast<std::int16_t>(-20000 + i * 800));
        for (int i = 0; i < 300; ++i)
            swell.push_back(static_cast<std::int16_t>(std::lround(20000 * std::sin(i * 0.05))));
        for (int i = 0; i < 77; ++i)
            bend.push_back(static_cast<std::int16_t>((i % 11) * 1500 - 7000));
        WriteWave(m_folder.File("ramp.wav"), ramp);
        WriteWave(m_folder.File("swell.wav"), swell);
        WriteWave(m_folder.File("bend.wav"), bend);
        // A valid wave file with no samples, for the warning about sources that gave no samples.
        WriteWave(m_folder.File("empty.wav"), {});
    }

    // Sine chord, shaped voice, AM and FM voice, a blank row inside and blank rows after.
    ToneTable RichTable() const {
        // Eight rows. Row 3 holds "blank" between used rows, and rows 6 and 7 hold "blank" and
        // "BLANK" after them; the reference test expects a warning for row 3 only, so the trailing
        // rows are never loaded.
        ToneTable table;
        table.SetRowCount(8);
        const auto set = [&table](int row, int column, const std::string& text) {
            table.SetCellText(row, column, text);
        };
        set(1, kColWaveFile, "sine.wav");
        set(1, kColMainFrequency, "440");
        set(1, kColMainVolume, "12000");
        set(1, HarmonicColumn(2), "4000");
        set(1, HarmonicColumn(3), "2500.5");
        set(1, PhaseColumn(1), "1.5");
        set(1, PhaseColumn(3), "0.25");
        set(2, kColWaveFile, m_folder.File("ramp.wav"));
        set(2, kColMainFrequency, "220.5");
        set(2, kColMainVolume, "9000");
        set(2, HarmonicColumn(5), "3000");
        set(3, kColWaveFile, "blank");
        set(4, kColWaveFile, "Kludge");
        set(4, kColMainFrequency, "330");
        set(4, kColMainVolume, "15000");
        set(4, HarmonicColumn(2), "6000");
        set(4, kColAmModulation, m_folder.File("swell.wav"));
        set(4, kColFmModulation, m_folder.File("bend.wav"));
        set(5, kColWaveFile, m_folder.File("ramp.wav"));
        set(5, kColMainFrequency, "1000");
        set(5, kColMainVolume, "30000");  // drives the sum into saturation
        set(5, kColAmModulation, m_folder.File("swell.wav"));
        set(6, kColWaveFile, "blank");
        set(7, kColWaveFile, "BLANK");
        return table;
    }

    test::TempFolder m_folder;
};

// The default table and settings give 96000 samples, which is what SampleCountForDuration gives
// for 1.0; every data byte must be zero.
TEST_F(MakeWaveJob, TheStartUpTableGivesSilenceOfTheFullDuration) {
    const std::string path = m_folder.File("out.wav");
    const MakeWaveResult result = MakeWaveFile(ToneTable(), MakeWaveSettings{}, path);
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    EXPECT_EQ(result.sampleCount, 96000u);
    EXPECT_TRUE(result.warnings.empty());
    const std::string file = test::ReadWholeFile(path);
    ASSERT_EQ(file.size(), kHeaderBytes + 2 * 96000);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.find_first_not_of('\0', kHeaderBytes), std::string::npos);
}

// A "Blank" shape still gives silence even with a frequency and volume set, and so does a table of
// a single row; a duration of 0.5 gives 0.5 × 96000 = 48000 samples.
TEST_F(MakeWaveJob, AnAllBlankTableOrAHeaderOnlyTableGivesSilence) {
    ToneTable blank;
    blank.SetCellText(1, kColWaveFile, "Blank");
    blank.SetCellText(1, kColMainFrequency, "440");
    blank.SetCellText(1, kColMainVolume, "1000");
    ToneTable headerOnly;
    headerOnly.SetRowCount(1);
    for (const ToneTable& table : {blank, headerOnly}) {
        const std::string path = m_folder.File("silence.wav");
        const MakeWaveResult result = MakeWaveFile(table, MakeWaveSettings{0.5, 1, 1.0}, path);
        ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
        const std::string file = test::ReadWholeFile(path);
        ASSERT_EQ(file.size(), kHeaderBytes + 2 * 48000);
        EXPECT_EQ(file.find_first_not_of('\0', kHeaderBytes), std::string::npos);
    }
}

struct ReferenceCase {
    double duration;
    std::int32_t harmonicN;
    double volumeAdjust;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << "duration " << c.duration << " N " << c.harmonicN << " volume adjust " << c.volumeAdjust;
}

class MakeWaveJobReference : public MakeWaveJob,
                             public ::testing::WithParamInterface<ReferenceCase> {};

// The same rich table is rendered by the reference and by the job for each case, and the two files
// must be the same size and equal byte for byte.
TEST_P(MakeWaveJobReference, TheFileEqualsRenderVoiceRowByRowOnTheWholeBuffer) {
    const ReferenceCase& c = GetParam();
    const MakeWaveSettings settings{c.duration, c.harmonicN, c.volumeAdjust};
    const ToneTable table = RichTable();
    const std::string expected = ReferenceFile(table, settings, m_folder.File("reference.wav"));
    const std::string path = m_folder.File("job.wav");
    std::vector<double> reports;
    MakeWaveProgress progress;
    // Every progress fraction is recorded so the test can check that the reports never decrease
    // and that the last one is exactly 1.0.
    progress.report = [&reports](double fraction) { reports.push_back(fraction); };
    const MakeWaveResult result = MakeWaveFile(table, settings, path, progress);
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    EXPECT_EQ(result.sampleCount, SampleCountForDuration(c.duration));
    const std::string file = test::ReadWholeFile(path);
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected) << "the job's samples differ from RenderVoice's";
    if (file != expected) {
        const std::vector<std::int16_t> got = DataSamples(file), want = DataSamples(expected);
        for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
            if (got[i] != want[i]) {
                ADD_FAILURE() << "first difference at sample " << i << ": " << got[i] << " vs "
                              << want[i];
                break;
            }
        }
    }
    // The rendering is not trivially silent (unless every voice is scaled by 0), and
    // progress rose to 1.
    EXPECT_EQ(file.find_first_not_of('\0', kHeaderBytes) == std::string::npos,
              c.volumeAdjust == 0.0);
    ASSERT_FALSE(reports.empty());
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]);
    EXPECT_EQ(reports.back(), 1.0);
    // Row 3 ("blank", inside the used rows) is loaded as a file name and warned about.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].row, 3);
    EXPECT_EQ(result.warnings[0].column, kColWaveFile);
    EXPECT_EQ(result.warnings[0].file, "blank");
}

INSTANTIATE_TEST_SUITE_P(Settings, MakeWaveJobReference,
                         ::testing::Values(ReferenceCase{0.001, 1, 1.0},
                                           ReferenceCase{0.0100938, 3, 1.0},
                                           ReferenceCase{0.25, 1, 1.0}, ReferenceCase{0.1, 4, -0.5},
                                           ReferenceCase{0.3, 100, 2.5},
                                           ReferenceCase{0.2000052, 2, 0.0},
                                           ReferenceCase{2.0000104, 1, 0.7},
                                           // a buffer of more than one huge page (2 MiB)
                                           ReferenceCase{11.0000104, 1, 0.7}));

// CurrentDirectory switches the working directory to the scratch folder for this test, so the
// relative names "ramp.wav" and "swell.wav" and the relative output names all resolve there, for
// both the reference and the job.
TEST_F(MakeWaveJob, RelativeWaveFileNamesAreResolvedAgainstTheCurrentDirectory) {
    ToneTable table;
    table.SetCellText(1, kColWaveFile, "ramp.wav");
    table.SetCellText(1, kColMainFrequency, "300");
    table.SetCellText(1, kColMainVolume, "10000");
    table.SetCellText(1, kColAmModulation, "swell.wav");
    const MakeWaveSettings settings{0.05, 1, 1.0};
    const test::CurrentDirectory here(m_folder.Path());
    const std::string expected = ReferenceFile(table, settings, "reference.wav");
    const MakeWaveResult result = MakeWaveFile(table, settings, "job.wav");
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_TRUE(test::ReadWholeFile("job.wav") == expected);
}

// The report callback raises the cancel flag at the first fraction above 0, partway through a
// 2-second render. The existing file must keep its old contents and the folder must hold no new
// entry.
TEST_F(MakeWaveJob, CancelWritesNothingAndKeepsAnExistingFile) {
    const std::string path = m_folder.Write("keep.wav", "old contents");
    const int filesBefore = FilesIn(m_folder.Path());
    std::atomic<bool> cancel{false};
    int reports = 0;
    MakeWaveProgress progress;
    progress.cancel = &cancel;
    progress.report = [&](double fraction) {
        ++reports;
        if (fraction > 0.0) cancel.store(true);
    };
    const MakeWaveResult result =
        MakeWaveFile(RichTable(), MakeWaveSettings{2.0, 1, 1.0}, path, progress);
    EXPECT_EQ(result.status, MakeWaveResult::Status::Cancelled);
    EXPECT_GE(reports, 1);
    EXPECT_EQ(test::ReadWholeFile(path), "old contents");
    EXPECT_EQ(FilesIn(m_folder.Path()), filesBefore);
}

// With the flag already raised, the job must return Cancelled without creating the output file or
// any other entry.
TEST_F(MakeWaveJob, ACancelSetBeforeTheStartWritesNothing) {
    const std::string path = m_folder.File("never.wav");
    std::atomic<bool> cancel{true};
    MakeWaveProgress progress;
    progress.cancel = &cancel;
    const int filesBefore = FilesIn(m_folder.Path());
    EXPECT_EQ(MakeWaveFile(RichTable(), MakeWaveSettings{}, path, progress).status,
              MakeWaveResult::Status::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(FilesIn(m_folder.Path()), filesBefore);
}

// The existing file is set to 0600 and must still be 0600 after the job replaces it; 0.01 s gives
// 960 samples.
TEST_F(MakeWaveJob, AnExistingFileIsReplacedAndKeepsItsMode) {
    const std::string path = m_folder.Write("replace.wav", "old contents");
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const MakeWaveResult result = MakeWaveFile(ToneTable(), MakeWaveSettings{0.01, 1, 1.0}, path);
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    EXPECT_EQ(test::ReadWholeFile(path).size(), kHeaderBytes + 2 * 960);
    const auto perms = static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
    EXPECT_EQ(perms, 0600u);
}

TEST_F(MakeWaveJob, ANewFileGetsTheModeOfANewFile) {
    const std::string path = m_folder.File("new.wav");
    const MakeWaveResult result = MakeWaveFile(ToneTable(), MakeWaveSettings{0.01, 1, 1.0}, path);
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    // umask can only be read by setting it, so it is set to 022 and the old mask put straight
    // back. A new file is expected to have 0666 with the mask's bits cleared.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const auto perms = static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
    EXPECT_EQ(perms, 0666u & ~static_cast<unsigned>(mask));
}

struct UnwritableCase {
    const char* name;
    std::string path;    // relative to the scratch folder unless absolute
    std::string reason;  // expected end of the message; empty: any reason
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class MakeWaveJobUnwritable : public MakeWaveJob,
                              public ::testing::WithParamInterface<UnwritableCase> {};

// The folder and FIFO are created fresh in each case's scratch folder. A duration of 1000 s means
// rendering would take long, and the report callback must never run, so the output has to be
// opened and found unusable before any rendering. Afterwards nothing may be added, a regular file
// must keep its contents, and the folder and FIFO must still be what they were.
TEST_P(MakeWaveJobUnwritable, FailsAtOnceBeforeRenderingAndTouchesNothing) {
    const UnwritableCase& c = GetParam();
    std::filesystem::create_directory(m_folder.File("folder"));
    ASSERT_EQ(::mkfifo(m_folder.File("pipe").c_str(), 0600), 0);
    // Absolute paths are used as given; this is how the /proc/version case reaches a file outside
    // the scratch folder.
    const std::string path = c.path.front() == '/' ? c.path : m_folder.File(c.path);
    const std::string before =
        std::filesystem::is_regular_file(path) ? test::ReadWholeFile(path) : "";
    const int filesBefore = FilesIn(m_folder.Path());
    bool reported = false;
    MakeWaveProgress progress;
    progress.report = [&reported](double) { reported = true; };
    const MakeWaveResult result =
        MakeWaveFile(RichTable(), MakeWaveSettings{1000.0, 1, 1.0}, path, progress);
    EXPECT_EQ(result.status, MakeWaveResult::Status::Failed);
    EXPECT_FALSE(reported) << "rendering began before the output was opened";
    const std::string prefix = "Cannot write file " + path + ": ";
    EXPECT_EQ(result.message.substr(0, prefix.size()), prefix) << result.message;
    EXPECT_GT(result.message.size(), prefix.size()) << "no reason given";
    if (!c.reason.empty()) {
        EXPECT_EQ(result.message, prefix + c.reason);
    }
    EXPECT_EQ(FilesIn(m_folder.Path()), filesBefore);
    if (std::filesystem::is_regular_file(path)) {
        EXPECT_EQ(test::ReadWholeFile(path), before);
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("folder")));
    EXPECT_TRUE(std::filesystem::is_fifo(m_folder.File("pipe"))) << "a special file was replaced";
}

// An empty reason checks only the prefix and that some reason follows, because the reason for
// /proc/version can differ between systems. A regular file used as a folder gives "Not a
// directory", and a FIFO is refused with the job's own "not a regular file".
INSTANTIATE_TEST_SUITE_P(
    Paths, MakeWaveJobUnwritable,
    ::testing::Values(
        UnwritableCase{"missing folder", "no/such/folder/out.wav", "No such file or directory"},
        UnwritableCase{"a folder", "folder", "Is a directory"},
        UnwritableCase{"a folder with a slash", "folder/", "Is a directory"},
        UnwritableCase{"a file in place of a folder", "ramp.wav/out.wav", "Not a directory"},
        UnwritableCase{"a FIFO, which a rename would replace", "pipe", "not a regular file"},
        UnwritableCase{"an existing file in a folder nobody may write", "/proc/version", ""}));

// An empty path produces the usual prefix with an empty name, followed by the system's text for a
// missing file.
TEST_F(MakeWaveJob, AnEmptyPathFails) {
    const MakeWaveResult result = MakeWaveFile(ToneTable(), MakeWaveSettings{}, "");
    EXPECT_EQ(result.status, MakeWaveResult::Status::Failed);
    EXPECT_EQ(result.message, "Cannot write file : No such file or directory");
}

// Warnings come in row order and, within a row, in column order. "sine.wav" is not warned about in
// the wave-file column of row 1, but it is warned about as an FM source; "sine" is warned about
// even in the wave-file column. The reason for the missing file is the system's error text.
TEST_F(MakeWaveJob, EveryNamedSourceThatGaveNoSamplesIsWarnedAbout) {
    ToneTable table;
    table.SetRowCount(4);
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColAmModulation, m_folder.File("missing-am.wav"));
    table.SetCellText(1, kColFmModulation, "sine.wav");
    table.SetCellText(2, kColWaveFile, m_folder.File("empty.wav"));
    table.SetCellText(2, kColAmModulation, m_folder.File("swell.wav"));
    table.SetCellText(3, kColWaveFile, "sine");
    table.SetCellText(3, kColFmModulation, m_folder.File("ramp.wav"));
    const MakeWaveResult result =
        MakeWaveFile(table, MakeWaveSettings{0.01, 1, 1.0}, m_folder.File("w.wav"));
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    struct Expected {
        int row;
        int column;
        std::string file;
    };
    const std::vector<Expected> expected = {{1, kColAmModulation, m_folder.File("missing-am.wav")},
                                            {1, kColFmModulation, "sine.wav"},
                                            {2, kColWaveFile, m_folder.File("empty.wav")},
                                            {3, kColWaveFile, "sine"}};
    ASSERT_EQ(result.warnings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.warnings[i].row, expected[i].row) << i;
        EXPECT_EQ(result.warnings[i].column, expected[i].column) << i;
        EXPECT_EQ(result.warnings[i].file, expected[i].file) << i;
        EXPECT_FALSE(result.warnings[i].reason.empty()) << i;
    }
    EXPECT_EQ(result.warnings[0].reason, "No such file or directory");
}

// 24-bit PCM and 32-bit float sources produce formatWarnings, not warnings, so they are still used
// as sources. The last argument gives the folder against which relative names are resolved, here
// without changing the working directory.
TEST_F(MakeWaveJob, EveryNamedSourceThatIsNot16BitPcmIsWarnedAboutInTheWordsOfBothPrograms) {
    test::WriteFileBytes(m_folder.File("s24.wav"),
                         test::PcmWaveBytes(test::Pattern(30), 1, 96000, 24));
    // FormatBody(3, 1, 96000, 32) gives a mono 96 kHz 32-bit float format; PutLe16 then appends a
    // zero size for the extra format bytes.
    test::Bytes floatFormat = test::FormatBody(3, 1, 96000, 32);  // 3: IEEE float
    test::PutLe16(floatFormat, 0);                                // no extra bytes
    test::WriteFileBytes(
        m_folder.File("f32.wav"),
        test::RiffBuilder().Chunk("fmt ", floatFormat).Chunk("data", test::Pattern(40)).Build());
    ToneTable table;
    table.SetRowCount(3);
    table.SetCellText(1, kColWaveFile, "s24.wav");  // relative: beside the table
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    table.SetCellText(1, kColAmModulation, m_folder.File("swell.wav"));  // 16-bit PCM
    table.SetCellText(2, kColWaveFile, "sine.wav");
    table.SetCellText(2, kColFmModulation, "f32.wav");
    const MakeWaveResult result = MakeWaveFile(table, MakeWaveSettings{0.01, 1, 1.0},
                                               m_folder.File("w.wav"), {}, m_folder.Path());
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    EXPECT_TRUE(result.warnings.empty());
    ASSERT_EQ(result.formatWarnings.size(), 2u);
    EXPECT_EQ(DescribeFormatWarning(result.formatWarnings[0]),
              "row 1, column \"Wave file name\": \"s24.wav\" is 24-bit PCM; read as 16-bit "
              "samples");
    EXPECT_EQ(DescribeFormatWarning(result.formatWarnings[1]),
              "row 2, column \"FM modulation\": \"f32.wav\" is 32-bit float; read as 16-bit "
              "samples");
}

struct BadSettingsCase {
    MakeWaveSettings settings;
    std::string message;
};

// NaN and infinite durations fail with the duration range message, and the lowest 32-bit integer
// fails with the harmonic range message. A NaN or infinite volume adjustment fails with the plain
// "Please enter a number." No case may create the output file.
TEST_F(MakeWaveJob, SettingsOutsideTheirRangesFailWithTheFieldMessage) {
    const std::string duration = "Please enter a number between 0.001 and 1000.";
    const std::string harmonic = "Please enter an integer between 1 and 100.";
    const BadSettingsCase cases[] = {
        {{0.0009, 1, 1.0}, duration},
        {{1000.5, 1, 1.0}, duration},
        {{NAN, 1, 1.0}, duration},
        {{-1.0, 1, 1.0}, duration},
        {{INFINITY, 1, 1.0}, duration},
        {{1.0, 0, 1.0}, harmonic},
        {{1.0, 101, 1.0}, harmonic},
        {{1.0, -2147483647 - 1, 1.0}, harmonic},
        {{1.0, 1, NAN}, "Please enter a number."},
        {{1.0, 1, INFINITY}, "Please enter a number."},
    };
    const std::string path = m_folder.File("bad.wav");
    for (const BadSettingsCase& c : cases) {
        const MakeWaveResult result = MakeWaveFile(ToneTable(), c.settings, path);
        EXPECT_EQ(result.status, MakeWaveResult::Status::Failed);
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// 1000 s gives 96000000 samples, which still fits in std::uint32_t.
TEST(SampleCountForDuration, RoundsDurationTimes96000ToTheNearestHalvesUp) {
    const std::pair<double, std::uint32_t> cases[] = {
        {1.0, 96000u},        {0.001, 96u},     {1000.0, 96000000u},
        {1.5, 144000u},       {0.0010052, 96u},  // 96.4992 rounds down
        {0.0010053, 97u},                        // 96.5088 rounds up
        {0.00100520833, 96u},                    // 96.4999997 still rounds down
    };
    for (const auto& [duration, count] : cases)
        EXPECT_EQ(SampleCountForDuration(duration), count) << duration;
}

}  // namespace
}  // namespace brimsol

namespace brimsol {
namespace {

// A source whose "fmt " chunk lies behind 3 GiB of empty chunks (a sparse file): reading it
// takes seconds, and a cancel that comes meanwhile must stop the job at once.
TEST_F(MakeWaveJob, ACancelWhileASourceIsReadStopsTheJobAtOnce) {
    // Only the 12-byte RIFF header is written; truncate then extends the file with zero bytes to 3
    // GiB past the header.
    const std::string huge = m_folder.File("chunks.wav");
    {
        std::ofstream out(huge, std::ios::binary);
        out.write("RIFF\xf0\xff\xff\xffWAVE", 12);
    }
    ASSERT_EQ(::truncate(huge.c_str(), 12 + (off_t{3} << 30)), 0);
    ToneTable table;
    table.SetCellText(1, kColAmModulation, huge);
    std::atomic<bool> cancel{false};
    MakeWaveProgress progress;
    progress.cancel = &cancel;
    std::chrono::steady_clock::time_point cancelledAt;
    // The canceller waits 100 ms, records the moment, then raises the flag; the job must return
    // within 100 ms of that moment.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelledAt = std::chrono::steady_clock::now();
        cancel.store(true);
    });
    const MakeWaveResult result =
        MakeWaveFile(table, MakeWaveSettings{0.01, 1, 1.0}, m_folder.File("out.wav"), progress);
    // Taken before join, so the delay measured is the job's own response time and does not include
    // the time the thread takes to finish.
    const auto returnedAt = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_EQ(result.status, MakeWaveResult::Status::Cancelled);
    EXPECT_TRUE(result.warnings.empty()) << "a cancelled load is no unreadable source";
    EXPECT_LT(returnedAt - cancelledAt, std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("out.wav")));
}

}  // namespace
}  // namespace brimsol

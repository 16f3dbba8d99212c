// The memory render against the written file of the Make Wave File job, which its own tests
// hold to RenderVoice row by row: the same samples and the same warnings.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "job/MakeWaveJob.h"
#include "job/MemoryRender.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {
namespace {

// Byte offset where FileSamples starts reading sample data, in a file written by MakeWaveFile or
// WriteWave; everything before it is skipped as header.
constexpr std::size_t kHeaderBytes = 56;

// Writes 16-bit samples through CRiffWaveFile in the output format, so the test sources are the
// same kind of file the job writes. Each sample becomes two bytes, low byte first: -2 is 0xFFFE,
// which is written as 0xFE then 0xFF.
void WriteWave(const std::string& path, const std::vector<std::int16_t>& samples) {
    CRiffWaveFile file;
    ASSERT_TRUE(Succeeded(file.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite)));
    std::vector<std::uint8_t> bytes;
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    std::uint32_t written = 0;
    ASSERT_TRUE(Succeeded(
        file.WriteDataBytes(static_cast<std::uint32_t>(bytes.size()), bytes.data(), &written)));
    ASSERT_TRUE(Succeeded(file.CloseWave()));
}

// Reads the whole file back and, from kHeaderBytes on, rebuilds each little-endian byte pair into
// a signed sample; the i + 1 < size bound drops a trailing odd byte.
std::vector<std::int16_t> FileSamples(const std::string& path) {
    const std::string file = test::ReadWholeFile(path);
    std::vector<std::int16_t> samples;
    for (std::size_t i = kHeaderBytes; i + 1 < file.size(); i += 2) {
        // Each byte is cast to unsigned before the shift so that a char above 0x7F does not
        // sign-extend; 0xFE and 0xFF give 0xFFFE, which the int16 cast turns into -2.
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(file[i]) |
                                                    (static_cast<std::uint8_t>(file[i + 1]) << 8)));
    }
    return samples;
}

// One render to compare: the job settings, plus how much of the sound the memory buffer holds.
struct PrefixCase {
    const char* name;
    double duration;
    double volumeAdjust;
    double previewSeconds;  // 0: the whole sound
};

class MemoryRender : public ::testing::TestWithParam<PrefixCase> {
protected:
    // Writes three short sources into the test's temporary folder: a ramp of 50 samples rising
    // from -20000 by 800 to 19200, 300 rounded samples of 20000 sin(0.05 i), and 77 samples that
    // repeat eleven steps from -7000 up to 8000.
    void SetUp() override {
        std::vector<std::int16_t> ramp, swell, bend;
        for (int i = 0; i < 50; ++i) ramp.push_back(static_cast<std::int16_t>(-20000 + i * 800));
        for (int i = 0; i < 300; ++i)
            swell.push_back(static_cast<std::int16_t>(std::lround(20000 * std::sin(i * 0.05))));
        for (int i = 0; i < 77; ++i)
            bend.push_back(static_cast<std::int16_t>((i % 11) * 1500 - 7000));
        WriteWave(m_folder.File("ramp.wav"), ramp);
        WriteWave(m_folder.File("swell.wav"), swell);
        WriteWave(m_folder.File("bend.wav"), bend);
    }

    // Sines, a shape, AM and FM stretched over the duration, and a sum past full scale.
    ToneTable Table() const {
        // Six rows are made but only rows 1 to 5 get cells, and row 0 stays empty; row 5 names a
        // wave file with no frequency or volume.
        ToneTable table;
        table.SetRowCount(6);
        // Captures the table by reference so that every call fills the table being returned.
        const auto set = [&table](int row, int column, const std::string& text) {
            table.SetCellText(row, column, text);
        };
        set(1, kColWaveFile, "sine.wav");
        set(1, kColMainFrequency, "440");
        set(1, kColMainVolume, "12000");
        set(1, HarmonicColumn(2), "4000");
        set(1, PhaseColumn(1), "1.5");
        set(2, kColWaveFile, m_folder.File("ramp.wav"));
        set(2, kColMainFrequency, "220.5");
        set(2, kColMainVolume, "9000");
        set(3, kColWaveFile, "Kludge");
        set(3, kColMainFrequency, "330");
        set(3, kColMainVolume, "15000");
        set(3, kColAmModulation, m_folder.File("swell.wav"));
        set(3, kColFmModulation, m_folder.File("bend.wav"));
        set(4, kColWaveFile, "sine.wav");
        set(4, kColMainFrequency, "1000");
        set(4, kColMainVolume, "30000");
        set(5, kColWaveFile, "blank");
        return table;
    }

    // Holds the sources and out.wav; Table() names ramp, swell and bend by their full paths inside
    // it.
    test::TempFolder m_folder;
};

// The written file is the reference: its samples are read back, checked to number
// SampleCountForDuration(duration), and cut to the preview length when one is set.
// settings.duration stays at the full length, so for the 2.0 s case with a 0.75 s preview the
// buffer must match the first 0.75 s of the 2 s sound, with modulation stretched over 2 s, and not
// a 0.75 s sound.
TEST_P(MemoryRender, GivesTheSamplesOfTheWrittenFileOrTheirStart) {
    const PrefixCase& c = GetParam();
    const ToneTable table = Table();
    MakeWaveSettings settings;
    settings.duration = c.duration;
    settings.volumeAdjust = c.volumeAdjust;
    const std::string path = m_folder.File("out.wav");
    ASSERT_EQ(MakeWaveFile(table, settings, path).status, MakeWaveResult::Status::Written);
    std::vector<std::int16_t> expected = FileSamples(path);
    ASSERT_EQ(expected.size(), SampleCountForDuration(c.duration));
    if (c.previewSeconds > 0) expected.resize(SampleCountForDuration(c.previewSeconds));

    // The buffer length, not the settings, limits how much is rendered.
    std::vector<std::int16_t> samples(expected.size(), 0);
    // Counter that the render advances as it fills samples; after a render of the whole buffer it
    // must equal the buffer length.
    std::atomic<std::uint32_t> ready{0};
    const MemoryRenderResult result = RenderToneTableInto(
        table, settings, samples.data(), static_cast<std::uint32_t>(samples.size()), &ready);
    ASSERT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    EXPECT_EQ(ready.load(), samples.size());
    EXPECT_EQ(samples, expected);
}

// Covers the shortest duration the settings accept, an odd duration, a volume adjust of 2.5 that
// drives the sum past full scale, the start of a longer modulated sound, and a negative adjust;
// each test takes its case's name.
INSTANTIATE_TEST_SUITE_P(Sounds, MemoryRender,
                         ::testing::Values(PrefixCase{"TheShortestSound", 0.001, 1, 0},
                                           PrefixCase{"AnOddLength", 0.37123, 1, 0},
                                           PrefixCase{"ALoudMixThatSaturates", 0.5, 2.5, 0},
                                           PrefixCase{"TheStartOfALongerSoundWithModulation", 2.0,
                                                      1, 0.75},
                                           PrefixCase{"ANegativeVolume", 0.25, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Turns each warning into its text with the given describer, so preview and file warnings are
// compared by wording and by order.
std::vector<std::string> Described(const std::vector<SourceWarning>& warnings,
                                   std::string (*describe)(const SourceWarning&)) {
    std::vector<std::string> texts;
    for (const SourceWarning& warning : warnings) texts.push_back(describe(warning));
    return texts;
}

struct WarningCase {
    const char* name;
    bool besideTheTable;  // relative names resolved against the table's folder; else full paths
    // 0.5 covers the whole 0.5 s sound; 0.1 covers only its start.
    double previewSeconds;
};

// A table that names a 24-bit source, a 32-bit float one and a missing one: the preview warns
// about each as Make Wave File does, in the same words, whether it renders all of the sound
// or only its start.
class MemoryRenderWarnings : public ::testing::TestWithParam<WarningCase> {
protected:
    // Writes a 24-bit PCM mono source at 96000 Hz and a 32-bit IEEE float source assembled chunk
    // by chunk; missing.wav is never written.
    void SetUp() override {
        test::WriteFileBytes(m_folder.File("s24.wav"),
                             test::PcmWaveBytes(test::Pattern(30), 1, 96000, 24));
        test::Bytes floatFormat = test::FormatBody(3, 1, 96000, 32);  // 3: IEEE float
        test::PutLe16(floatFormat, 0);                                // no extra bytes
        test::WriteFileBytes(m_folder.File("f32.wav"), test::RiffBuilder()
                                                           .Chunk("fmt ", floatFormat)
                                                           .Chunk("data", test::Pattern(40))
                                                           .Build());
    }

    // Gives the bare file name when names resolve beside the table, else the full path in the
    // temporary folder; it both fills cells and checks the file a warning reports.
    std::string Name(const char* file) const {
        return GetParam().besideTheTable ? std::string(file) : m_folder.File(file);
    }

    test::TempFolder m_folder;
};

// Make Wave File runs first and its warnings are pinned down: two format warnings, the first for
// the 24-bit source in row 1's wave file cell, and one source warning. The preview must then give
// the same texts in the same order.
TEST_P(MemoryRenderWarnings, APreviewWarnsAboutEverySourceThatMakeWaveFileWarnsAbout) {
    const WarningCase& c = GetParam();
    ToneTable table;
    table.SetRowCount(3);
    table.SetCellText(1, kColWaveFile, Name("s24.wav"));
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    table.SetCellText(2, kColWaveFile, "sine.wav");
    table.SetCellText(2, kColMainFrequency, "220");
    table.SetCellText(2, kColMainVolume, "2000");
    table.SetCellText(2, kColAmModulation, Name("missing.wav"));
    table.SetCellText(2, kColFmModulation, Name("f32.wav"));
    // An empty folder is passed when the cells hold full paths.
    const std::string folder = c.besideTheTable ? m_folder.Path().string() : std::string();
    const MakeWaveSettings settings{0.5, 1, 1.0};

    const MakeWaveResult file = MakeWaveFile(table, settings, m_folder.File("out.wav"), {}, folder);
    ASSERT_EQ(file.status, MakeWaveResult::Status::Written) << file.message;
    ASSERT_EQ(file.formatWarnings.size(), 2u);
    EXPECT_EQ(file.formatWarnings[0].row, 1);
    EXPECT_EQ(file.formatWarnings[0].column, kColWaveFile);
    EXPECT_EQ(file.formatWarnings[0].file, Name("s24.wav"));
    EXPECT_EQ(file.formatWarnings[0].reason, "24-bit PCM");
    ASSERT_EQ(file.warnings.size(), 1u);

    // With 0.1 s the buffer holds only the start of the sound, yet the warnings must still match
    // those of the whole file.
    const std::uint32_t count = SampleCountForDuration(c.previewSeconds);
    std::vector<std::int16_t> samples(count, 0);
    const MemoryRenderResult preview =
        RenderToneTableInto(table, settings, samples.data(), count, nullptr, {}, folder);
    ASSERT_EQ(preview.status, MakeWaveResult::Status::Written) << preview.message;
    EXPECT_EQ(Described(preview.formatWarnings, DescribeFormatWarning),
              Described(file.formatWarnings, DescribeFormatWarning));
    EXPECT_EQ(Described(preview.warnings, DescribeSourceWarning),
              Described(file.warnings, DescribeSourceWarning));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MemoryRenderWarnings,
    ::testing::Values(WarningCase{"NamesBesideTheTableOverTheWholeSound", true, 0.5},
                      WarningCase{"FullPathsOverTheStartOfTheSound", false, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

// The cancel flag is already set when the render starts, so the 96000-sample render must report
// Cancelled rather than Written.
TEST(MemoryRenderCancel, ACancelBeforeTheEndGivesCancelled) {
    ToneTable table;
    table.SetCellText(1, kColMainVolume, "1000");
    table.SetCellText(1, kColMainFrequency, "100");
    MakeWaveSettings settings;
    std::vector<std::int16_t> samples(96000, 0);
    std::atomic<bool> cancel{true};
    MakeWaveProgress progress;
    progress.cancel = &cancel;
    EXPECT_EQ(RenderToneTableInto(table, settings, samples.data(), 96000, nullptr, progress).status,
              MakeWaveResult::Status::Cancelled);
}

// A zero duration is below the allowed range, so the render fails with the same message the
// settings field uses.
TEST(MemoryRenderSettings, SettingsOutsideTheirRangesFailWithTheFieldMessage) {
    ToneTable table;
    MakeWaveSettings settings;
    settings.duration = 0;
    std::vector<std::int16_t> samples(10, 0);
    const auto result = RenderToneTableInto(table, settings, samples.data(), 10);
    EXPECT_EQ(result.status, MakeWaveResult::Status::Failed);
    EXPECT_EQ(result.message, "Please enter a number between 0.001 and 1000.");
}

}  // namespace
}  // namespace brimsol

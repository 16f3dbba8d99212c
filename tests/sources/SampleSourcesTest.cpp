// Loading sample sources from wave files built byte by byte, and from a file that SoX
// writes; the peak magnitude of a source.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "sources/SampleSources.h"
#include "support/Commands.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"

namespace brimsol::test {
namespace {

namespace fs = std::filesystem;

// A RIFF WAVE file with a 16-byte PCM "fmt " chunk and the given data bytes.
Bytes WaveBytes(const Bytes& data, std::uint16_t channels = 1, std::uint16_t bits = 16) {
    // Every generated file gets a 44100 Hz rate and a plain 16-byte PCM format chunk, so only the
    // data bytes, channel count and bit depth change between tests.
    return PcmWaveBytes(data, channels, 44100, bits);
}

// Each test gets its own scratch folder, and Write puts a file there and returns its full path for
// LoadSampleSource.
class SampleSourceFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = m_scratch.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    // Copies exactly sampleCount samples, so any slots past the count never take part in a
    // comparison.
    static std::vector<std::int16_t> SamplesOf(const SampleSource& source) {
        return std::vector<std::int16_t>(source.samples.get(),
                                         source.samples.get() + source.sampleCount);
    }

    TempFolder m_scratch;
    // This member is declared after m_scratch, so it is initialised after it and can ask the
    // folder for its path.
    fs::path m_dir = m_scratch.Path();
};

TEST_F(SampleSourceFiles, TakesTheDataBytesInPairsAsLittleEndianSamplesAndIgnoresAnOddLastByte) {
    // Traced: 01 00 gives 1, FF FF gives -1 and 00 80 gives -32768; the seventh byte, 7F, has no
    // partner and is dropped.
    const std::string path =
        Write("seven.wav", WaveBytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x7F}));
    WaveError problem;
    const SampleSource source = LoadSampleSource(path, &problem);
    ASSERT_TRUE(source.IsPresent());
    EXPECT_EQ(SamplesOf(source), (std::vector<std::int16_t>{1, -1, -32768}));
    EXPECT_EQ(problem.kind, WaveErrorKind::None);
}

TEST_F(SampleSourceFiles, ADataChunkLongerThanTheReadCapYieldsItsFirst2000000Bytes) {
    // That is 2,001,000 bytes, and the cap keeps 2,000,000 of them, which is 1,000,000 samples.
    // Mixing i / 256 into the pattern keeps the bytes from repeating in short cycles, so a read
    // that starts at the wrong offset shows up as a mismatch.
    Bytes data(2000000 + 1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const SampleSource source = LoadSampleSource(Write("long.wav", WaveBytes(data)));
    ASSERT_EQ(source.sampleCount, 1000000);
    for (std::int32_t i = 0; i < source.sampleCount; ++i) {
        // Low byte first, high byte shifted up by 8, then narrowed to int16; 0x00 | 0x80 << 8
        // becomes -32768.
        const auto expected = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        ASSERT_EQ(source.samples[i], expected) << "sample " << i;
    }
}

TEST_F(SampleSourceFiles, TakesAnEightBitFilesBytesAsSixteenBitSamples) {
    // The 8-bit bytes are paired exactly like 16-bit data: 01 80 gives 0x8001 = -32767, and 80 80
    // gives 0x8080 = -32640.
    const SampleSource source =
        LoadSampleSource(Write("eight.wav", WaveBytes({0x01, 0x80, 0x80, 0x80}, 1, 8)));
    EXPECT_EQ(SamplesOf(source), (std::vector<std::int16_t>{-32767, -32640}));
}

struct Unreadable {
    std::string behaviour;
    std::string name;  // inside the test's folder
    Bytes contents;    // written first when not empty
    // When false, nothing is written, so the load meets a missing file.
    bool write;
    WaveErrorKind kind;       // the reason reported
    std::string description;  // its Describe(), when it must be exact
};

TEST_F(SampleSourceFiles, ANamedFileThatGivesNoSamplesIsAPresentEmptySourceWithTheReason) {
    // A "fmt " chunk of 16 bytes (tag 1, the rest zero) and no data chunk.
    Bytes format(16, 0);
    format[0] = 1;
    const Bytes noData = RiffBuilder().Chunk("fmt ", format).Build();
    Bytes truncated = WaveBytes({1, 2, 3, 4});
    // The data chunk's 4-byte size field begins 8 bytes from the end, ahead of the 4 data bytes.
    // Setting its low byte to 0x40 makes the chunk claim 64 bytes.
    truncated[truncated.size() - 8] = 0x40;  // the data chunk claims 64 bytes, 4 are there

    const std::vector<Unreadable> cases = {
        {"\"blank\" with no such file is a file name like any other",
         "blank",
         {},
         false,
         WaveErrorKind::System,
         "No such file or directory"},
        {"\"sine.wav\" with no such file is a file name like any other",
         "sine.wav",
         {},
         false,
         WaveErrorKind::System,
         "No such file or directory"},
        {"a text file is not a RIFF WAVE file", "text.wav",
         Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, true,
         WaveErrorKind::NotRiffWave, "not a RIFF WAVE file"},
        {"a file without a data chunk says so", "nodata.wav", noData, true,
         WaveErrorKind::NoDataChunk, "no \"data\" chunk"},
        {"a data chunk longer than the file gives no samples at all", "short.wav", truncated, true,
         WaveErrorKind::DataPastEnd, ""},
        {"an empty data chunk says the data chunk is empty", "empty.wav", WaveBytes({}), true,
         WaveErrorKind::NoSamples, "the data chunk is empty"},
        {"a data chunk of one byte holds no sample", "one.wav", WaveBytes({7}), true,
         WaveErrorKind::NoSamples, "the data chunk holds a single byte"},
    };
    const fs::path previous = fs::current_path();
    // The working directory is process-wide, so it is put back after the loop. The loop only uses
    // non-fatal EXPECT checks, so that line is always reached.
    fs::current_path(m_dir);  // "blank" and "sine.wav" are looked up here
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Each case writes its file at most once, and the names differ, so one case cannot leave a
        // file behind for another.
        if (c.write) Write(c.name, c.contents);
        WaveError problem;
        const SampleSource source = LoadSampleSource(c.name, &problem);
        EXPECT_TRUE(source.IsPresent());
        EXPECT_EQ(source.sampleCount, 0);
        EXPECT_EQ(problem.kind, c.kind);
        // An empty description means only the kind is checked, as for the DataPastEnd case.
        if (!c.description.empty()) {
            EXPECT_EQ(problem.Describe(), c.description);
        }
        // The same load with no WaveError pointer must still succeed without throwing.
        EXPECT_NO_THROW(LoadSampleSource(c.name));  // the reason is optional
    }
    fs::current_path(previous);
}

TEST(SampleSources, AnEmptyNameGivesAnAbsentSourceAndTouchesNoFile) {
    // The error starts with a stale value, so the test shows the empty-name path resets it to
    // None.
    WaveError problem{WaveErrorKind::System, "stale"};
    const SampleSource source = LoadSampleSource("", &problem);
    EXPECT_FALSE(source.IsPresent());
    EXPECT_EQ(source.sampleCount, 0);
    EXPECT_EQ(problem.kind, WaveErrorKind::None);
}

TEST_F(SampleSourceFiles, FilesWrittenBySoxLoadWithTheDataBytesTheyHoldAsSamples) {
    // Without sox on the PATH the test is skipped rather than failed.
    if (!OnPath("sox")) GTEST_SKIP() << "sox is not installed";
    struct Format {
        int bits;
        int channels;
    };
    // 16-bit stereo first; 8-bit mono gives an odd number of data bytes; SoX writes 24-bit
    // files with an extensible format chunk.
    for (const Format format :
         {Format{16, 2}, Format{16, 1}, Format{8, 1}, Format{8, 2}, Format{24, 1}, Format{24, 2}}) {
        const std::string label = std::to_string(format.bits) + " bit, " +
                                  std::to_string(format.channels) + " channel(s)";
        SCOPED_TRACE(label);
        const fs::path path = m_dir / ("sox-" + std::to_string(format.bits) + "-" +
                                       std::to_string(format.channels) + ".wav");
        // The path is wrapped in single quotes for the shell, and SoX synthesises a 0.05 s, 440 Hz
        // sine in the requested format.
        const std::string command = "sox -n -r 44100 -b " + std::to_string(format.bits) + " -c " +
                                    std::to_string(format.channels) + " '" + path.string() +
                                    "' synth 0.05 sine 440";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const Bytes data = DataChunkOf(ReadFileBytes(path.string())).value_or(Bytes{});
        // For example, 24-bit stereo gives 2205 × 2 × 3 = 13230 bytes, and 8-bit mono gives 2205
        // bytes.
        ASSERT_EQ(data.size(), 2205u * format.channels * format.bits / 8);  // 0.05 s at 44.1 kHz

        WaveError problem;
        const SampleSource source = LoadSampleSource(path.string(), &problem);
        EXPECT_EQ(problem.kind, WaveErrorKind::None) << problem.Describe();
        // The sample count is the data byte count halved, whatever the bit depth, so 8-bit mono's
        // 2205 bytes give 1102 samples.
        ASSERT_EQ(source.sampleCount, static_cast<std::int32_t>(data.size() / 2));
        bool anyNonZero = false;
        for (std::int32_t i = 0; i < source.sampleCount; ++i) {
            ASSERT_EQ(source.samples[i],
                      static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8)))
                << "sample " << i;
            anyNonZero = anyNonZero || source.samples[i] != 0;
        }
        // This guards against silent output, where comparing all-zero samples would prove nothing.
        EXPECT_TRUE(anyNonZero);
    }
}

struct PeakCase {
    std::string behaviour;
    std::vector<std::int16_t> samples;
    // Held as unsigned 16-bit because the magnitude of -32768 is 32768, which does not fit in
    // int16.
    std::uint16_t peak;
};

TEST(PeakMagnitude, IsTheLargestMagnitudeAmongTheValidSamples) {
    const std::vector<PeakCase> cases = {
        {"a negative extreme counts by its magnitude", {100, -200, 150}, 200},
        {"a negative first sample", {-5, 3}, 5},
        {"-32768 gives 32768", {-32768}, 32768},
        {"32767 gives 32767", {0, 32767, -32767}, 32767},
        {"all zeros give 0", {0, 0, 0}, 0},
        {"no samples give 0", {}, 0},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        SampleSource source;
        // Two spare slots are allocated past the valid samples. The one at index size holds
        // -32768, which would become the peak if PeakMagnitude read beyond sampleCount.
        source.samples = std::make_unique<std::int16_t[]>(c.samples.size() + 2);
        std::copy(c.samples.begin(), c.samples.end(), source.samples.get());
        source.samples[c.samples.size()] = -32768;  // beyond sampleCount: not a valid sample
        source.sampleCount = static_cast<std::int32_t>(c.samples.size());
        EXPECT_EQ(PeakMagnitude(source), c.peak);
    }
    // A default SampleSource has no sample buffer, and its peak must still be 0.
    EXPECT_EQ(PeakMagnitude(SampleSource{}), 0) << "an absent source";
}

}  // namespace
}  // namespace brimsol::test

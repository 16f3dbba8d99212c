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

namespace brimsol::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void PutU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutId(Bytes& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

// A RIFF WAVE file with a 16-byte PCM "fmt " chunk and the given data bytes.
Bytes WaveBytes(const Bytes& data, std::uint16_t channels = 1, std::uint16_t bits = 16) {
    Bytes out;
    PutId(out, "RIFF");
    PutU32(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, channels);
    PutU32(out, 44100);
    PutU32(out, 44100u * channels * bits / 8);
    PutU16(out, static_cast<std::uint16_t>(channels * bits / 8));
    PutU16(out, bits);
    PutId(out, "data");
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);  // pad byte
    return out;
}

class SampleSourceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("brimsol-sources-" + std::to_string(::getpid()) + "-" + info->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    static std::vector<std::int16_t> SamplesOf(const SampleSource& source) {
        return std::vector<std::int16_t>(source.samples.get(),
                                         source.samples.get() + source.sampleCount);
    }

    fs::path m_dir;
};

TEST_F(SampleSourceFiles, TakesTheDataBytesInPairsAsLittleEndianSamplesAndIgnoresAnOddLastByte) {
    const std::string path =
        Write("seven.wav", WaveBytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x7F}));
    WaveError problem;
    const SampleSource source = LoadSampleSource(path, &problem);
    ASSERT_TRUE(source.IsPresent());
    EXPECT_EQ(SamplesOf(source), (std::vector<std::int16_t>{1, -1, -32768}));
    EXPECT_EQ(problem.kind, WaveErrorKind::None);
}

TEST_F(SampleSourceFiles, ADataChunkLongerThanTheReadCapYieldsItsFirst2000000Bytes) {
    Bytes data(2000000 + 1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const SampleSource source = LoadSampleSource(Write("long.wav", WaveBytes(data)));
    ASSERT_EQ(source.sampleCount, 1000000);
    for (std::int32_t i = 0; i < source.sampleCount; ++i) {
        const auto expected = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        ASSERT_EQ(source.samples[i], expected) << "sample " << i;
    }
}

TEST_F(SampleSourceFiles, TakesAnEightBitFilesBytesAsSixteenBitSamples) {
    const SampleSource source =
        LoadSampleSource(Write("eight.wav", WaveBytes({0x01, 0x80, 0x80, 0x80}, 1, 8)));
    EXPECT_EQ(SamplesOf(source), (std::vector<std::int16_t>{-32767, -32640}));
}

struct Unreadable {
    std::string behaviour;
    std::string name;  // inside the test's folder
    Bytes contents;    // written first when not empty
    bool write;
    WaveErrorKind kind;       // the reason reported
    std::string description;  // its Describe(), when it must be exact
};

TEST_F(SampleSourceFiles, ANamedFileThatGivesNoSamplesIsAPresentEmptySourceWithTheReason) {
    Bytes noData;
    PutId(noData, "RIFF");
    PutU32(noData, 4 + 8 + 16);
    PutId(noData, "WAVE");
    PutId(noData, "fmt ");
    PutU32(noData, 16);
    for (int i = 0; i < 16; ++i) noData.push_back(i == 0 ? 1 : 0);
    Bytes truncated = WaveBytes({1, 2, 3, 4});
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
    fs::current_path(m_dir);  // "blank" and "sine.wav" are looked up here
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.behaviour);
        if (c.write) Write(c.name, c.contents);
        WaveError problem;
        const SampleSource source = LoadSampleSource(c.name, &problem);
        EXPECT_TRUE(source.IsPresent());
        EXPECT_EQ(source.sampleCount, 0);
        EXPECT_EQ(problem.kind, c.kind);
        if (!c.description.empty()) {
            EXPECT_EQ(problem.Describe(), c.description);
        }
        EXPECT_NO_THROW(LoadSampleSource(c.name));  // the reason is optional
    }
    fs::current_path(previous);
}

TEST(SampleSources, AnEmptyNameGivesAnAbsentSourceAndTouchesNoFile) {
    WaveError problem{WaveErrorKind::System, "stale"};
    const SampleSource source = LoadSampleSource("", &problem);
    EXPECT_FALSE(source.IsPresent());
    EXPECT_EQ(source.sampleCount, 0);
    EXPECT_EQ(problem.kind, WaveErrorKind::None);
}

// The data bytes of a RIFF file's "data" chunk, found by walking its chunks.
Bytes DataChunkOf(const Bytes& file) {
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::string id(file.begin() + at, file.begin() + at + 4);
        const std::uint32_t size = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) |
                                   (static_cast<std::uint32_t>(file[at + 7]) << 24);
        if (id == "data") return Bytes(file.begin() + at + 8, file.begin() + at + 8 + size);
        at += 8 + size + (size & 1);
    }
    return {};
}

TEST_F(SampleSourceFiles, FilesWrittenBySoxLoadWithTheDataBytesTheyHoldAsSamples) {
    if (std::system("command -v sox > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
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
        const std::string command = "sox -n -r 44100 -b " + std::to_string(format.bits) + " -c " +
                                    std::to_string(format.channels) + " '" + path.string() +
                                    "' synth 0.05 sine 440";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(path, std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Bytes data = DataChunkOf(file);
        ASSERT_EQ(data.size(), 2205u * format.channels * format.bits / 8);  // 0.05 s at 44.1 kHz

        WaveError problem;
        const SampleSource source = LoadSampleSource(path.string(), &problem);
        EXPECT_EQ(problem.kind, WaveErrorKind::None) << problem.Describe();
        ASSERT_EQ(source.sampleCount, static_cast<std::int32_t>(data.size() / 2));
        bool anyNonZero = false;
        for (std::int32_t i = 0; i < source.sampleCount; ++i) {
            ASSERT_EQ(source.samples[i],
                      static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8)))
                << "sample " << i;
            anyNonZero = anyNonZero || source.samples[i] != 0;
        }
        EXPECT_TRUE(anyNonZero);
    }
}

struct PeakCase {
    std::string behaviour;
    std::vector<std::int16_t> samples;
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
        source.samples = std::make_unique<std::int16_t[]>(c.samples.size() + 2);
        std::copy(c.samples.begin(), c.samples.end(), source.samples.get());
        source.samples[c.samples.size()] = -32768;  // beyond sampleCount: not a valid sample
        source.sampleCount = static_cast<std::int32_t>(c.samples.size());
        EXPECT_EQ(PeakMagnitude(source), c.peak);
    }
    EXPECT_EQ(PeakMagnitude(SampleSource{}), 0) << "an absent source";
}

}  // namespace
}  // namespace brimsol::test

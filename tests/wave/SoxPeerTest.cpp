// SoX as a peer: it reads the files that we write, and we read the files that it writes.
// Skipped when sox is not installed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "WaveTestSupport.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {
namespace {

using test::Bytes;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

#define SKIP_WITHOUT_SOX()                                                       \
    do {                                                                         \
        if (!OnPath("sox") || !OnPath("soxi")) {                                 \
            GTEST_SKIP() << "sox and soxi are not on PATH (Debian package sox)"; \
        }                                                                        \
    } while (false)

// Runs a shell command; its standard output, or nothing when it fails.
std::optional<Bytes> RunCommand(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    Bytes out;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        out.insert(out.end(), chunk, chunk + n);
    }
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

std::string RunText(const std::string& command) {
    const std::optional<Bytes> out = RunCommand(command);
    if (!out) {
        return "(failed: " + command + ")";
    }
    std::string text(out->begin(), out->end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

class SoxReadsOurFiles : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SoxReadsOurFiles, SoxReportsOurFormatAndDecodesExactlyOurSamples) {
    SKIP_WITHOUT_SOX();
    const std::uint32_t samples = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.File("ours.wav");
    const Bytes data = test::Pattern(samples * 2, samples);
    {
        CRiffWaveFile wave;
        ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
        std::uint32_t written = 0;
        ASSERT_EQ(wave.WriteDataBytes(samples * 2, data.data(), &written), S_OK);
        ASSERT_EQ(wave.CloseWave(), S_OK);
    }
    EXPECT_EQ(RunText("soxi -r " + Quoted(path)), "96000");
    EXPECT_EQ(RunText("soxi -c " + Quoted(path)), "1");
    EXPECT_EQ(RunText("soxi -b " + Quoted(path)), "16");
    EXPECT_EQ(RunText("soxi -s " + Quoted(path)), std::to_string(samples));
    const std::optional<Bytes> decoded = RunCommand("sox -V1 " + Quoted(path) + " -t raw -");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, data);
}

INSTANTIATE_TEST_SUITE_P(SampleCounts, SoxReadsOurFiles,
                         ::testing::Values(1u, 1000u, 96000u, 150001u),
                         [](const auto& info) { return std::to_string(info.param) + "_samples"; });

// The bytes of the first "data" chunk of a RIFF file, found by walking its chunks.
std::optional<Bytes> DataChunkOf(const Bytes& file) {
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::uint32_t size = test::Le32(file, at + 4);
        if (std::equal(file.begin() + at, file.begin() + at + 4, "data")) {
            if (at + 8 + size > file.size()) {
                return std::nullopt;
            }
            return Bytes(file.begin() + at + 8, file.begin() + at + 8 + size);
        }
        at += 8 + size + size % 2;
    }
    return std::nullopt;
}

struct SoxFile {
    int bits;
    int channels;
};

void PrintTo(const SoxFile& c, std::ostream* os) {
    *os << c.bits << " bit, " << c.channels << " channels";
}

class OurReaderReadsSoxFiles : public ::testing::TestWithParam<SoxFile> {};

TEST_P(OurReaderReadsSoxFiles, ReadDataBytesGivesExactlyTheBytesOfTheirDataChunk) {
    SKIP_WITHOUT_SOX();
    const SoxFile c = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.File("sox.wav");
    const std::string command = "sox -V1 -n -r 44100 -b " + std::to_string(c.bits) + " -c " +
                                std::to_string(c.channels) + " " + Quoted(path) +
                                " synth 0.1 sine 440";
    ASSERT_TRUE(RunCommand(command).has_value()) << command;
    const Bytes file = test::ReadFileBytes(path);
    const std::optional<Bytes> expected = DataChunkOf(file);
    ASSERT_TRUE(expected.has_value()) << "sox wrote no data chunk";
    ASSERT_EQ(expected->size(), 4410u * c.channels * (c.bits / 8));

    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeRead), S_OK)
        << wave.LastError().Describe();
    const WaveFormatEx format = wave.FormatRecord();
    EXPECT_EQ(format.nChannels, c.channels);
    EXPECT_EQ(format.wBitsPerSample, c.bits);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(wave.FormatCopySize(), 18u + format.cbSize);
    Bytes buffer(kMaxWaveReadBytes);
    std::uint32_t bytesRead = 0;
    ASSERT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    buffer.resize(bytesRead);
    EXPECT_EQ(buffer, *expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, OurReaderReadsSoxFiles,
                         ::testing::Values(SoxFile{8, 1}, SoxFile{8, 2}, SoxFile{16, 1},
                                           SoxFile{16, 2}, SoxFile{24, 1}, SoxFile{24, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.bits) + "_bit_" +
                                    (info.param.channels == 1 ? "mono" : "stereo");
                         });

}  // namespace
}  // namespace brimsol

// WavePlayer against SDL's "disk" audio driver, which writes every byte handed to the device
// into a file: what reaches the device must be the wave file's samples, then silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/WavePlayer.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using brimsol::WavePlayer;

namespace {

/// A canonical PCM wave file holding `data`.
std::vector<std::uint8_t> WaveBytes(const std::vector<std::uint8_t>& data, std::uint16_t channels,
                                    std::uint32_t rate, std::uint16_t bits) {
    return brimsol::test::PcmWaveBytes(data, channels, rate, bits);
}

std::vector<std::uint8_t> ToneBytes(std::uint32_t sampleCount) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < sampleCount; ++i) {
        // Never a zero sample, so that the sound's start can be told from silence.
        const auto s = static_cast<std::int16_t>(12000.0 * std::sin(i * 0.0287) + 300 + (i % 7));
        brimsol::test::PutLe16(data, static_cast<std::uint16_t>(s));
    }
    return data;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    brimsol::test::WriteFileBytes(path.string(), bytes);
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    return brimsol::test::ReadFileBytes(path.string());
}

class WavePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_scratch.Path();
        m_deviceOutput = m_dir / "device.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", m_deviceOutput.c_str(), 1);
    }
    brimsol::test::TempFolder m_scratch;
    fs::path m_dir;
    fs::path m_deviceOutput;
};

TEST_F(WavePlayerTest, TheDeviceReceivesTheFilesSamplesBetweenSilences) {
    const auto samples = ToneBytes(19200);  // 0.2 s
    const fs::path wave = m_dir / "tone.wav";
    WriteFile(wave, WaveBytes(samples, 1, 96000, 16));
    {
        WavePlayer player;
        std::string error;
        ASSERT_TRUE(player.Play(wave.string(), error)) << error;
        EXPECT_TRUE(player.IsPlaying());
        player.WaitUntilDone();
        EXPECT_FALSE(player.IsPlaying());
    }
    // SDL hands the device whole buffers of silence until the playback is unpaused, so the
    // sound may begin after a few of them; then come the samples unchanged, then silence.
    const auto device = ReadFile(m_deviceOutput);
    const auto firstSound =
        std::find_if(device.begin(), device.end(), [](std::uint8_t b) { return b != 0; });
    ASSERT_NE(firstSound, device.end());
    const std::size_t start =
        static_cast<std::size_t>(firstSound - device.begin()) & ~std::size_t{1};
    constexpr std::size_t kDeviceBufferBytes = 4096 * 2;
    EXPECT_EQ(start % kDeviceBufferBytes, 0u) << start;
    ASSERT_GE(device.size() - start, samples.size());
    const auto soundBegin = device.begin() + static_cast<std::ptrdiff_t>(start);
    const auto soundEnd = soundBegin + static_cast<std::ptrdiff_t>(samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), soundBegin));
    EXPECT_TRUE(std::all_of(soundEnd, device.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(WavePlayerTest, ANewPlaybackReplacesTheRunningOneAndStopEndsIt) {
    const auto first = ToneBytes(96000);
    const auto second = ToneBytes(9600);
    WriteFile(m_dir / "first.wav", WaveBytes(first, 1, 96000, 16));
    WriteFile(m_dir / "second.wav", WaveBytes(second, 1, 96000, 16));
    WavePlayer player;
    std::string error;
    ASSERT_TRUE(player.Play((m_dir / "first.wav").string(), error)) << error;
    ASSERT_TRUE(player.Play((m_dir / "second.wav").string(), error)) << error;
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // The device reopened for the second file: after its leading silence comes the second file.
    const auto device = ReadFile(m_deviceOutput);
    const auto firstSound =
        std::find_if(device.begin(), device.end(), [](std::uint8_t b) { return b != 0; });
    if (firstSound == device.end()) return;  // stopped before any sound was handed over
    const std::size_t start =
        static_cast<std::size_t>(firstSound - device.begin()) & ~std::size_t{1};
    const std::size_t n = std::min(device.size() - start, second.size());
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(n),
                           device.begin() + static_cast<std::ptrdiff_t>(start)));
}

struct RefusedFile {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty: the file is not created
    const char* reason;
};

void PrintTo(const RefusedFile& c, std::ostream* os) {
    *os << c.name;
}

class WavePlayerRefusal : public WavePlayerTest,
                          public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(WavePlayerRefusal, AFileThatCannotBePlayedIsRefusedWithItsPathAndReason) {
    const RefusedFile& c = GetParam();
    const fs::path path = m_dir / "input.wav";
    if (!c.bytes.empty()) WriteFile(path, c.bytes);
    WavePlayer player;
    std::string error;
    EXPECT_FALSE(player.Play(path.string(), error));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavePlayerRefusal,
    ::testing::Values(
        RefusedFile{"MissingFile", {}, "No such file"},
        RefusedFile{"Stereo", WaveBytes(ToneBytes(100), 2, 96000, 16), "unsupported format"},
        RefusedFile{"Rate44100", WaveBytes(ToneBytes(100), 1, 44100, 16), "unsupported format"},
        RefusedFile{"EightBit", WaveBytes(ToneBytes(100), 1, 96000, 8), "unsupported format"},
        RefusedFile{"NotRiff", std::vector<std::uint8_t>(64, 'x'), "RIFF"}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return info.param.name; });

}  // namespace

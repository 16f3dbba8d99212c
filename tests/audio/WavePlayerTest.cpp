// WavePlayer against SDL's "disk" audio driver, which writes every byte handed to the device
// into a file: what reaches the device must be the wave file's samples, then silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "audio/WavePlayer.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using brimsol::PlaybackState;
using brimsol::SoundBuffer;
using brimsol::WavePlayer;

namespace {

/// A canonical PCM wave file holding `data`.
std::vector<std::uint8_t> WaveBytes(const std::vector<std::uint8_t>& data, std::uint16_t channels,
                                    std::uint32_t rate, std::uint16_t bits) {
    return brimsol::test::PcmWaveBytes(data, channels, rate, bits);
}

// Mono 16-bit little-endian samples for a wave file's data chunk: each sample adds two bytes, so
// 19200 samples give 38400 bytes.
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

// Each test gets a fresh scratch folder. SetUp points SDL at its disk driver and has it write into
// device.raw there before any player in the test opens the device; the 1 passed to setenv replaces
// a value already set.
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
    // A sample whose low byte is zero can make its high byte the first nonzero one. The offset is
    // therefore rounded down to an even byte, so that it lands on a sample's start.
    const std::size_t start =
        static_cast<std::size_t>(firstSound - device.begin()) & ~std::size_t{1};
    // A device buffer of 4096 mono 16-bit samples is 8192 bytes. The leading silence comes in
    // whole buffers, so the sound must start on a multiple of it.
    constexpr std::size_t kDeviceBufferBytes = 4096 * 2;
    EXPECT_EQ(start % kDeviceBufferBytes, 0u) << start;
    ASSERT_GE(device.size() - start, samples.size());
    const auto soundBegin = device.begin() + static_cast<std::ptrdiff_t>(start);
    const auto soundEnd = soundBegin + static_cast<std::ptrdiff_t>(samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), soundBegin));
    // After the last sample only zero bytes may follow: the padding of the final buffers.
    EXPECT_TRUE(std::all_of(soundEnd, device.end(), [](std::uint8_t b) { return b == 0; }));
}

// first lasts 1 s and second 0.1 s at 96000 Hz; the second Play comes while the first is still
// playing.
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
    // If Stop came before any sound reached the device, there is nothing to compare and the test
    // passes.
    if (firstSound == device.end()) return;  // stopped before any sound was handed over
    const std::size_t start =
        static_cast<std::size_t>(firstSound - device.begin()) & ~std::size_t{1};
    // Stop may cut the second file short, so only the bytes that reached the device are compared.
    const std::size_t n = std::min(device.size() - start, second.size());
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(n),
                           device.begin() + static_cast<std::ptrdiff_t>(start)));
}

// Different step and offset values give each test sounds that can be told apart when searched for
// among the device's samples.
std::vector<std::int16_t> ToneSamples(std::uint32_t count, double step, int offset) {
    std::vector<std::int16_t> s(count);
    for (std::uint32_t i = 0; i < count; ++i)
        s[i] = static_cast<std::int16_t>(9000.0 * std::sin(i * step) + offset + (i % 5));
    return s;
}

// Reads device.raw as little-endian 16-bit samples; an odd trailing byte is dropped by the
// division.
std::vector<std::int16_t> DeviceSamples(const fs::path& path) {
    const auto bytes = ReadFile(path);
    std::vector<std::int16_t> s(bytes.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

/// Index of the first occurrence of `needle` in `hay` at or after `from`, or npos.
std::size_t Find(const std::vector<std::int16_t>& hay, const std::vector<std::int16_t>& needle,
                 std::size_t from = 0) {
    // from must not exceed hay.size(); an empty needle is found at from itself.
    const auto at = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(),
                                needle.begin(), needle.end());
    return at == hay.end() ? std::string::npos : static_cast<std::size_t>(at - hay.begin());
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing device file, as when the device never opened, counts as size 0.
    return ec ? 0 : size;
}

TEST_F(WavePlayerTest, StopEndsTheStreamSoNothingMoreReachesTheDevice) {
    auto sound = std::make_shared<const SoundBuffer>(ToneSamples(192000, 0.031, 500));  // 2 s
    WavePlayer player;
    std::string error;
    ASSERT_TRUE(player.PlaySound(sound, "long", false, error)) << error;
    // After 300 ms of a 2 s sound, Stop must close the device at once: its file must not grow in
    // the next 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsDeviceOpen());
    const auto sizeAtStop = SizeOf(m_deviceOutput);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(SizeOf(m_deviceOutput), sizeAtStop);
    // Only the start of the sound was handed over.
    const auto device = DeviceSamples(m_deviceOutput);
    // Length() / 2 is 96000 samples, or 1 s; 0.3 s of sound plus a few buffers stays well below
    // it.
    EXPECT_LT(device.size(), sound->Length() / 2);
}

TEST_F(WavePlayerTest, TheDeviceClosesOnceTheSoundHasEnded) {
    const auto samples = ToneSamples(9600, 0.02, 700);  // 0.1 s
    WavePlayer player;
    std::string error;
    ASSERT_TRUE(
        player.PlaySound(std::make_shared<const SoundBuffer>(samples), "short", false, error))
        << error;
    player.WaitUntilDone();
    // The device must close on its own once a sound that does not loop has ended, not only on
    // Stop.
    EXPECT_FALSE(player.IsDeviceOpen());
    const auto sizeAtEnd = SizeOf(m_deviceOutput);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(SizeOf(m_deviceOutput), sizeAtEnd) << "the device went on being fed";
    const auto device = DeviceSamples(m_deviceOutput);
    const std::size_t at = Find(device, samples);
    // The bound below, 4 * 4096 samples, allows up to four whole device buffers of silence after
    // the sound.
    ASSERT_NE(at, std::string::npos);
    // At most the silent buffers that let the last samples play out come after it.
    EXPECT_LE(device.size() - (at + samples.size()), 4u * 4096);
}

TEST_F(WavePlayerTest, ALoopedSoundFromMemoryRepeatsBackToBack) {
    const auto samples = ToneSamples(2400, 0.05, 900);  // 25 ms
    WavePlayer player;
    std::string error;
    ASSERT_TRUE(player.PlaySound(std::make_shared<const SoundBuffer>(samples), "loop", true, error))
        << error;
    // 400 ms of a 25 ms loop is about 16 repeats, enough for the three back-to-back copies looked
    // for below.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(player.IsPlaying());
    player.WaitUntilDone();  // returns at once for a loop
    player.Stop();
    const auto device = DeviceSamples(m_deviceOutput);
    const std::size_t at = Find(device, samples);
    ASSERT_NE(at, std::string::npos);
    std::vector<std::int16_t> twice(samples);
    twice.insert(twice.end(), samples.begin(), samples.end());
    twice.insert(twice.end(), samples.begin(), samples.end());
    // Three copies end to end must begin exactly where the first copy was found, so no gap or
    // other sample lies between the repeats.
    EXPECT_EQ(Find(device, twice, at), at);
}

TEST_F(WavePlayerTest, ASwitchedSoundReplacesTheOldOneAtOnce) {
    const auto first = ToneSamples(4800, 0.05, 900);
    const auto second = ToneSamples(4800, 0.013, -2000);
    WavePlayer player;
    std::string error;
    ASSERT_TRUE(player.PlaySound(std::make_shared<const SoundBuffer>(first), "a", true, error));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(player.SwitchTo(std::make_shared<const SoundBuffer>(second), "b"));
    EXPECT_EQ(player.State().name, "b");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    player.Stop();
    const auto device = DeviceSamples(m_deviceOutput);
    const std::size_t a = Find(device, first);
    const std::size_t b = Find(device, second);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // The first sound must reach the device before the second.
    EXPECT_LT(a, b);
    // After the switch, only the second sound: no whole period of the first one again.
    const std::vector<std::int16_t> firstStart(first.begin(), first.begin() + 200);
    // The first 200 samples of the old loop must not appear anywhere after the new sound began.
    EXPECT_EQ(Find(device, firstStart, b), std::string::npos);
    // A second full copy after the first shows that the new sound loops as well.
    EXPECT_NE(Find(device, second, b + second.size()), std::string::npos) << "second loops";
}

TEST_F(WavePlayerTest, ASwitchWaitsUntilTheNewSoundIsReadyWhereItLandsThenCrossfadesThere) {
    const auto first = ToneSamples(4800, 0.05, 900);
    const auto second = ToneSamples(3000, 0.013, -2000);
    // The buffer holds all of second's samples from the start, but the player may only use those
    // its ready counter counts. That counter is raised to the full length only later.
    auto growing = std::make_shared<SoundBuffer>(static_cast<std::uint32_t>(second.size()));
    std::copy(second.begin(), second.end(), growing->MutableSamples());
    WavePlayer player;
    std::string error;
    ASSERT_TRUE(player.PlaySound(std::make_shared<const SoundBuffer>(first), "a", true, error));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(player.SwitchTo(growing, "b"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nothing of it is ready
    growing->ReadyCounter().store(static_cast<std::uint32_t>(second.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    player.Stop();

    const auto device = DeviceSamples(m_deviceOutput);
    const std::size_t a = Find(device, first);
    ASSERT_NE(a, std::string::npos);
    // leave is advanced to the first device sample that departs from the old loop, counted from
    // where the loop was found, with the loop index wrapping at first's length. The bound checked
    // next, 96000 * 35 / 100 = 33600 samples, sits below 0.4 s (38400 samples) less one
    // 4096-sample buffer (34304).
    std::size_t leave = a;
    while (leave < device.size() && device[leave] == first[(leave - a) % first.size()]) ++leave;
    // The old loop went on while the new sound was not ready: 0.4 s, less a device buffer.
    EXPECT_GT(leave - a, 96000u * 35 / 100);
    const std::size_t fade = brimsol::kCrossfadeSamples;
    ASSERT_GT(leave, a + fade);
    // These bounds keep every index of the search below inside the device's samples, down to leave
    // - fade and up to 4800 samples past the fade.
    ASSERT_LT(leave + fade + 4800, device.size());
    bool found = false;
    // The fade may begin up to fade samples before leave, since its first mixed samples can still
    // match the old loop. p is the old loop's position at s, and q is the new sound's position, p
    // modulo its length: p = 4000 gives q = 4000 % 3000 = 1000.
    for (std::size_t s = leave - fade; s <= leave && !found; ++s) {
        const std::size_t p = (s - a) % first.size(), q = p % second.size();
        bool fits = true;
        for (std::size_t k = 0; k < fade && fits; ++k) {
            // Equal power: cos and sin of a quarter turn times (k + 1) / (fade + 1).
            const double angle = 1.5707963267948966 * static_cast<double>(k + 1) / (fade + 1);
            const double want = std::cos(angle) * first[(p + k) % first.size()] +
                                std::sin(angle) * second[(q + k) % second.size()];
            // One unit of tolerance allows for rounding the mixed value to a 16-bit sample.
            fits = std::abs(device[s + k] - want) <= 1.0;
        }
        // After the fade, the next 4800 samples must be the new sound alone, continuing from q.
        for (std::size_t j = fade; j < fade + 4800 && fits; ++j)
            fits = device[s + j] == second[(q + j) % second.size()];
        found = fits;
    }
    EXPECT_TRUE(found) << "a crossfade at the old sound's position, modulo the new length";
}

TEST_F(WavePlayerTest, SamplesNotYetRenderedAreWaitedForWithSilence) {
    const auto samples = ToneSamples(9600, 0.02, 1200);
    auto sound = std::make_shared<SoundBuffer>(static_cast<std::uint32_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), sound->MutableSamples());
    // Only the first 4000 of the 9600 samples count as ready when playback begins; the rest are
    // released 200 ms later.
    sound->ReadyCounter().store(4000);
    WavePlayer player;
    std::string error;
    ASSERT_TRUE(player.PlaySound(sound, "growing", false, error));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(player.IsPlaying());
    sound->ReadyCounter().store(static_cast<std::uint32_t>(samples.size()));
    player.WaitUntilDone();
    const auto device = DeviceSamples(m_deviceOutput);
    const std::vector<std::int16_t> head(samples.begin(), samples.begin() + 4000);
    const std::vector<std::int16_t> tail(samples.begin() + 4000, samples.end());
    const std::size_t h = Find(device, head);
    ASSERT_NE(h, std::string::npos);
    const std::size_t t = Find(device, tail, h + head.size());
    ASSERT_NE(t, std::string::npos);
    // Between the head and the tail the device must have had only silence: the wait for the
    // samples that were not ready.
    EXPECT_TRUE(std::all_of(device.begin() + static_cast<std::ptrdiff_t>(h + head.size()),
                            device.begin() + static_cast<std::ptrdiff_t>(t),
                            [](std::int16_t s) { return s == 0; }));
}

TEST_F(WavePlayerTest, ReplayPlaysTheLastSoundAgainAndStateNamesIt) {
    const auto samples = ToneSamples(4800, 0.02, 1500);
    const fs::path wave = m_dir / "tone.wav";
    std::vector<std::uint8_t> data;
    for (std::int16_t s : samples) brimsol::test::PutLe16(data, static_cast<std::uint16_t>(s));
    WriteFile(wave, WaveBytes(data, 1, 96000, 16));
    WavePlayer player;
    std::string error;
    // Before anything has played there is nothing to replay, and Replay reports failure.
    EXPECT_FALSE(player.CanReplay());
    EXPECT_FALSE(player.Replay(error));
    ASSERT_TRUE(player.Play(wave.string(), error)) << error;
    const PlaybackState state = player.State();
    // State names the file by its file name, not its full path, and gives its length in samples.
    EXPECT_EQ(state.name, "tone.wav");
    EXPECT_EQ(state.length, samples.size());
    player.WaitUntilDone();
    EXPECT_FALSE(player.State().playing);
    // The disk driver starts its file afresh when the device opens again.
    fs::remove(m_deviceOutput);
    ASSERT_TRUE(player.Replay(error)) << error;
    EXPECT_EQ(player.State().name, "tone.wav");
    player.WaitUntilDone();
    EXPECT_NE(Find(DeviceSamples(m_deviceOutput), samples), std::string::npos);
}

// Exits with 0 when a constructed player has not loaded SDL.
void ExitWithSdlLoaded() {
    WavePlayer player;
    // /proc/self/maps lists every file mapped into this process, so a loaded SDL2 library would
    // show up as a line naming it.
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)),
                           std::istreambuf_iterator<char>());
    // std::_Exit ends the child at once, without destructors or atexit handlers, so the exit code
    // alone carries the verdict.
    std::_Exit(text.find("libSDL2") == std::string::npos ? 0 : 1);
}

TEST(WavePlayerLoading, NoSdlIsLoadedUntilSomethingIsPlayed) {
    // The threadsafe style runs the death test in a freshly started copy of the test program
    // rather than a fork. An SDL library loaded by earlier tests in this process therefore does
    // not show up in the child's map.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithSdlLoaded(), ::testing::ExitedWithCode(0), "");
}

// One file the player must refuse, and a word its error must contain.
struct RefusedFile {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty: the file is not created
    const char* reason;
};

// Lets gtest print a case by its name.
void PrintTo(const RefusedFile& c, std::ostream* os) {
    *os << c.name;
}

// The refusal cases reuse the fixture's scratch folder and its SDL environment.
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
    // The error must name both the path and the reason.
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// The names double as test-name suffixes, so they may hold only letters, digits and underscores.
// The stereo, 44100 Hz and 8-bit files each differ in one field from the mono 16-bit 96000 Hz
// files played above. NotRiff is 64 bytes of 'x'.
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

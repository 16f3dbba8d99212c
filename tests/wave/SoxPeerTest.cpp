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
#include "support/Commands.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {
namespace {

using test::Bytes;

class SoxReadsOurFiles : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SoxReadsOurFiles, SoxReportsOurFormatAndDecodesExactlyOurSamples) {
    SKIP_WITHOUT_SOX();
    const std::uint32_t samples = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.File("ours.wav");
    // Two bytes per sample, since the file is expected to hold 16-bit mono samples, so `samples`
    // frames take `samples * 2` bytes.
    const Bytes data = test::Pattern(samples * 2, samples);
    {
        // The writer lives in its own scope so CloseWave has finished the file before soxi and sox
        // open it.
        CRiffWaveFile wave;
        ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
        std::uint32_t written = 0;
        ASSERT_EQ(wave.WriteDataBytes(samples * 2, data.data(), &written), S_OK);
        ASSERT_EQ(wave.CloseWave(), S_OK);
    }
    // Format written by our writer: 96000 Hz, one channel, 16 bits, the same values the reader
    // test expects from kOutputWaveFormat.
    EXPECT_EQ(test::RunText("soxi -r " + test::Quoted(path)), "96000");
    EXPECT_EQ(test::RunText("soxi -c " + test::Quoted(path)), "1");
    EXPECT_EQ(test::RunText("soxi -b " + test::Quoted(path)), "16");
    // The sample count soxi reports comes from the data chunk length the writer recorded in the
    // header, so it checks that length as well.
    EXPECT_EQ(test::RunText("soxi -s " + test::Quoted(path)), std::to_string(samples));
    // "-t raw -" makes sox send only the decoded sample bytes to standard output, so they compare
    // byte for byte with what was written; -V1 keeps sox to failure messages.
    const std::optional<Bytes> decoded =
        test::RunCommand("sox -V1 " + test::Quoted(path) + " -t raw -");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, data);
}

// Counts cover a single sample, a short run, exactly one second at 96000 Hz, and an odd count past
// that.
INSTANTIATE_TEST_SUITE_P(SampleCounts, SoxReadsOurFiles,
                         ::testing::Values(1u, 1000u, 96000u, 150001u),
                         [](const auto& info) { return std::to_string(info.param) + "_samples"; });

// A format for sox to generate: bits per sample and channel count.
struct SoxFile {
    int bits;
    int channels;
};

// Lets gtest show a parameter in readable form in failure messages.
void PrintTo(const SoxFile& c, std::ostream* os) {
    *os << c.bits << " bit, " << c.channels << " channels";
}

class OurReaderReadsSoxFiles : public ::testing::TestWithParam<SoxFile> {};

TEST_P(OurReaderReadsSoxFiles, ReadDataBytesGivesExactlyTheBytesOfTheirDataChunk) {
    SKIP_WITHOUT_SOX();
    const SoxFile c = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.File("sox.wav");
    // -n is sox's null input; "synth 0.1 sine 440" makes 0.1 s of a 440 Hz tone at 44100 Hz, that
    // is 4410 frames.
    const std::string command = "sox -V1 -n -r 44100 -b " + std::to_string(c.bits) + " -c " +
                                std::to_string(c.channels) + " " + test::Quoted(path) +
                                " synth 0.1 sine 440";
    ASSERT_TRUE(test::RunCommand(command).has_value()) << command;
    const Bytes file = test::ReadFileBytes(path);
    // The expected bytes come from the test's own chunk parser over the raw file, not from
    // CRiffWaveFile.
    const std::optional<Bytes> expected = test::DataChunkOf(file);
    ASSERT_TRUE(expected.has_value()) << "sox wrote no data chunk";
    // 4410 frames × channels × bytes per sample; for 24-bit stereo, 4410 × 2 × 3 = 26460 bytes.
    ASSERT_EQ(expected->size(), 4410u * c.channels * (c.bits / 8));

    CRiffWaveFile wave;
    // kOutputWaveFormat is passed, yet the checks below expect the file's own 44100 Hz and sox's
    // bits and channels, so in read mode the format comes from the file.
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeRead), S_OK)
        << wave.LastError().Describe();
    const WaveFormatEx format = wave.FormatRecord();
    EXPECT_EQ(format.nChannels, c.channels);
    EXPECT_EQ(format.wBitsPerSample, c.bits);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    // The copy is the 18-byte base record plus however many extra bytes cbSize announces, whatever
    // sox chose.
    EXPECT_EQ(wave.FormatCopySize(), 18u + format.cbSize);
    // Even the largest case here, 26460 bytes, is expected to come back from a single call.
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
                             // Gives names such as 24_bit_stereo.
                             return std::to_string(info.param.bits) + "_bit_" +
                                    (info.param.channels == 1 ? "mono" : "stereo");
                         });

}  // namespace
}  // namespace brimsol

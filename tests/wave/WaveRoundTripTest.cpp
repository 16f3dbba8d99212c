// Round trips: files written here read back unchanged over odd, tiny and large lengths, with
// I/O buffers smaller and larger than the data and writes split across buffer boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "WaveTestSupport.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {
namespace {

using test::Bytes;

// How the writes are cut: one call, 1000-byte pieces, pieces the size of the I/O buffer, or a
// repeating irregular sequence.
enum class Split { Whole, Pieces1000, PiecesOfBuffer, Irregular };

std::uint32_t PieceLength(Split split, std::size_t index, std::size_t bufferBytes) {
    // The irregular lengths repeat in this order; they include a zero-length write, tiny writes,
    // and 65537, one past 65536.
    static constexpr std::uint32_t kIrregular[] = {1, 2, 3, 511, 4096, 17, 65537, 0, 9};
    switch (split) {
        case Split::Whole:
            // The largest length; min() in the test clamps it to the bytes left, so the whole
            // payload goes in one call.
            return 0xFFFFFFFFu;
        case Split::Pieces1000:
            return 1000;
        case Split::PiecesOfBuffer:
            return static_cast<std::uint32_t>(bufferBytes);
        case Split::Irregular:
            return kIrregular[index % std::size(kIrregular)];
    }
    // Reached by no value of Split; it gives the function a return after the switch.
    return 1;
}

using RoundTripParam = std::tuple<std::uint32_t, std::size_t, Split>;

// Builds names such as 4097_bytes_buffer_7_irregular_pieces.
std::string RoundTripName(const ::testing::TestParamInfo<RoundTripParam>& info) {
    static const char* const kSplitNames[] = {"whole", "pieces_of_1000", "pieces_of_buffer",
                                              "irregular_pieces"};
    return std::to_string(std::get<0>(info.param)) + "_bytes_buffer_" +
           std::to_string(std::get<1>(info.param)) + "_" +
           kSplitNames[static_cast<int>(std::get<2>(info.param))];
}

class WaveRoundTrip : public ::testing::TestWithParam<RoundTripParam> {};

TEST_P(WaveRoundTrip, WrittenBytesReadBackUnchanged) {
    const auto [length, bufferBytes, split] = GetParam();
    test::ScopedBufferSize size(bufferBytes);
    test::ScratchDir dir;
    const std::string path = dir.File("trip.wav");
    const Bytes data = test::Pattern(length, length + 1);
    {
        CRiffWaveFile wave;
        ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
        std::uint32_t offset = 0;
        std::size_t index = 0;
        // A do-while so that length 0 still makes one WriteDataBytes call, of 0 bytes.
        do {
            const std::uint32_t piece =
                std::min(length - offset, PieceLength(split, index++, bufferBytes));
            std::uint32_t written = 0;
            const std::uint8_t none = 0;
            // An empty vector's data() may be null, so &none provides a pointer to pass for the
            // zero-length write.
            ASSERT_EQ(
                wave.WriteDataBytes(piece, data.empty() ? &none : data.data() + offset, &written),
                S_OK);
            ASSERT_EQ(written, piece);
            offset += piece;
        } while (offset < length);
        ASSERT_EQ(wave.CloseWave(), S_OK);
    }
    const Bytes file = test::ReadFileBytes(path);
    // 56 bytes outside the sample bytes, plus one pad byte when the length is odd: 55 bytes gives
    // 56 + 55 + 1 = 112.
    EXPECT_EQ(file.size(), 56u + length + length % 2);

    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeRead), S_OK);
    EXPECT_EQ(wave.FormatCopySize(), 18u);
    EXPECT_EQ(wave.RemainingDataBytes(), length);
    Bytes buffer(kMaxWaveReadBytes);
    std::uint32_t bytesRead = 0;
    // Every length in the matrix, 200003 included, is expected to come back from one read.
    ASSERT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    ASSERT_EQ(bytesRead, length);
    buffer.resize(bytesRead);
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(wave.CloseWave(), S_OK);
}

// 12 lengths × 3 buffer sizes × 4 splits = 144 cases; the lengths include 0 and odd values and sit
// around 4096 and 65536.
INSTANTIATE_TEST_SUITE_P(
    Matrix, WaveRoundTrip,
    ::testing::Combine(::testing::Values(0u, 1u, 2u, 3u, 55u, 4095u, 4096u, 4097u, 65535u, 65536u,
                                         65537u, 200003u),
                       ::testing::Values(std::size_t{7}, std::size_t{4096},
                                         ChunkFile::kDefaultBufferSize),
                       ::testing::Values(Split::Whole, Split::Pieces1000, Split::PiecesOfBuffer,
                                         Split::Irregular)),
    RoundTripName);

}  // namespace
}  // namespace brimsol

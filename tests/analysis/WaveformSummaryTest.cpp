// The summary against a plain scan of the same samples, over ranges that start and end on
// and off every block boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/WaveformSummary.h"

namespace brimsol {
namespace {

// Reference answer: merges each sample from begin up to end, with end clamped to the vector's
// size, into a default SampleRange. When begin >= end, or begin lies past the samples, nothing is
// merged, and the test then only requires the summary to agree on IsEmpty.
SampleRange Scan(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
    SampleRange r;
    for (std::size_t i = begin; i < std::min(end, s.size()); ++i) r.Merge(SampleRange{s[i], s[i]});
    return r;
}

std::shared_ptr<std::vector<std::int16_t>> Noise(std::size_t count, unsigned seed) {
    auto s = std::make_shared<std::vector<std::int16_t>>(count);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    // The full 16-bit range divided by 4 keeps every noise sample within -8192..8191. The 32767
    // planted below is therefore the one maximum, and a range that misses it shows a smaller max.
    for (auto& x : *s) x = static_cast<std::int16_t>(value(random) / 4);
    return s;
}

class SummaryOfLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SummaryOfLength, EveryRangeHasTheExtremesOfAPlainScan) {
    // The length doubles as the seed, so each length gets its own noise, the same on every run.
    const auto samples = Noise(GetParam(), static_cast<unsigned>(GetParam()));
    // A lone extreme in the middle, so that a missed sample shows.
    if (!samples->empty()) (*samples)[samples->size() / 2] = 32767;
    const WaveformSummary summary(samples);
    ASSERT_EQ(summary.SampleCount(), samples->size());
    std::mt19937 random(7);
    for (int trial = 0; trial < 500; ++trial) {
        // Positions reach 20 past the end, so ranges may start or stop beyond the samples. After
        // the swap begin <= end, and two equal draws give an empty range.
        std::uniform_int_distribution<std::size_t> pos(0, samples->size() + 20);
        std::size_t a = pos(random), b = pos(random);
        if (a > b) std::swap(a, b);
        const SampleRange expected = Scan(*samples, a, b);
        const SampleRange got = summary.Range(a, b);
        ASSERT_EQ(got.IsEmpty(), expected.IsEmpty()) << a << ".." << b;
        if (!expected.IsEmpty()) {
            ASSERT_EQ(got.min, expected.min) << a << ".." << b;
            ASSERT_EQ(got.max, expected.max) << a << ".." << b;
        }
    }
}

// The lengths sit one below, on and one above 16 and 64, beside 0, 1 and larger sizes up to 1 <<
// 20 (1048576).
INSTANTIATE_TEST_SUITE_P(Lengths, SummaryOfLength,
                         ::testing::Values(0, 1, 15, 16, 17, 63, 64, 65, 1000, 4096, 100003,
                                           1 << 20));

TEST(WaveformSummary, ColumnsCoverTheSoundWithoutGapsAndMarkTheClampedSamples) {
    auto samples = std::make_shared<std::vector<std::int16_t>>(96000, 0);
    (*samples)[12345] = 32767;
    (*samples)[80000] = -32768;
    (*samples)[80001] = 100;
    const WaveformSummary summary(samples);
    // 96000 samples over 640 columns is 150 per column. The expected columns use the same integer
    // division: 12345 * 640 / 96000 = 82 and 80000 * 640 / 96000 = 533. The 100 at 80001 shares
    // column 533, so no third entry appears.
    const auto columns = summary.Columns(0, 96000.0 / 640, 640);
    ASSERT_EQ(columns.size(), 640u);
    std::vector<int> touching;
    for (int c = 0; c < 640; ++c) {
        ASSERT_FALSE(columns[static_cast<std::size_t>(c)].IsEmpty()) << c;
        if (columns[static_cast<std::size_t>(c)].TouchesLimit()) touching.push_back(c);
    }
    EXPECT_EQ(touching, (std::vector<int>{12345 * 640 / 96000, 80000 * 640 / 96000}));
}

TEST(WaveformSummary, ZoomedBelowOneSamplePerColumnEachColumnHoldsOneSample) {
    auto samples =
        std::make_shared<std::vector<std::int16_t>>(std::vector<std::int16_t>{1, 2, 3, 4});
    const WaveformSummary summary(samples);
    // Columns start at sample 1 and advance half a sample each. Column 0 starts at 1.0 (value 2),
    // column 1 at 1.5 (still 2), column 2 at 2.0 (value 3), column 5 at 3.5 (value 4) and column 6
    // at 4.0, past the four samples.
    const auto columns = summary.Columns(1, 0.5, 8);
    EXPECT_EQ(columns[0].max, 2);
    EXPECT_EQ(columns[1].max, 2);
    EXPECT_EQ(columns[2].max, 3);
    EXPECT_EQ(columns[5].max, 4);
    EXPECT_TRUE(columns[6].IsEmpty());  // past the end
}

}  // namespace
}  // namespace brimsol

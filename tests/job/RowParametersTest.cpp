/*
 * Checks that FillRowParameters turns one table row into frequency, amplitude and phase arrays of
 * kHarmonicCount entries. Index 0 holds the main frequency and volume. Index k holds harmonic k +
 * 1, whose frequency is (N + k) times f0 over N for the series number N passed in. Harmonic and
 * phase cells left empty read as 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "job/RowParameters.h"

namespace brimsol {
namespace {

// Harmonic columns 2 to 25 get k times 10, and phase columns 1 to 25 get 0.k. With N = 1, every
// f[k] is (k + 1) times 440, so f[24] is 11000.
TEST(FillRowParameters, ReadsEveryCellAndBuildsTheHarmonicSeries) {
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, "1000");
    for (int k = 2; k <= 25; ++k) table.SetCellText(1, HarmonicColumn(k), std::to_string(k * 10));
    for (int k = 1; k <= 25; ++k) table.SetCellText(1, PhaseColumn(k), "0." + std::to_string(k));

    double f[kHarmonicCount], a[kHarmonicCount], p[kHarmonicCount];
    FillRowParameters(table, 1, 1, f, a, p);
    EXPECT_EQ(f[0], 440.0);
    EXPECT_EQ(a[0], 1000.0);
    for (int k = 1; k < kHarmonicCount; ++k) {
        EXPECT_EQ(f[k], 440.0 * (k + 1)) << k;
        EXPECT_EQ(a[k], (k + 1) * 10.0) << k;
    }
    // Phases are checked against NumberFromText of the same text, so the test compares the parse
    // and not a decimal literal.
    for (int k = 0; k < kHarmonicCount; ++k)
        EXPECT_EQ(p[k], NumberFromText("0." + std::to_string(k + 1))) << k;
}

struct SeriesCase {
    std::int32_t n;
    const char* f0;
};

// Compared with exact equality, so the expected value takes the same double steps: multiply by f0,
// then divide by N. For N = 3 and 261.63, f[1] is 4 times 261.63 over 3.
TEST(FillRowParameters, FrequencySeriesIsNPlusKTimesF0OverN) {
    const SeriesCase cases[] = {
        {1, "440"}, {4, "400"}, {3, "261.63"}, {100, "0.00001"}, {7, "49999.999"}};
    for (const SeriesCase& c : cases) {
        ToneTable table;
        table.SetCellText(1, kColMainFrequency, c.f0);
        double f[kHarmonicCount], a[kHarmonicCount], p[kHarmonicCount];
        FillRowParameters(table, 1, c.n, f, a, p);
        const double f0 = NumberFromText(c.f0);
        EXPECT_EQ(f[0], f0);
        for (int k = 1; k < kHarmonicCount; ++k) {
            const double expected = (static_cast<double>(c.n + k) * f0) / static_cast<double>(c.n);
            EXPECT_EQ(f[k], expected) << "N " << c.n << " k " << k;
            EXPECT_EQ(a[k], 0.0);
            EXPECT_EQ(p[k], 0.0);
        }
    }
    // The worked series: N = 4 with 400 Hz runs 500, 600, ... 2800.
    ToneTable table;
    table.SetCellText(1, kColMainFrequency, "400");
    double f[kHarmonicCount], a[kHarmonicCount], p[kHarmonicCount];
    FillRowParameters(table, 1, 4, f, a, p);
    EXPECT_EQ(f[1], 500.0);
    EXPECT_EQ(f[2], 600.0);
    EXPECT_EQ(f[24], 2800.0);
    // N = 1 gives the plain harmonic series: f[24] is 25 times 400, which is 10000.
    FillRowParameters(table, 1, 1, f, a, p);
    EXPECT_EQ(f[24], 25 * 400.0);
}

}  // namespace
}  // namespace brimsol

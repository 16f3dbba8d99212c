// The harmonic series relative to a row's Main Volume: each of the 24 harmonic amplitudes
// against the series' formula computed here, the triangle's alternating phases, and a rising
// roll-off that would leave the amplitude column refused as a whole.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "design/HarmonicSeries.h"
#include "design/TableDesign.h"
#include "table/NumberScan.h"
#include "table/NumberText.h"
#include "table/ToneTable.h"

namespace brimsol {
namespace {

// The row has 25 partials: partial 1 is the Main Volume, and harmonics 2 to 25 each have their own
// column. So the harmonic loops start at 2 and the phase loops start at 1.
constexpr int kPartials = 25;
// This must equal the "12000" typed into Main Volume below, because every expected amplitude is
// scaled from it.
constexpr double kMainVolume = 12000.0;

double Equal(int) {
    return kMainVolume;
}
// Each harmonic falls as 1 / k. For example, k = 4 gives 12000 / 4 = 3000.
double Sawtooth(int k) {
    return kMainVolume / k;
}
double Square(int k) {
    return k % 2 == 1 ? kMainVolume / k : 0.0;
}
// Odd harmonics fall as 1 / k²; for example, k = 3 gives 12000 / 9 ≈ 1333.33. Even harmonics are
// 0.
double Triangle(int k) {
    return k % 2 == 1 ? kMainVolume / (k * k) : 0.0;
}
double Odd(int k) {
    return k % 2 == 1 ? kMainVolume : 0.0;
}
double Even(int k) {
    return k % 2 == 0 ? kMainVolume : 0.0;
}
// 6 dB per octave: 10^(-6 log2(k) / 20), about 1 / k.
double Rolloff6(int k) {
    return kMainVolume * std::pow(10.0, -6.0 * std::log2(k) / 20.0);
}
double Rolloff3Point5(int k) {
    // The fall is 3.5 dB per octave. For example, k = 2 gives 12000 · 10^(−0.175), about 8020.
    return kMainVolume * std::pow(10.0, -3.5 * std::log2(k) / 20.0);
}

// name becomes the test's name. series is the text that is parsed and must format back unchanged.
// amplitude gives the expected value of harmonic k.
struct SeriesCase {
    const char* name;
    const char* series;
    double (*amplitude)(int k);
};

class HarmonicSeriesOnARow : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(HarmonicSeriesOnARow, GivesEachHarmonicItsShareOfTheMainVolume) {
    const SeriesCase& c = GetParam();
    // Every phase is set to "1" so that any phase the series does not set can be seen staying the
    // same. Row 2 is a "blank" row, which must come through untouched.
    ToneTable table;
    table.SetRowCount(3);
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColMainFrequency, "200");
    table.SetCellText(1, kColMainVolume, "12000");
    for (int k = 1; k <= kPartials; ++k) table.SetCellText(1, PhaseColumn(k), "1");
    table.SetCellText(2, kColWaveFile, "blank");
    const std::optional<HarmonicSeries> series = ParseHarmonicSeries(c.series);
    ASSERT_TRUE(series.has_value());
    EXPECT_EQ(HarmonicSeriesText(*series), c.series);
    // DesignRows picks the rows to design, and the check below shows the blank row 2 is not among
    // them.
    const TableDesignResult result = HarmonicSeriesChanges(table, DesignRows(table), *series);
    ASSERT_TRUE(result.ok) << result.error;
    ApplyCellChanges(table, result.changes);

    // Main Volume stays at 12000, because the series writes only harmonics 2 to 25.
    EXPECT_EQ(table.CellText(1, kColMainVolume), "12000");
    EXPECT_TRUE(table.IsBlankRow(2));
    for (int k = 2; k <= kPartials; ++k) {
        const std::string& text = table.CellText(1, HarmonicColumn(k));
        SCOPED_TRACE("harmonic " + std::to_string(k) + " = " + text);
        EXPECT_TRUE(ToneTable::IsCellAcceptable(HarmonicColumn(k), text));
        EXPECT_EQ(FormatShortestNumber(DecimalToDouble(text)), text);
        const double expected = c.amplitude(k);
        // The tolerance is relative to the expected value. Where that value is 0, as for even
        // harmonics of a square wave, the cell must read back as exactly 0.
        EXPECT_NEAR(DecimalToDouble(text), expected, expected * 1e-15);
    }
    // Only the triangle sets phases: every other odd partial inverted, the rest as they were.
    const bool triangle = series->kind == HarmonicSeriesKind::Triangle;
    for (int k = 1; k <= kPartials; ++k) {
        const std::string& phase = table.CellText(1, PhaseColumn(k));
        if (!triangle || k % 2 == 0) {
            EXPECT_EQ(phase, "1") << k;
        } else {
            // (k − 1) / 2 % 2 gives 0 at k = 1, 1 at k = 3 and 0 at k = 5, so the phases run 0, π,
            // 0, π… The match is exact, so the cell must be the shortest text of std::numbers::pi.
            EXPECT_EQ(DecimalToDouble(phase), (k - 1) / 2 % 2 == 0 ? 0.0 : std::numbers::pi) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, HarmonicSeriesOnARow,
    ::testing::Values(SeriesCase{"Equal", "equal", Equal},
                      SeriesCase{"Sawtooth", "sawtooth", Sawtooth},
                      SeriesCase{"Square", "square", Square},
                      SeriesCase{"Triangle", "triangle", Triangle}, SeriesCase{"Odd", "odd", Odd},
                      SeriesCase{"Even", "even", Even},
                      SeriesCase{"RolloffOf6DbPerOctave", "rolloff:6", Rolloff6},
                      SeriesCase{"RolloffOf3Point5DbPerOctave", "rolloff:3.5", Rolloff3Point5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HarmonicSeries, A6DbRolloffIsWithinAPercentOfTheSawtooth) {
    // 6.02 dB per octave is exactly 1 / k; 6 dB lies 0.3 % per octave above it.
    const HarmonicSeries rolloff = *ParseHarmonicSeries("rolloff:6");
    // The product with k would be 1 for a pure 1 / k fall. At k = 25 it is 25 · 10^(−1.3932),
    // about 1.011, which is the widest gap in the loop.
    for (int k = 2; k <= kPartials; ++k) EXPECT_NEAR(SeriesRatio(rolloff, k) * k, 1.0, 0.015) << k;
}

TEST(HarmonicSeries, ARisingRolloffAboveFullScaleIsRefusedWithTheRowAndColumn) {
    ToneTable table;
    table.SetRowCount(2);
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColMainVolume, "20000");
    // Row 1 is passed directly instead of through DesignRows. Harmonic 2 would be 20000 · 10^0.15
    // ≈ 28250, which fits the column, yet the empty changes show that the whole column is refused.
    const TableDesignResult result =
        HarmonicSeriesChanges(table, {1}, *ParseHarmonicSeries("rolloff:-3"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.changes.empty());
    // 20000 * 10^(3 log2(3) / 20) = 34576, the first above the column's range.
    EXPECT_NE(result.error.find("row 1, column \"harmonic 3\": 34575.9"), std::string::npos)
        << result.error;
    EXPECT_NE(result.error.find("below 32767"), std::string::npos) << result.error;
}

TEST(HarmonicSeries, NamesAreReadOnlyInTheirOwnForm) {
    // Accepted forms: names in any letter case, a rolloff of zero, a negative rolloff, and a
    // rolloff written with an exponent.
    for (const char* good : {"equal", "Sawtooth", "rolloff:0", "rolloff:-2.5", "rolloff:1e1"})
        EXPECT_TRUE(ParseHarmonicSeries(good).has_value()) << good;
    // Refused forms: a missing or non-numeric value, a value that overflows a double, a value
    // after a name that takes none, an abbreviation, an empty text, and a unit suffix.
    for (const char* bad :
         {"rolloff", "rolloff:", "rolloff:x", "rolloff:1e999", "odd:1", "saw", "", "rolloff:6dB"})
        EXPECT_FALSE(ParseHarmonicSeries(bad).has_value()) << bad;
}

}  // namespace
}  // namespace brimsol

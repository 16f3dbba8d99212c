// Schroeder's phases and Lowest Peak on 25 equal harmonics of 100 Hz, measured on the sound
// the program renders (the job's own render of the table, one second): Schroeder's complex
// has a crest factor of about 5.6 dB, Lowest Peak must reach 4.0 dB or less. Also a row with
// silent partials at a main frequency whose period is no whole number of samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/SoundReadouts.h"
#include "design/LowestPeak.h"
#include "design/PhaseScheme.h"
#include "design/TableDesign.h"
#include "job/MemoryRender.h"
#include "table/NumberScan.h"
#include "table/ToneTable.h"

namespace brimsol {
namespace {

constexpr int kPartials = 25;

ToneTable HarmonicRow(const char* frequency, const std::vector<double>& amplitudes) {
    ToneTable table;
    table.SetRowCount(2);
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColMainFrequency, frequency);
    table.SetCellText(1, kColMainVolume, std::to_string(static_cast<int>(amplitudes[0])));
    for (int k = 2; k <= kPartials; ++k) {
        table.SetCellText(1, HarmonicColumn(k),
                          std::to_string(static_cast<int>(amplitudes[k - 1])));
    }
    return table;
}

ToneTable WithScheme(const ToneTable& table, const char* scheme) {
    const TableDesignResult result = PhaseSchemeChanges(table, {1}, *ParsePhaseScheme(scheme), 1);
    EXPECT_TRUE(result.ok) << result.error;
    ToneTable designed = table;
    ApplyCellChanges(designed, result.changes);
    return designed;
}

// The crest factor of one second of the table as Make Wave File renders it.
double RenderedCrestDb(const ToneTable& table) {
    MakeWaveSettings settings;
    settings.duration = 1.0;
    std::vector<std::int16_t> samples(96000, 0);
    const MemoryRenderResult result = RenderToneTableInto(
        table, settings, samples.data(), static_cast<std::uint32_t>(samples.size()));
    EXPECT_EQ(result.status, MakeWaveResult::Status::Written) << result.message;
    return MeasureReadouts(samples.data(), samples.size(), 96000).crestDb;
}

class LowestPeakOnEqualHarmonics : public ::testing::Test {
protected:
    const ToneTable m_row = HarmonicRow("100", std::vector<double>(kPartials, 1000.0));
};

TEST_F(LowestPeakOnEqualHarmonics, SchroedersComplexHasACrestFactorOfAbout5Point6Db) {
    const double crest = RenderedCrestDb(WithScheme(m_row, "schroeder-"));
    EXPECT_NEAR(crest, 5.60, 0.05);
    EXPECT_NEAR(RenderedCrestDb(WithScheme(m_row, "schroeder+")), crest, 0.05);
}

TEST_F(LowestPeakOnEqualHarmonics, LowestPeakReaches4DbOrLessOnTheRenderedFile) {
    const ToneTable designed = WithScheme(m_row, "lowest-peak");
    const double crest = RenderedCrestDb(designed);
    EXPECT_LE(crest, 4.0);
    // The search's own measure of one period is the file's.
    const LowestPeakResult result = FindLowestPeakPhases(ReadRowPartials(m_row, 1, 1), 1);
    EXPECT_NEAR(result.crestDb, crest, 0.02);
    EXPECT_NEAR(result.schroederCrestDb, 5.60, 0.05);
    EXPECT_GT(result.renders, 0);
    // The same phases on every run.
    for (int k = 1; k <= kPartials; ++k) {
        ASSERT_TRUE(result.phases[k - 1].has_value());
        EXPECT_EQ(DecimalToDouble(designed.CellText(1, PhaseColumn(k))), *result.phases[k - 1]);
    }
}

TEST(LowestPeak,
     ARowWithSilentPartialsAtAnUnevenPeriodIsLowerThanSchroedersAndKeepsTheSilentPhases) {
    std::vector<double> amplitudes;
    for (int k = 1; k <= kPartials; ++k) amplitudes.push_back(k % 4 == 0 ? 0.0 : 6000.0 / k);
    ToneTable row = HarmonicRow("261.63", amplitudes);
    for (int k = 1; k <= kPartials; ++k) row.SetCellText(1, PhaseColumn(k), "0.5");
    const ToneTable schroeder = WithScheme(row, "schroeder-");
    const ToneTable lowest = WithScheme(row, "lowest-peak");
    EXPECT_LT(RenderedCrestDb(lowest), RenderedCrestDb(schroeder) - 0.3);
    for (int k = 4; k <= kPartials; k += 4)
        EXPECT_EQ(lowest.CellText(1, PhaseColumn(k)), "0.5") << k;
}

TEST(LowestPeak, OneSoundingPartialTakesPhase0) {
    RowPartials partials;
    partials.amplitudes[6] = 1000.0;
    partials.frequencies[0] = 100.0;
    const LowestPeakResult result = FindLowestPeakPhases(partials, 1);
    for (int k = 0; k < kPartials; ++k) {
        EXPECT_EQ(result.phases[k].has_value(), k == 6) << k;
    }
    EXPECT_EQ(*result.phases[6], 0.0);
}

}  // namespace
}  // namespace brimsol

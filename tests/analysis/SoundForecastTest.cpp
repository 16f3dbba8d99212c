/*
 * Builds ToneTables from Row descriptions and checks ForecastPeakSum against amplitudes summed by
 * hand, and ExplainSilence against the sentence expected for the table. MakeTable puts the Nth Row
 * at table row N, leaving row 0 unset. It writes 440 as each row's frequency and the Row's other
 * texts into the wave-file, volume, AM and harmonic columns. The cases cover harmonics, volume
 * scaling, AM, negative amplitudes and blank rows at either end of the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/SoundForecast.h"
#include "table/ToneTable.h"

namespace brimsol {
namespace {

struct Row {
    // Lets a case be written as braces {name, main, harmonics, am}, leaving out the last two.
    Row(std::string n, std::string main, std::vector<std::string> h = {}, std::string a = {})
            : name(std::move(n)),
              mainVolume(std::move(main)),
              harmonics(std::move(h)),
              am(std::move(a)) {}
    std::string name;
    std::string mainVolume;
    std::vector<std::string> harmonics;  // amplitudes of harmonic 2, 3, ...
    std::string am;
};

ToneTable MakeTable(const std::vector<Row>& rows) {
    ToneTable table;
    // One extra row, because data starts at row 1.
    table.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        table.SetCellText(r, kColWaveFile, rows[i].name);
        table.SetCellText(r, kColMainVolume, rows[i].mainVolume);
        table.SetCellText(r, kColMainFrequency, "440");
        table.SetCellText(r, kColAmModulation, rows[i].am);
        // Element k goes to harmonic k + 2. An empty text leaves that harmonic's cell empty.
        for (std::size_t k = 0; k < rows[i].harmonics.size(); ++k)
            table.SetCellText(r, HarmonicColumn(static_cast<int>(k) + 2), rows[i].harmonics[k]);
    }
    return table;
}

struct ForecastCase {
    const char* name;
    std::vector<Row> rows;
    double volumeAdjust;
    double expected;  // summed by hand
};

class Forecast : public ::testing::TestWithParam<ForecastCase> {};

TEST_P(Forecast, EqualsTheHandSumOfTheRowsAmplitudes) {
    const ForecastCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ForecastPeakSum(MakeTable(c.rows), c.volumeAdjust), c.expected);
}

// Worked sums: 10000 + 5000 + 2500 = 17500, where the empty harmonic 3 adds nothing. (10000 + 4000
// + 1000) × 2.5 = 37500. AM doubles only its row, so 20000 + 3000 = 23000. A -9000 main amplitude
// is left out, leaving 2000. A volume of -2 gives 40000. Blank rows after the last used row are
// dropped, but a blank above one counts: 1000 + 2000 = 3000. A volume of 10 gives 50000, above
// full scale, with no cap.
INSTANTIATE_TEST_SUITE_P(
    Tables, Forecast,
    ::testing::Values(
        ForecastCase{"OneSine", {{"sine.wav", "10000"}}, 1, 10000},
        ForecastCase{
            "PartialsOfARowAddUp", {{"sine.wav", "10000", {"5000", "", "2500"}}}, 1, 17500},
        ForecastCase{"RowsAddUpAndTheVolumeScales",
                     {{"sine.wav", "10000"}, {"sine.wav", "4000", {"1000"}}},
                     2.5,
                     37500},
        ForecastCase{"AMDoublesItsRowOnly",
                     {{"sine.wav", "10000", {}, "am.wav"}, {"sine.wav", "3000"}},
                     1,
                     23000},
        ForecastCase{
            "NegativeAmplitudesAreNotRendered", {{"sine.wav", "-9000", {"2000"}}}, 1, 2000},
        ForecastCase{"ANegativeVolumeCountsByMagnitude", {{"sine.wav", "20000"}}, -2, 40000},
        ForecastCase{"BlankRowsAtTheEndAreLeftOut",
                     {{"sine.wav", "1000"}, {"blank", "50000"}, {"BLANK", "9"}},
                     1,
                     1000},
        ForecastCase{
            "ABlankRowAboveAUsedRowCounts", {{"blank", "1000"}, {"sine.wav", "2000"}}, 1, 3000},
        ForecastCase{"TheStartUpTableIsZero", {{"sine.wav", ""}, {"blank", ""}}, 1, 0},
        ForecastCase{"VolumeAdjustTenOverFullScale", {{"sine.wav", "5000"}}, 10, 50000}),
    [](const auto& info) { return std::string(info.param.name); });

struct SilenceCase {
    const char* name;
    std::vector<Row> rows;
    double volumeAdjust;
    const char* reason;
};

class Silence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(Silence, IsExplainedByWhatTheTableHolds) {
    const SilenceCase& c = GetParam();
    EXPECT_EQ(ExplainSilence(MakeTable(c.rows), c.volumeAdjust), c.reason);
}

// A table with no rows gets the same reason as one whose rows are all blank. Empty amplitude cells
// read as 0. A table that sounds gets an empty reason.
INSTANTIATE_TEST_SUITE_P(
    Tables, Silence,
    ::testing::Values(
        SilenceCase{"EveryRowBlank",
                    {{"blank", "1000"}, {"Blank", "1"}},
                    1,
                    "every row was skipped (\"blank\")"},
        SilenceCase{"NoRowsAtAll", {}, 1, "every row was skipped (\"blank\")"},
        SilenceCase{
            "TheStartUpTable", {{"sine.wav", ""}, {"blank", ""}}, 1, "every amplitude was 0"},
        SilenceCase{"VolumeZero", {{"sine.wav", "1000"}}, 0, "the volume adjustment was 0"},
        SilenceCase{"ASoundingTableHasNoReason", {{"sine.wav", "1000"}}, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol

// Levels in dBFS and phases in degrees beside the table's own units: a typed value is stored
// as the shortest text of its linear amplitude or radians and reads back to 0.01 dB (or the
// degree); what the column cannot hold is refused with its rule; and the table file keeps the
// linear amplitudes and radians.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "design/Units.h"
#include "support/TempFolder.h"
#include "table/NumberScan.h"
#include "table/NumberText.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

// This is what AmplitudeCellToDbfs returns for an empty cell or a 0 cell.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

struct LevelCase {
    const char* name;
    int column;
    const char* typed;
    // The typed text and dbfs may differ in form (spaces, exponent, minus sign) but not in value.
    double dbfs;  // the level it reads back as
};

class TypedLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(TypedLevel, IsStoredAsItsAmplitudeAndReadsBackTo0Point01Db) {
    const LevelCase& c = GetParam();
    const TypedCell cell = AmplitudeCellFromDbfsText(c.column, c.typed);
    ASSERT_TRUE(cell.ok) << cell.error;
    EXPECT_TRUE(ToneTable::IsCellAcceptable(c.column, cell.text)) << cell.text;
    // The stored text must pass IsPlainNumber, even when the typed level used an exponent.
    EXPECT_TRUE(IsPlainNumber(cell.text)) << cell.text;
    const double amplitude = DecimalToDouble(cell.text);
    EXPECT_EQ(FormatShortestNumber(amplitude), cell.text);
    // Full scale is 32767, and the match is exact, so the stored text must read back to the very
    // double computed here. For example, −6 dB gives 16422.402084264828, the same text the CSV
    // test below finds.
    EXPECT_EQ(amplitude, 32767.0 * std::pow(10.0, c.dbfs / 20.0));
    EXPECT_NEAR(AmplitudeCellToDbfs(cell.text), c.dbfs, 0.01);
    // The dB display must agree to its printed precision. For example, 16383.5 (half of 32767)
    // shows as "-6.02", since 20·log10(0.5) ≈ −6.0206.
    EXPECT_EQ(FormatUnitValue(AmplitudeCellToDbfs(cell.text)), FormatUnitValue(c.dbfs));
}

// The Unicode minus sign is given as UTF-8 bytes in a separate literal, because a hex escape would
// otherwise swallow the digit 3 that follows. −0.001 is the closest accepted level to 0 dB, which
// is refused below. −140 dB is 32767 · 10^−7, about 0.0033.
INSTANTIATE_TEST_SUITE_P(
    Levels, TypedLevel,
    ::testing::Values(LevelCase{"Minus6InMainVolume", kColMainVolume, "-6", -6.0},
                      LevelCase{"Minus20Point5InAHarmonic", HarmonicColumn(7), "-20.5", -20.5},
                      LevelCase{"WithSpacesAndAnExponent", HarmonicColumn(25), " -1.2e1 ", -12.0},
                      LevelCase{"WithAUnicodeMinus", kColMainVolume,
                                "\xE2\x88\x92"
                                "3.01",
                                -3.01},
                      LevelCase{"JustBelowFullScale", kColMainVolume, "-0.001", -0.001},
                      LevelCase{"FarBelow", HarmonicColumn(2), "-140", -140.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Units, AnEmptyOr0AmplitudeCellIsMinusInfinity) {
    EXPECT_EQ(AmplitudeCellToDbfs(""), kMinusInfinity);
    EXPECT_EQ(AmplitudeCellToDbfs("0"), kMinusInfinity);
    EXPECT_EQ(FormatUnitValue(AmplitudeCellToDbfs("0")), "-inf");
    EXPECT_EQ(FormatUnitValue(AmplitudeCellToDbfs("16383.5")), "-6.02");
    // "-inf" in any letter case stores the amplitude 0.
    EXPECT_EQ(AmplitudeCellFromDbfsText(kColMainVolume, "-inf").text, "0");
    EXPECT_EQ(AmplitudeCellFromDbfsText(kColMainVolume, "-INF").text, "0");
    // A cell holding only whitespace is accepted and stores empty text, which reads back as −inf,
    // not as 0.
    const TypedCell emptied = AmplitudeCellFromDbfsText(HarmonicColumn(3), "  ");
    EXPECT_TRUE(emptied.ok);
    EXPECT_EQ(emptied.text, "");
}

struct RefusedCase {
    const char* name;
    // degrees picks the phase converter; false picks the level converter.
    bool degrees;
    int column;
    const char* typed;
    const char* message;
};

class TypedValueRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TypedValueRefused, WithASentence) {
    const RefusedCase& c = GetParam();
    const TypedCell cell = c.degrees ? PhaseCellFromDegreesText(c.column, c.typed)
                                     : AmplitudeCellFromDbfsText(c.column, c.typed);
    EXPECT_FALSE(cell.ok);
    // Only a part of the sentence is required, so each case names just the rule it breaks.
    EXPECT_NE(cell.error.find(c.message), std::string::npos) << cell.error;
}

// 0 dB is refused because the column's range stops below 32767. A unit after the number is refused
// as "not a level". Phases run from 0 to one full turn, 6.283185307179586 radians, so −90 and 361
// degrees are out of range.
INSTANTIATE_TEST_SUITE_P(
    Values, TypedValueRefused,
    ::testing::Values(
        RefusedCase{"FullScaleIsNoAmplitudeTheColumnTakes", false, kColMainVolume, "0",
                    "Main Volume takes a number from 0 to below 32767"},
        RefusedCase{"AboveFullScale", false, HarmonicColumn(2), "6", "below 32767"},
        RefusedCase{"TextAfterTheNumber", false, kColMainVolume, "-6 dB", "is not a level"},
        RefusedCase{"NoNumber", false, kColMainVolume, "loud", "is not a level"},
        RefusedCase{"ANegativeAngle", true, PhaseColumn(1), "-90",
                    "phase 1 takes a number from 0 to 6.283185307179586"},
        RefusedCase{"MoreThanATurn", true, PhaseColumn(3), "361", "6.283185307179586"},
        RefusedCase{"AnAngleThatIsNoNumber", true, PhaseColumn(1), "ninety", "is not an angle"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AngleCase {
    const char* name;
    const char* typed;
    double radians;
};

class TypedAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(TypedAngle, IsStoredInRadians) {
    const AngleCase& c = GetParam();
    const TypedCell cell = PhaseCellFromDegreesText(PhaseColumn(5), c.typed);
    ASSERT_TRUE(cell.ok) << cell.error;
    // The match is exact: 90 degrees must give the same double as std::numbers::pi / 2.
    EXPECT_EQ(DecimalToDouble(cell.text), c.radians);
    EXPECT_EQ(FormatShortestNumber(c.radians), cell.text);
    EXPECT_NEAR(PhaseCellToDegrees(cell.text), DecimalToDouble(c.typed), 1e-12);
}

// 360 degrees maps to 6.283185307179586, the top of the phase column's range quoted in the
// refusals above, so it is accepted.
INSTANTIATE_TEST_SUITE_P(
    Angles, TypedAngle,
    ::testing::Values(AngleCase{"Zero", "0", 0.0},
                      AngleCase{"ARightAngle", "90", std::numbers::pi / 2},
                      AngleCase{"HalfATurn", "180", std::numbers::pi},
                      AngleCase{"AWholeTurnIsTheLargestPhase", "360", 6.283185307179586},
                      AngleCase{"AnOddAngle", "22.5", 22.5 / 180.0 * std::numbers::pi}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Units, TheTableFileKeepsLinearAmplitudesAndRadians) {
    ToneTable table;
    table.SetRowCount(2);
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColMainFrequency, "440");
    table.SetCellText(1, kColMainVolume, AmplitudeCellFromDbfsText(kColMainVolume, "-6").text);
    table.SetCellText(1, HarmonicColumn(2),
                      AmplitudeCellFromDbfsText(HarmonicColumn(2), "-12.5").text);
    table.SetCellText(1, PhaseColumn(1), PhaseCellFromDegreesText(PhaseColumn(1), "90").text);
    table.SetCellText(1, PhaseColumn(2), PhaseCellFromDegreesText(PhaseColumn(2), "45").text);

    test::TempFolder folder;
    const std::string path = folder.File("t.csv");
    std::string error;
    ASSERT_TRUE(WriteToneTableCsv(table, path, error)) << error;
    const std::string text = test::ReadWholeFile(path);
    // This starts at the data row, just after the newline before "sine.wav,".
    const std::string row = text.substr(text.find("\nsine.wav,") + 1);
    // The cells as a spreadsheet sees them: the amplitude and the radians, not dB or degrees.
    EXPECT_EQ(row.rfind("sine.wav,16422.402084264828,,,440,7770.280221341545,", 0), 0u) << row;
    // 90° and 45° are stored side by side as π/2 and π/4 radians.
    EXPECT_NE(row.find(",1.5707963267948966,0.7853981633974483,"), std::string::npos) << row;
    const CsvReadResult read = ReadToneTableCsv(path);
    ASSERT_TRUE(read.ok) << read.error;
    // The file reads back to a table equal cell for cell, so converting through dB and degrees
    // loses nothing in the file.
    EXPECT_EQ(read.table, table);
    EXPECT_NEAR(AmplitudeCellToDbfs(read.table.CellText(1, kColMainVolume)), -6.0, 1e-12);
    EXPECT_NEAR(PhaseCellToDegrees(read.table.CellText(1, PhaseColumn(2))), 45.0, 1e-12);
}

}  // namespace
}  // namespace brimsol

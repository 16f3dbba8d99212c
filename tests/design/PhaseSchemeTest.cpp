// The phase schemes on a row of 25 equal partials and on a row with silent partials and
// unequal amplitudes: every one of the 25 phase cells against the scheme's formula computed
// here, the silent partials' cells left alone where the scheme is for the sounding ones, and
// every written text the shortest that reads back as its value.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "design/PhaseScheme.h"
#include "design/TableDesign.h"
#include "table/NumberScan.h"
#include "table/NumberText.h"
#include "table/ToneTable.h"

namespace brimsol {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;
constexpr int kPartials = 25;
// The phase every cell holds before a scheme is applied: a silent partial keeps it.
constexpr double kOldPhase = 1.25;

// Amplitudes of partial k (1 to 25); 0 for a silent one.
using Amplitudes = std::vector<double>;

Amplitudes EqualPartials() {
    return Amplitudes(kPartials, 1000.0);
}

// Partials 3, 6, 10, 11 and 25 silent; the others at 3000 / k.
Amplitudes WithSilentPartials() {
    const std::set<int> silent{3, 6, 10, 11, 25};
    Amplitudes amplitudes;
    for (int k = 1; k <= kPartials; ++k) amplitudes.push_back(silent.count(k) ? 0.0 : 3000.0 / k);
    return amplitudes;
}

ToneTable RowOf(const Amplitudes& amplitudes) {
    ToneTable table;
    table.SetRowCount(2);
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(1, kColMainFrequency, "100");
    table.SetCellText(1, kColMainVolume, FormatShortestNumber(amplitudes[0]));
    for (int k = 2; k <= kPartials; ++k) {
        // A silent harmonic as an empty cell, as a table usually has it.
        table.SetCellText(1, HarmonicColumn(k),
                          amplitudes[k - 1] == 0.0 ? "" : FormatShortestNumber(amplitudes[k - 1]));
    }
    for (int k = 1; k <= kPartials; ++k)
        table.SetCellText(1, PhaseColumn(k), FormatShortestNumber(kOldPhase));
    return table;
}

double Wrapped(double phase) {
    const double r = std::fmod(phase, kTwoPi);
    return r < 0 ? r + kTwoPi : r;
}

// Distance of two angles on the circle.
double AngleDistance(double a, double b) {
    const double d = std::abs(Wrapped(a) - Wrapped(b));
    return std::min(d, kTwoPi - d);
}

// The expected phase of each partial; nothing where the cell keeps kOldPhase.
using Expected = std::vector<std::optional<double>>;

Expected Sine(const Amplitudes&) {
    return Expected(kPartials, 0.0);
}

Expected Cosine(const Amplitudes&) {
    return Expected(kPartials, kPi / 2);
}

Expected Alternating(const Amplitudes&) {
    Expected phases;
    for (int k = 1; k <= kPartials; ++k) phases.push_back(k % 2 == 1 ? 0.0 : kPi / 2);
    return phases;
}

// Schroeder's phases for an arbitrary spectrum: phi_n = -2 pi sum_{l<n} (n - l) p_l, p the
// relative powers; for equal amplitudes over M partials this is -pi n (n - 1) / M.
Expected SchroederSum(const Amplitudes& amplitudes, double sign) {
    double total = 0;
    for (const double a : amplitudes) total += a * a;
    Expected phases;
    for (int n = 1; n <= kPartials; ++n) {
        if (amplitudes[n - 1] == 0) {
            phases.push_back(std::nullopt);
            continue;
        }
        double sum = 0;
        for (int l = 1; l < n; ++l) sum += (n - l) * amplitudes[l - 1] * amplitudes[l - 1] / total;
        phases.push_back(sign * kTwoPi * sum);
    }
    return phases;
}

Expected SchroederPlus(const Amplitudes& amplitudes) {
    return SchroederSum(amplitudes, 1.0);
}

Expected SchroederMinus(const Amplitudes& amplitudes) {
    return SchroederSum(amplitudes, -1.0);
}

// Newman: pi (m - 1)^2 / M for the m-th of M sounding partials.
Expected Newman(const Amplitudes& amplitudes) {
    int count = 0;
    for (const double a : amplitudes) count += a > 0 ? 1 : 0;
    Expected phases;
    int m = 0;
    for (const double a : amplitudes) {
        if (a > 0) {
            ++m;
            phases.push_back(kPi * (m - 1) * (m - 1) / count);
        } else {
            phases.push_back(std::nullopt);
        }
    }
    return phases;
}

// mt19937_64 from the seed, 53 bits of each draw scaled to [0, 2 pi), partial 1 first.
Expected RandomSeed42(const Amplitudes&) {
    std::mt19937_64 bits(42);
    Expected phases;
    for (int k = 1; k <= kPartials; ++k)
        phases.push_back(static_cast<double>(bits() >> 11) / 9007199254740992.0 * kTwoPi);
    return phases;
}

struct SchemeCase {
    const char* name;
    const char* scheme;
    Amplitudes (*row)();
    Expected (*expected)(const Amplitudes&);
};

class PhaseSchemeOnARow : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(PhaseSchemeOnARow, GivesEachOfThe25PhasesOfItsFormula) {
    const SchemeCase& c = GetParam();
    const Amplitudes amplitudes = c.row();
    const ToneTable before = RowOf(amplitudes);
    const std::optional<PhaseScheme> scheme = ParsePhaseScheme(c.scheme);
    ASSERT_TRUE(scheme.has_value());
    EXPECT_EQ(PhaseSchemeText(*scheme), c.scheme);
    const TableDesignResult result = PhaseSchemeChanges(before, {1}, *scheme, 1);
    ASSERT_TRUE(result.ok) << result.error;
    ToneTable after = before;
    ApplyCellChanges(after, result.changes);

    const Expected expected = c.expected(amplitudes);
    for (int k = 1; k <= kPartials; ++k) {
        const std::string& text = after.CellText(1, PhaseColumn(k));
        SCOPED_TRACE("phase " + std::to_string(k) + " = " + text);
        EXPECT_TRUE(ToneTable::IsCellAcceptable(PhaseColumn(k), text));
        const double phase = DecimalToDouble(text);
        EXPECT_EQ(FormatShortestNumber(phase), text);
        EXPECT_GE(phase, 0.0);
        EXPECT_LE(phase, 6.283185307179586);
        if (expected[k - 1]) {
            EXPECT_LT(AngleDistance(phase, *expected[k - 1]), 1e-9);
        } else {
            EXPECT_EQ(text, before.CellText(1, PhaseColumn(k)));
        }
    }
    // Nothing but phase cells changes, and no change repeats a cell's text.
    for (const CellChange& change : result.changes) {
        EXPECT_GE(change.column, PhaseColumn(1));
        EXPECT_NE(change.text, before.CellText(change.row, change.column));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, PhaseSchemeOnARow,
    ::testing::Values(
        SchemeCase{"SineOnEqualPartials", "sine", EqualPartials, Sine},
        SchemeCase{"SineWithSilentPartials", "sine", WithSilentPartials, Sine},
        SchemeCase{"CosineOnEqualPartials", "cosine", EqualPartials, Cosine},
        SchemeCase{"CosineWithSilentPartials", "cosine", WithSilentPartials, Cosine},
        SchemeCase{"AlternatingOnEqualPartials", "alternating", EqualPartials, Alternating},
        SchemeCase{"AlternatingWithSilentPartials", "alternating", WithSilentPartials, Alternating},
        SchemeCase{"RandomOnEqualPartials", "random:42", EqualPartials, RandomSeed42},
        SchemeCase{"RandomWithSilentPartials", "random:42", WithSilentPartials, RandomSeed42},
        SchemeCase{"SchroederPlusOnEqualPartials", "schroeder+", EqualPartials, SchroederPlus},
        SchemeCase{"SchroederPlusWithSilentPartials", "schroeder+", WithSilentPartials,
                   SchroederPlus},
        SchemeCase{"SchroederMinusOnEqualPartials", "schroeder-", EqualPartials, SchroederMinus},
        SchemeCase{"SchroederMinusWithSilentPartials", "schroeder-", WithSilentPartials,
                   SchroederMinus},
        SchemeCase{"NewmanOnEqualPartials", "newman", EqualPartials, Newman},
        SchemeCase{"NewmanWithSilentPartials", "newman", WithSilentPartials, Newman}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhaseScheme, SchroederOnEqualPartialsIsPiNTimesNMinus1OverM) {
    // The closed form, apart from the sum the scheme computes.
    const RowPartials partials = [] {
        RowPartials p;
        p.amplitudes.fill(1000.0);
        return p;
    }();
    const PhaseSet plus = SchemePhases(*ParsePhaseScheme("schroeder+"), partials, 1);
    const PhaseSet minus = SchemePhases(*ParsePhaseScheme("schroeder-"), partials, 1);
    for (int n = 1; n <= kPartials; ++n) {
        ASSERT_TRUE(plus[n - 1] && minus[n - 1]);
        EXPECT_LT(AngleDistance(*plus[n - 1], kPi * n * (n - 1) / kPartials), 1e-9) << n;
        EXPECT_LT(AngleDistance(*minus[n - 1], -kPi * n * (n - 1) / kPartials), 1e-9) << n;
    }
}

TEST(PhaseScheme, RandomPhasesDependOnTheSeedAlone) {
    RowPartials a, b;
    a.amplitudes.fill(1000.0);
    b.amplitudes[4] = 7.0;
    const PhaseSet first = SchemePhases(*ParsePhaseScheme("random:7"), a, 1);
    EXPECT_EQ(SchemePhases(*ParsePhaseScheme("random:7"), b, 3), first);
    EXPECT_NE(SchemePhases(*ParsePhaseScheme("random:8"), a, 1), first);
}

TEST(PhaseScheme, ARowWithoutSoundingPartialsKeepsItsPhasesUnderTheAmplitudeSchemes) {
    const ToneTable silent = RowOf(Amplitudes(kPartials, 0.0));
    for (const char* scheme : {"schroeder+", "schroeder-", "newman", "lowest-peak"}) {
        const TableDesignResult result =
            PhaseSchemeChanges(silent, {1}, *ParsePhaseScheme(scheme), 1);
        EXPECT_TRUE(result.ok) << scheme;
        EXPECT_TRUE(result.changes.empty()) << scheme;
    }
}

struct NameCase {
    const char* text;
    bool accepted;
};

class PhaseSchemeName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PhaseSchemeName, IsReadOnlyInItsOwnForm) {
    EXPECT_EQ(ParsePhaseScheme(GetParam().text).has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PhaseSchemeName,
    ::testing::Values(NameCase{"sine", true}, NameCase{"COSINE", true},
                      NameCase{"Schroeder+", true}, NameCase{"lowest-peak", true},
                      NameCase{"random:0", true}, NameCase{"random:18446744073709551615", true},
                      NameCase{"random", false}, NameCase{"random:", false},
                      NameCase{"random:-1", false}, NameCase{"random:18446744073709551616", false},
                      NameCase{"random:1x", false}, NameCase{"sine:1", false},
                      NameCase{"schroeder", false}, NameCase{"", false}, NameCase{" sine", false}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.text))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return "Text_" + name + std::to_string(info.index);
    });

TEST(PhaseScheme, EveryVoiceRowButTheBlankOnesIsDesigned) {
    ToneTable table;
    table.SetRowCount(5);
    table.SetCellText(1, kColWaveFile, "sine.wav");
    table.SetCellText(2, kColWaveFile, "blank");
    table.SetCellText(3, kColWaveFile, "shape.wav");
    table.SetCellText(4, kColWaveFile, "blank");
    table.SetCellText(4, kColMainVolume, "100");  // named blank, but not a row growth added
    EXPECT_EQ(DesignRows(table), (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace brimsol

// Harmonic series: the amplitudes of a row's 24 harmonics in one step, relative to its Main
// Volume. Partial k (1 to 25, as the column headers number them; partial 1 is the main one)
// gets Main Volume times the series' ratio r_k; Main Volume itself stays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "design/RowPartials.h"

namespace brimsol {

enum class HarmonicSeriesKind {
    Equal,     // r_k = 1
    Sawtooth,  // 1 / k
    Square,    // 1 / k for odd k, 0 for even k
    Triangle,  // 1 / k^2 for odd k, 0 for even k; odd partials alternate phase 0 and pi
    Rolloff,   // dbPerOctave dB less per octave: 10^(-dbPerOctave * log2(k) / 20)
    Odd,       // 1 for odd k, 0 for even k
    Even,      // 1 for even k, 0 for the odd harmonics (partial 1 keeps Main Volume)
};

struct HarmonicSeries {
    HarmonicSeriesKind kind = HarmonicSeriesKind::Equal;
    double dbPerOctave = 0.0;  // Rolloff only; negative values rise

    bool operator==(const HarmonicSeries&) const = default;
};

/// The series as the command line names them, for messages.
inline constexpr char kHarmonicSeriesNames[] =
    "equal, sawtooth, square, triangle, rolloff:DB, odd, even";

/// The series named by `text`: one of kHarmonicSeriesNames (ASCII case ignored), DB a finite
/// decimal number with an optional sign ("rolloff:6", "rolloff:-3.5"). Nothing for any other
/// text, "rolloff" without a number included.
std::optional<HarmonicSeries> ParseHarmonicSeries(std::string_view text);
/// The name ParseHarmonicSeries reads back: "sawtooth", "rolloff:6".
std::string HarmonicSeriesText(const HarmonicSeries& series);

/// The ratio r_k of partial k (1 to 25) to Main Volume; r_1 is 1.
double SeriesRatio(const HarmonicSeries& series, int k);

/// The series for a row whose Main Volume is `mainVolume`: amplitudes[0] is mainVolume, and
/// amplitudes[k - 1] for k = 2 to 25 is mainVolume * r_k (mainVolume / k for the sawtooth
/// and the square, mainVolume / k^2 for the triangle, so that they are exact quotients).
/// `phases` are set only by the triangle: 0 for partials 1, 5, 9, ... and pi for 3, 7, 11, ...;
/// the other series leave every phase as it is.
struct SeriesPartials {
    PartialValues amplitudes{};
    PhaseSet phases;
};
SeriesPartials SeriesAmplitudes(const HarmonicSeries& series, double mainVolume);

}  // namespace brimsol

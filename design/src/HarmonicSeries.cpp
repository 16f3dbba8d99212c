/*
 * Parses and prints harmonic series names, and turns a series into each partial's ratio and
 * amplitude. ParseHarmonicSeries and HarmonicSeriesText walk the same kNames table, so a printed
 * name parses back to the same series. SeriesAmplitudes divides Main Volume directly for the
 * sawtooth, square and triangle, uses SeriesRatio for the others, and sets phases only for the
 * triangle.
 */
#include "design/HarmonicSeries.h"

#include <cmath>
#include <numbers>

#include "table/NumberScan.h"
#include "table/NumberText.h"

namespace brimsol {

namespace {

struct SeriesName {
    const char* name;
    HarmonicSeriesKind kind;
};

// One entry per kind, shared by parsing and printing; both loops stop at the first match.
constexpr SeriesName kNames[] = {
    {"equal", HarmonicSeriesKind::Equal},     {"sawtooth", HarmonicSeriesKind::Sawtooth},
    {"square", HarmonicSeriesKind::Square},   {"triangle", HarmonicSeriesKind::Triangle},
    {"rolloff", HarmonicSeriesKind::Rolloff}, {"odd", HarmonicSeriesKind::Odd},
    {"even", HarmonicSeriesKind::Even},
};
constexpr char kValueSeparator = ':';

// Lowercases ASCII letters only; every other byte must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool IsOdd(int k) {
    return k % 2 == 1;
}

}  // namespace

std::optional<HarmonicSeries> ParseHarmonicSeries(std::string_view text) {
    std::string_view name = text;
    std::string_view value;
    // Only the first colon splits the text; everything after it must form the number.
    const std::size_t colon = text.find(kValueSeparator);
    if (colon != std::string_view::npos) {
        name = text.substr(0, colon);
        value = text.substr(colon + 1);
    }
    for (const SeriesName& entry : kNames) {
        if (!EqualsIgnoringCase(name, entry.name)) continue;
        HarmonicSeries series{entry.kind};
        const bool rolloff = entry.kind == HarmonicSeriesKind::Rolloff;
        // A value is required for rolloff and refused for every other name, so both "rolloff" and
        // "odd:1" give nothing.
        if (rolloff != (colon != std::string_view::npos)) return std::nullopt;
        if (rolloff) {
            const std::size_t length = ScanDecimalPrefix(value);
            // The scanned decimal must cover the whole value, so an empty value or trailing text
            // fails.
            if (length == 0 || length != value.size()) return std::nullopt;
            series.dbPerOctave = DecimalToDouble(value);
            if (!std::isfinite(series.dbPerOctave)) return std::nullopt;
            // -0.0 compares equal to 0.0, so "rolloff:-0" stores +0 and prints back as
            // "rolloff:0".
            if (series.dbPerOctave == 0.0) series.dbPerOctave = 0.0;  // no -0
        }
        return series;
    }
    return std::nullopt;
}

std::string HarmonicSeriesText(const HarmonicSeries& series) {
    for (const SeriesName& entry : kNames) {
        if (entry.kind != series.kind) continue;
        std::string text = entry.name;
        if (series.kind == HarmonicSeriesKind::Rolloff) {
            text += kValueSeparator;
            text += FormatShortestNumber(series.dbPerOctave);
        }
        return text;
    }
    // Reached only for a kind value with no entry in kNames.
    return std::string();
}

double SeriesRatio(const HarmonicSeries& series, int k) {
    // Every kind, Even included, gives partial 1 the ratio 1, so Main Volume is kept.
    if (k == 1) return 1.0;
    const double kd = static_cast<double>(k);
    switch (series.kind) {
        case HarmonicSeriesKind::Equal:
            return 1.0;
        case HarmonicSeriesKind::Sawtooth:
            return 1.0 / kd;
        case HarmonicSeriesKind::Square:
            return IsOdd(k) ? 1.0 / kd : 0.0;
        case HarmonicSeriesKind::Triangle:
            return IsOdd(k) ? 1.0 / (kd * kd) : 0.0;
        case HarmonicSeriesKind::Rolloff:
            // For example, dbPerOctave 6 at k = 4: log2(4) is 2, giving -12 dB and a ratio of
            // 10^(-0.6), about 0.251.
            return std::pow(10.0, -series.dbPerOctave * std::log2(kd) / 20.0);
        case HarmonicSeriesKind::Odd:
            return IsOdd(k) ? 1.0 : 0.0;
        case HarmonicSeriesKind::Even:
            return IsOdd(k) ? 0.0 : 1.0;
    }
    return 0.0;
}

SeriesPartials SeriesAmplitudes(const HarmonicSeries& series, double mainVolume) {
    SeriesPartials result;
    result.amplitudes[0] = mainVolume;
    for (int k = 2; k <= kHarmonicCount; ++k) {
        const double kd = static_cast<double>(k);
        double amplitude = 0.0;
        switch (series.kind) {
            // Dividing gives the exact quotient; mainVolume * (1 / k) could differ in the last
            // bit.
            case HarmonicSeriesKind::Sawtooth:
                amplitude = mainVolume / kd;
                break;
            case HarmonicSeriesKind::Square:
                amplitude = IsOdd(k) ? mainVolume / kd : 0.0;
                break;
            case HarmonicSeriesKind::Triangle:
                amplitude = IsOdd(k) ? mainVolume / (kd * kd) : 0.0;
                break;
            default:
                amplitude = mainVolume * SeriesRatio(series, k);
                break;
        }
        result.amplitudes[k - 1] = amplitude;
    }
    // For odd k, k / 2 gives 0 for k = 1 (phase 0), 1 for k = 3 (pi) and 2 for k = 5 (0). Even
    // partials keep their phases.
    if (series.kind == HarmonicSeriesKind::Triangle) {
        // sum (-1)^((k - 1) / 2) sin(k x) / k^2 over odd k: every other odd partial inverted.
        for (int k = 1; k <= kHarmonicCount; k += 2)
            result.phases[k - 1] = (k / 2) % 2 == 0 ? 0.0 : std::numbers::pi;
    }
    return result;
}

}  // namespace brimsol

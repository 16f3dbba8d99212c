#include "render/SampleRules.h"

#include <cmath>
#include <limits>

namespace brimsol {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kPcm16Min = -32768.0;
constexpr double kPcm16Max = 32767.0;
constexpr double kPcm24Min = -8388608.0;
constexpr double kPcm24Max = 8388607.0;
constexpr double kPcm24PerPcm16 = 256.0;  // 2^8: a 16-bit unit in 24-bit units
constexpr double kFloatFullScale = 32768.0;
constexpr double kLargestFloat = std::numeric_limits<float>::max();

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;  // SplitMix64's increment
constexpr std::uint64_t kMix1 = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t kMix2 = 0x94D049BB133111EBull;
constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;  // 2^-53

// trunc(value + 0.5) of a non-negative count, cut to `limit`; not positive (or not a number)
// gives 0. The comparison in doubles keeps counts beyond 32 bits from being converted.
std::uint32_t RoundedCount(double value, std::uint32_t limit) {
    const double rounded = std::trunc(value + 0.5);
    if (!(rounded > 0.0)) return 0;
    if (rounded >= static_cast<double>(limit)) return limit;
    return static_cast<std::uint32_t>(rounded);
}

double Clamp(double q, double low, double high) {
    if (q < low) return low;
    if (q > high) return high;
    return q;
}

}  // namespace

std::uint32_t SampleCountAt(double durationSeconds, std::uint32_t sampleRate) {
    return RoundedCount(durationSeconds * static_cast<double>(sampleRate),
                        std::numeric_limits<std::uint32_t>::max());
}

std::uint32_t FadeLength(double milliseconds, std::uint32_t sampleRate, std::uint32_t sampleCount) {
    return RoundedCount(milliseconds * static_cast<double>(sampleRate) / kMillisecondsPerSecond,
                        sampleCount);
}

FadeLengths FadeLengthsAt(double fadeInMs, double fadeOutMs, std::uint32_t sampleRate,
                          std::uint32_t sampleCount) {
    return {FadeLength(fadeInMs, sampleRate, sampleCount),
            FadeLength(fadeOutMs, sampleRate, sampleCount)};
}

double FadeGain(FadeShape shape, double x) {
    if (shape == FadeShape::Linear) return x;
    return 0.5 - 0.5 * std::cos(kPi * x);
}

double ApplyFades(double amplitude, std::uint32_t index, std::uint32_t sampleCount,
                  const FadeLengths& fades, FadeShape shape) {
    double a = amplitude;
    if (index < fades.fadeIn) {
        a = a * FadeGain(shape, static_cast<double>(index) / static_cast<double>(fades.fadeIn));
    }
    const std::uint32_t fromEnd = sampleCount - 1 - index;
    if (fromEnd < fades.fadeOut) {
        a = a * FadeGain(shape, static_cast<double>(fromEnd) / static_cast<double>(fades.fadeOut));
    }
    return a;
}

std::uint64_t SplitMix64At(std::uint64_t seed, std::uint64_t counter) {
    std::uint64_t z = seed + (counter + 1) * kGoldenGamma;  // unsigned: mod 2^64
    z = (z ^ (z >> 30)) * kMix1;
    z = (z ^ (z >> 27)) * kMix2;
    return z ^ (z >> 31);
}

double DitherUniform(std::uint64_t seed, std::uint64_t counter) {
    // 53 bits convert to a double exactly (as a signed value: one instruction), and the
    // scaling by a power of two is exact too.
    const auto bits = static_cast<std::int64_t>(SplitMix64At(seed, counter) >> 11);
    return static_cast<double>(bits) * kTwoToMinus53;
}

double TpdfDither(std::uint32_t seed, std::uint64_t index) {
    return (DitherUniform(seed, 2 * index) + DitherUniform(seed, 2 * index + 1)) - 1.0;
}

double RoundHalfToEven(double q) {
    // The truncation is exact, and so is q - whole below 2^52: the tie test sees the true
    // fraction, whatever the rounding mode. The steps are added as 0 or 1 rather than
    // branched on, since the fractions of a sound are as good as random to a branch predictor.
    const auto whole = static_cast<std::int64_t>(q);
    const double fraction = q - static_cast<double>(whole);
    const std::int64_t odd = whole & 1;
    const std::int64_t up = static_cast<std::int64_t>(fraction > 0.5) |
                            (static_cast<std::int64_t>(fraction == 0.5) & odd);
    const std::int64_t down = static_cast<std::int64_t>(fraction < -0.5) |
                              (static_cast<std::int64_t>(fraction == -0.5) & odd);
    return static_cast<double>(whole + up - down);
}

std::int16_t QuantisePrecise16(double accumulator, double dither) {
    double q = accumulator + dither;
    if (std::isnan(q)) q = 0.0;
    return static_cast<std::int16_t>(RoundHalfToEven(Clamp(q, kPcm16Min, kPcm16Max)));
}

std::int32_t QuantisePrecise24(double accumulator, double dither) {
    double q = accumulator * kPcm24PerPcm16 + dither;
    if (std::isnan(q)) q = 0.0;
    return static_cast<std::int32_t>(RoundHalfToEven(Clamp(q, kPcm24Min, kPcm24Max)));
}

float QuantisePreciseFloat(double accumulator) {
    double q = accumulator / kFloatFullScale;
    if (std::isnan(q)) q = 0.0;
    // Within the float range the conversion rounds to nearest, ties to even.
    return static_cast<float>(Clamp(q, -kLargestFloat, kLargestFloat));
}

void QuantisePrecise16Run(const double* accumulators, std::size_t count, std::uint64_t firstIndex,
                          bool dither, std::uint32_t seed, std::int16_t* out) {
    for (std::size_t k = 0; k < count; ++k) {
        const double d = dither ? TpdfDither(seed, firstIndex + k) : 0.0;
        out[k] = QuantisePrecise16(accumulators[k], d);
    }
}

void QuantisePrecise24Run(const double* accumulators, std::size_t count, std::uint64_t firstIndex,
                          bool dither, std::uint32_t seed, std::int32_t* out) {
    for (std::size_t k = 0; k < count; ++k) {
        const double d = dither ? TpdfDither(seed, firstIndex + k) : 0.0;
        out[k] = QuantisePrecise24(accumulators[k], d);
    }
}

void QuantisePreciseFloatRun(const double* accumulators, std::size_t count, float* out) {
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = QuantisePreciseFloat(accumulators[k]);
    }
}

}  // namespace brimsol

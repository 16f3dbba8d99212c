// The sample rules beyond the classic mix, as scalar functions that every renderer and its
// tests share: the sample count at a rate, the onset and offset fades, the TPDF dither and the
// quantisation of the precise mix's double accumulator into each output format.
//
// The rules, as this program states them (double precision throughout, the C library's cos,
// pi = 3.141592653589793):
// - Rate R: "The sample count is trunc(duration x R + 0.5); a partial's base period is R / f."
// - Fades: "Lin = trunc(fadeIn x R / 1000 + 0.5) and Lout likewise, each cut to the sample
//   count when it is longer. At index i, right after the AM step: if i < Lin,
//   A = A x g(i / Lin); then with j = count - 1 - i, if j < Lout, A = A x g(j / Lout); where
//   g(x) = 0.5 - 0.5 cos(pi x) (raised cosine) or g(x) = x (linear), x computed as a double
//   division."
// - Classic mix: "today's rounding and saturation into 16 bits after every partial. Written as
//   16-bit unchanged, as 24-bit each sample x 256, as float each sample / 32768."
// - Precise mix: "a double accumulator per sample starts at 0; every contribution
//   w = v x volumeAdjust ... is added in the classic order (rows, then partials, each sample),
//   skipping a w that is not a number. After the last row each sample is quantised once:
//   16-bit: q = acc (+ d); 24-bit: q = acc x 256 (+ d); not a number gives 0; q is clamped to
//   the format's range ([-32768, 32767] or [-8388608, 8388607]) and rounded to the nearest
//   integer, ties to even. Float: acc / 32768, not a number gives 0, clamped to the largest
//   finite float, rounded to float32 (to nearest, ties to even); no dither."
// - TPDF dither: "d_i = (u(2i) + u(2i+1)) - 1, where u(n) = (z(n) >> 11) x 2^-53 and z(n) is
//   SplitMix64 at counter n: z = seed + (n + 1) x 0x9E3779B97F4A7C15 (mod 2^64);
//   z = (z ^ (z >> 30)) x 0xBF58476D1CE4E5B9; z = (z ^ (z >> 27)) x 0x94D049BB133111EB;
//   z = z ^ (z >> 31)." Each sample's dither depends only on its index and the seed, so any
//   split into chunks and threads gives the same file.
//
// Units: accumulators and contributions are in 16-bit sample units (32767 full scale) in every
// format; a float sample is that value / 32768 and may lie beyond +-1.0.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace brimsol {

/// The shape of a fade's gain over x = 0 .. 1.
enum class FadeShape {
    RaisedCosine,  // g(x) = 0.5 - 0.5 cos(pi x)
    Linear,        // g(x) = x
};

/// The samples of a fade, onset or offset, at a rate and over a sound of `sampleCount` samples.
struct FadeLengths {
    std::uint32_t fadeIn = 0;
    std::uint32_t fadeOut = 0;
};

/// trunc(duration x R + 0.5): the sample count of `durationSeconds` at `sampleRate`. Takes the
/// checked durations (0.001 to 1000 s) and rates (8000 to 384000 Hz); a duration that is not
/// positive gives 0.
std::uint32_t SampleCountAt(double durationSeconds, std::uint32_t sampleRate);

/// trunc(ms x R / 1000 + 0.5), cut to `sampleCount`; a length that is not positive gives 0.
std::uint32_t FadeLength(double milliseconds, std::uint32_t sampleRate, std::uint32_t sampleCount);

/// Both fade lengths of a sound of `sampleCount` samples.
FadeLengths FadeLengthsAt(double fadeInMs, double fadeOutMs, std::uint32_t sampleRate,
                          std::uint32_t sampleCount);

/// g(x) of the shape: 0.5 - 0.5 cos(pi x) or x.
double FadeGain(FadeShape shape, double x);

/// The amplitude A of sample `index` of a sound of `sampleCount` samples after the fades:
/// A x g(i / Lin) while i < Lin, then x g(j / Lout) while j = count - 1 - i < Lout.
/// `index` must be below `sampleCount`.
double ApplyFades(double amplitude, std::uint32_t index, std::uint32_t sampleCount,
                  const FadeLengths& fades, FadeShape shape);

/// z(n): SplitMix64's output at counter n from `seed`.
std::uint64_t SplitMix64At(std::uint64_t seed, std::uint64_t counter);

/// u(n) = (z(n) >> 11) x 2^-53, in [0, 1).
double DitherUniform(std::uint64_t seed, std::uint64_t counter);

/// d_i = (u(2i) + u(2i + 1)) - 1, in (-1, 1): the TPDF dither of sample `index`.
double TpdfDither(std::uint32_t seed, std::uint64_t index);

/// The precise mix's step: acc + w, or acc when w is not a number.
inline double AddPreciseContribution(double accumulator, double contribution) {
    return std::isnan(contribution) ? accumulator : accumulator + contribution;
}

/// q rounded to the nearest integer, ties to even, whatever the floating-point rounding mode.
/// |q| must be below 2^52.
double RoundHalfToEven(double q);

/// The one rounding of the precise mix into 16 bits: q = acc + dither; not a number gives 0;
/// clamped to [-32768, 32767]; rounded to nearest, ties to even. `dither` is 0 without dither.
std::int16_t QuantisePrecise16(double accumulator, double dither);

/// Into 24 bits: q = acc x 256 + dither; not a number gives 0; clamped to
/// [-8388608, 8388607]; rounded to nearest, ties to even.
std::int32_t QuantisePrecise24(double accumulator, double dither);

/// Into float: acc / 32768; not a number gives 0; clamped to +-the largest finite float;
/// rounded to float32 (nearest, ties to even). There is no dither.
float QuantisePreciseFloat(double accumulator);

/// The classic mix's 16-bit sample as a 24-bit one: x 256.
inline std::int32_t ClassicTo24(std::int16_t sample) {
    return static_cast<std::int32_t>(sample) * 256;
}

/// The classic mix's 16-bit sample as a float one: / 32768 (exact).
inline float ClassicToFloat(std::int16_t sample) {
    return static_cast<float>(static_cast<double>(sample) / 32768.0);
}

/// The quantisation of a run of accumulators, the first at sample `firstIndex` of the sound,
/// with TPDF dither from `seed` when `dither` is set: out[k] = QuantisePrecise16(acc[k],
/// d_(firstIndex + k)). Any split of a sound into runs gives the same samples.
void QuantisePrecise16Run(const double* accumulators, std::size_t count, std::uint64_t firstIndex,
                          bool dither, std::uint32_t seed, std::int16_t* out);
void QuantisePrecise24Run(const double* accumulators, std::size_t count, std::uint64_t firstIndex,
                          bool dither, std::uint32_t seed, std::int32_t* out);
void QuantisePreciseFloatRun(const double* accumulators, std::size_t count, float* out);

}  // namespace brimsol

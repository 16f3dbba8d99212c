// Shared by the renderer and its kernels: the reference arithmetic of one sine sample and of
// the mixing step, and the margin within which a sum from a vector sine is redone exactly.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/MixBuffer.h"
#include "render/SineKernels.h"

namespace brimsol::sinemix {
// Internal linkage on purpose: the vector kernels' sources are built for other instruction
// sets, and no copy of these functions built for one of them may stand in for another's.
namespace {

inline constexpr double kPi = 3.141592653589793;
// The clamp bounds of the mixing step are kFullScale (MixBuffer.h) and this.
inline constexpr double kLowest = -32768.0;

// Why a vector sine gives exactly the samples of the C library's sin.
//
// A sample is t = (m + 0.5) + (sin(arg) * A) * volumeAdjust, clamped to [-32768, 32767] and
// truncated. The argument arg is computed with the same double operations as the reference,
// so only the sine differs. The vector sines differ from the true sine by at most:
//  - the inline polynomial sine of the vector kernels (PolySine in PolySineAvx512.h, and its
//    4-wide copy in PolySineAvx2.h, the same operations):
//    2.5e-15 absolute, for |arg| <= kMaxPolyArgument (2^30). Its parts: the reduction
//    r = arg - k * pi (k the whole number nearest to the rounded arg * (1 / pi), |k| < 2^29)
//    with pi in two parts kPiA + kPiB: the first fused multiply-add is exact (k * kPiA and
//    arg are both multiples of 2^-52 or coarser, and |r| < 2), the next rounds by at most
//    2^-53 * 2, and the rest of pi (kPiC and beyond) is below 3e-33 * |k|, under 2e-24:
//    2.3e-16 in r and so in sin(r). k may be one off the nearest whole number to arg / pi by the
//    rounding of arg * (1 / pi), by at most 2^-52 * 2^29 = 1.2e-7, so |r| <= pi/2 + 4e-7.
//    The polynomial r * P(r^2) on |r| <= pi/2 + 1e-6: 2.2e-16 with the double coefficients
//    (maximum over a dense grid at 40 digits). Its evaluation, seven fused multiply-adds in
//    Horner form on values below 1 in magnitude, then r * P: at most 8 roundings of
//    2^-53 relative, times |r| <= 1.58: 1.4e-15. In all less than 2.1e-15; stated as 2.5e-15.
//  - glibc's sin: 1 ulp, 1.2e-16 absolute.
// So the vector sine and the C library's differ by less than 2.7e-15 absolute. Through the
// multiplications by A and volumeAdjust and the addition to m + 0.5, each rounded to nearest
// (half an ulp, 1.1e-16 relative, of |v|, |v * volumeAdjust| and |t|), the two values of t
// differ by less than
//     2.7e-15 * |A * volumeAdjust| + 4.5e-16 * (|A * volumeAdjust| + |t|) + tiny.
// Clamping and truncation are constant between consecutive whole numbers (the clamp bounds
// are whole numbers too), so the result can change only if t lies within that distance of
// a whole number. The margin
//     kAbsoluteMargin + kRelativeMargin * (|A * volumeAdjust| + |t|)
// is more than 300 times that bound: a sum that lies farther than it from every
// whole number, or beyond a clamp bound by more than it, rounds like the reference's sum.
// The vector kernels hand every other sample, and every sum that is not finite, back to be
// redone with the C library's sin and the reference arithmetic.
inline constexpr double kAbsoluteMargin = 1e-9;
inline constexpr double kRelativeMargin = 1e-12;
// The error bounds above are relied on only for arguments of moderate size; a larger
// argument (a cycle start left far behind by a period shorter than a sample) is redone with
// libc sin.
inline constexpr double kMaxVectorArgument = 1e6;
// The polynomial sine's reduction stays exact up to here (see above): the single-pass
// kernel trusts it for arguments that grow with a cycle start left far behind.
inline constexpr double kMaxPolyArgument = 0x1p30;

/// The error bound of the polynomial sine against the true sine, for |arg| up to
/// kMaxVectorArgument; tests hold it against the C library's sin.
inline constexpr double kPolySineErrorBound = 2.5e-15;
inline constexpr double kInvPi = 0.3183098861837907;
inline constexpr double kPiA = 3.141592653589793;
inline constexpr double kPiB = 1.2246467991473532e-16;
inline constexpr double kPiC = -2.9947698097183397e-33;  // pi - kPiA - kPiB, to 1e-48
/// The largest phase magnitude for which the single pass may skip the proof of its quotient
/// (SineRun::proveQuotient, SineRunWith in SineKernelAvx512.cpp).
inline constexpr double kMaxUnprovenPhase = 16.0;
/// sin(r) = r * P(r^2), P(z) = sum of kSineCoefficients[j] * z^j: a Chebyshev fit of
/// sin(sqrt(z)) / sqrt(z) on [0, (pi/2)^2] of degree 7, made with mpmath at 40 digits.
inline constexpr double kSineCoefficients[8] = {
    0.9999999999999999,     -0.16666666666666072,   0.008333333333282756,   -0.00019841269824861897,
    2.7557316609073673e-06, -2.505188194671259e-08, 1.6048168318165643e-10, -7.374387503862757e-13};

/// The margin for every sample of one partial, whatever its sum: kAbsoluteMargin +
/// kRelativeMargin * (|a * volumeAdjust| + |t|) with a and t at their largest. a is at most
/// `amplitude` times 65535 / 32767 with AM, and |t| at most 32768.5 + |a * volumeAdjust|,
/// both with a little room for rounding. Not a number when the product is not finite.
inline double PartialMargin(double amplitude, bool amplitudeModulated, double volumeAdjust) {
    const double largest = amplitude *
                           (amplitudeModulated ? (kFullScale - kLowest) / kFullScale : 1.0) *
                           std::fabs(volumeAdjust);
    const double scale = (largest * 1.000001) * 2.0 + 32769.0;
    return std::isfinite(scale) ? kAbsoluteMargin + kRelativeMargin * scale : NAN;
}

/// The reference mixing of one contribution into a staged sample; NaN keeps the sample.
inline void MixInto(double& sample, double contribution, double volumeAdjust) {
    double t = (sample + 0.5) + contribution * volumeAdjust;
    if (t > kFullScale) {
        t = kFullScale;
    } else if (t < kLowest) {
        t = kLowest;
    } else if (std::isnan(t)) {
        return;
    }
    sample = static_cast<double>(static_cast<std::int32_t>(t));
}

/// The sine argument of one sample, in the reference's order of operations.
inline double SineArgument(double offset, double period, double phase) {
    const double x = offset / period;
    return (x + x) * kPi + phase;
}

}  // namespace
}  // namespace brimsol::sinemix

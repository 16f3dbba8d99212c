// Shared by the renderer and its kernels: the reference arithmetic of one sine sample and of
// the mixing step, and the margin within which a sum from a vector sine is redone exactly.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/SineKernels.h"

namespace brimsol::sinemix {
// Internal linkage on purpose: the vector kernels' sources are built for other instruction
// sets, and no copy of these functions built for one of them may stand in for another's.
namespace {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kFullScale = 32767.0;
inline constexpr double kLowest = -32768.0;

// Why a vector sine gives exactly the samples of the C library's sin.
//
// A sample is t = (m + 0.5) + (sin(arg) * A) * volumeAdjust, clamped to [-32768, 32767] and
// truncated. The argument arg is computed with the same double operations as the reference,
// so only the sine differs: SLEEF's u35 sine is within 3.5 ulp of the true sine and glibc's
// within 1 ulp, so the two differ by at most 4.5 ulp, i.e. by less than 1.0e-15 * |sin|.
// Through the multiplications by A and volumeAdjust and the addition to m + 0.5, each
// rounded to nearest (half an ulp, 1.1e-16 relative, of |v|, |v * volumeAdjust| and |t|),
// the two values of t differ by less than
//     1.0e-15 * |A * volumeAdjust| + 4.5e-16 * (|A * volumeAdjust| + |t|) + tiny.
// Clamping and truncation are constant between consecutive whole numbers (the clamp bounds
// are whole numbers too), so the result can change only if t lies within that distance of
// a whole number. The margin
//     kAbsoluteMargin + kRelativeMargin * (|A * volumeAdjust| + |t|)
// is more than 600 times that bound: a sum that lies farther than it from every
// whole number, or beyond a clamp bound by more than it, rounds like the reference's sum.
// The vector kernels hand every other sample, and every sum that is not finite, back to be
// redone with the C library's sin and the reference arithmetic.
inline constexpr double kAbsoluteMargin = 1e-9;
inline constexpr double kRelativeMargin = 1e-12;
// The error bound above is relied on only for arguments of moderate size; a larger argument
// (a cycle start left far behind by a period shorter than a sample) is redone with libc sin.
inline constexpr double kMaxVectorArgument = 1e6;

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

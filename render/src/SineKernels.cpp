// Choosing a sine kernel, and the plain C++ kernel that every build has.
#include "render/SineKernels.h"

#include <cmath>

#include "CycleStart.h"
#include "SineMix.h"

namespace brimsol {

#if BRIMSOL_HAVE_VECTOR_KERNELS
std::size_t SineBlockAvx512(const SineBlock& block);  // SineKernelAvx512.cpp
void FillOffsetsAvx512(double* offsets, std::uint32_t from, std::uint32_t to, double base,
                       double cycleStart);
void ShapeBlockAvx512(const ShapeBlock& block);
void CycleBlockAvx512(double* offsets, std::uint32_t count, double base, double c0, double step,
                      double period);
void PolySineAvx512(const double* in, double* out, std::size_t count);
std::size_t SineRunAvx512(SineRun& run);
std::size_t ShapeRunAvx512(ShapeRun& run);
void FmStepsAvx512(FmSteps& steps);  // SineKernelFmAvx512.cpp
void FmRunAvx512(FmSteps& steps);
void StageSamplesAvx512(const std::int16_t* samples, double* staged, std::uint32_t count);
void StoreStagedAvx512(const double* staged, std::int16_t* samples, std::uint32_t count);
std::size_t FmSineRunAvx512(const FmSineRun& run);
std::size_t SineBlockAvx2(const SineBlock& block);  // SineKernelAvx2.cpp
void PolySineAvx2(const double* in, double* out, std::size_t count);
void CycleBlockAvx2(double* offsets, std::uint32_t count, double base, double c0, double step,
                    double period);
#endif

namespace {

// The C library's sin itself: every sum is already exact, nothing is left to redo.
std::size_t SineBlockPlain(const SineBlock& b) {
    // Each sample k stands alone: its offset, its period and amplitude (per sample where the
    // arrays are given), and its staged mix value.
    for (std::size_t k = 0; k < b.count; ++k) {
        const double period = b.periods != nullptr ? b.periods[k] : b.period;
        // A period that is zero, negative or NaN contributes nothing, and that mix sample stays as
        // it is.
        if (!(period > 0.0)) continue;
        const double a = b.amplitudes != nullptr ? b.amplitudes[k] : b.amplitude;
        b.arguments[k] = sinemix::SineArgument(b.offsets[k], period, b.phase);
        sinemix::MixInto(b.mix[k], std::sin(b.arguments[k]) * a, b.volumeAdjust);
    }
    return 0;
}

// For each k in [from, to), the offset is the index base + k minus the cycle start. For example,
// base 100, k 3 and cycle start 90.5 give 12.5.
void FillOffsetsPlain(double* offsets, std::uint32_t from, std::uint32_t to, double base,
                      double cycleStart) {
    for (std::uint32_t k = from; k < to; ++k)
        offsets[k] = (base + static_cast<double>(k)) - cycleStart;
}

void CycleBlockPlain(double* offsets, std::uint32_t count, double base, double c0, double step,
                     double period) {
    for (std::uint32_t k = 0; k < count; ++k) {
        const double i = base + static_cast<double>(k);
        // Each index finds the cycle start it has reached on its own, from c0, step and period, so
        // no state is carried from one lane to the next.
        offsets[k] = i - cyclestart::CycleStartInBinade(i, c0, step, period);
    }
}

void SinePlain(const double* in, double* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[k] = std::sin(in[k]);
}

void ShapeBlockPlain(const ShapeBlock& b) {
    const double n = static_cast<double>(b.shapeCount);
    for (std::size_t k = 0; k < b.count; ++k) {
        // With FM the base period is scaled by (1 + factor): a factor of -0.5 turns a period of
        // 100 into 50.
        const double period =
            b.fmFactors != nullptr ? b.fmFactors[k] * b.period + b.period : b.period;
        if (!(period > 0.0)) continue;
        double v = 0.0;
        if (b.shapeCount > 0) {
            // The position within the shape is its share of the cycle times the sample count. An
            // offset of 25 in a period of 50, with 10 shape samples, gives 5.
            const double position = (b.offsets[k] / period) * n;
            std::int32_t j;
            // A position at or past the end takes the last sample. A position in (-1, 0) truncates
            // to sample 0.
            if (position >= n) {
                j = b.shapeCount - 1;
            } else if (position > -1.0) {
                j = static_cast<std::int32_t>(position);
            } else {
                continue;  // NaN: no shape sample to take
            }
            // Table entries are mixed with volumeAdjust 1, so they must already hold the final
            // contribution.
            if (b.table != nullptr) {
                sinemix::MixInto(b.mix[k], b.table[j], 1.0);
                continue;
            }
            const double a =
                b.amFactors != nullptr ? b.amplitude + b.amFactors[k] * b.amplitude : b.amplitude;
            const double scaled = (a * b.shape[j]) / b.shapePeak;
            if (scaled >= kFullScale) {
                v = kFullScale;
            } else if (scaled <= sinemix::kLowest) {
                v = sinemix::kLowest;
            } else if (std::isnan(scaled)) {
                continue;
            } else {
                // The saturated value is truncated toward zero to a whole number.
                v = static_cast<double>(static_cast<std::int32_t>(scaled));
            }
        }
        // A shape with no samples still mixes 0 through the rounding step, so the sample is
        // rewritten.
        sinemix::MixInto(b.mix[k], v, b.volumeAdjust);
    }
}

}  // namespace

// Kernels are listed fastest first, and libc is pushed last on every build, so the list is never
// empty.
std::vector<SineKernel> AvailableSineKernels() {
    std::vector<SineKernel> kernels;
#if BRIMSOL_HAVE_VECTOR_KERNELS
    __builtin_cpu_init();  // this may run from a static initialiser, before libgcc's own
    if (__builtin_cpu_supports("avx512f"))
        kernels.push_back({"avx512", &SineBlockAvx512, &FillOffsetsAvx512, &ShapeBlockAvx512,
                           &PolySineAvx512, &CycleBlockAvx512, &SineRunAvx512, &ShapeRunAvx512,
                           &FmStepsAvx512, &FmSineRunAvx512, &FmRunAvx512, &StageSamplesAvx512,
                           &StoreStagedAvx512});
    // The AVX2 entry needs both AVX2 and FMA. It borrows the plain offset fill and shape kernels.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        kernels.push_back({"avx2", &SineBlockAvx2, &FillOffsetsPlain, &ShapeBlockPlain,
                           &PolySineAvx2, &CycleBlockAvx2, nullptr, nullptr});
#endif
    kernels.push_back({"libc", &SineBlockPlain, &FillOffsetsPlain, &ShapeBlockPlain, &SinePlain,
                       &CycleBlockPlain, nullptr, nullptr});
    return kernels;
}

const SineKernel& FastestSineKernel() {
    // The local static is computed on the first call only, and later calls return the same copy.
    static const SineKernel fastest = AvailableSineKernels().front();
    return fastest;
}

}  // namespace brimsol

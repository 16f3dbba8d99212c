// Choosing a sine kernel, and the plain C++ kernel that every build has.
#include "render/SineKernels.h"

#include <cmath>

#include "render/SineMix.h"

namespace brimsol {

#if BRIMSOL_HAVE_SLEEF
std::size_t SineBlockAvx512(const SineBlock& block);  // SineKernelAvx512.cpp
void FillOffsetsAvx512(double* offsets, std::uint32_t from, std::uint32_t to, double base,
                       double cycleStart);
void SineArgumentsAvx2(const SineBlock& block);       // SineKernelAvx2.cpp
#endif

namespace {

// The C library's sin itself: every sum is already exact, nothing is left to redo.
std::size_t SineBlockPlain(const SineBlock& b) {
    for (std::size_t k = 0; k < b.count; ++k) {
        const double period = b.periods != nullptr ? b.periods[k] : b.period;
        // A period that is not positive skips the sample entirely, leaving its argument and mix
        // slot as they were.
        if (!(period > 0.0)) continue;
        const double a = b.amplitudes != nullptr ? b.amplitudes[k] : b.amplitude;
        b.arguments[k] = sinemix::SineArgument(b.offsets[k], period, b.phase);
        sinemix::MixInto(b.mix[k], std::sin(b.arguments[k]) * a, b.volumeAdjust);
    }
    return 0;
}

void FillOffsetsPlain(double* offsets, std::uint32_t from, std::uint32_t to, double base,
                      double cycleStart) {
    // Adds k to base before subtracting cycleStart; for example, base 100, k 3 and cycleStart 50
    // give 53.
    for (std::uint32_t k = from; k < to; ++k) offsets[k] = (base + static_cast<double>(k)) - cycleStart;
}

#if BRIMSOL_HAVE_SLEEF
// SLEEF's vector sines fill the arguments and sines, then MixApproximateSines mixes them into the
// buffer.
std::size_t SineBlockAvx2(const SineBlock& b) {
    SineArgumentsAvx2(b);
    return sinemix::MixApproximateSines(b);
}
#endif

}  // namespace

std::vector<SineKernel> AvailableSineKernels() {
    std::vector<SineKernel> kernels;
#if BRIMSOL_HAVE_SLEEF && (defined(__x86_64__) || defined(__i386__))
    // Kernels are appended fastest first, so a processor with AVX-512F and AVX2 lists avx512, avx2
    // and libc in that order.
    if (__builtin_cpu_supports("avx512f")) kernels.push_back({"avx512", &SineBlockAvx512, &FillOffsetsAvx512});
    if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", &SineBlockAvx2, &FillOffsetsPlain});
#endif
    // Always appended last, so the list is never empty and front() is valid.
    kernels.push_back({"libc", &SineBlockPlain, &FillOffsetsPlain});
    return kernels;
}

const SineKernel& FastestSineKernel() {
    // Chosen once, on the first call; later calls return the same kernel.
    static const SineKernel fastest = AvailableSineKernels().front();
    return fastest;
}

}  // namespace brimsol

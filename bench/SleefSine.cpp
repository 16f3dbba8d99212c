// SLEEF's 8-wide u35 sine, the out-of-line sine the kernels' own polynomial is measured
// against. Built with -mavx512f; called only when the processor has it.
#include "SleefSine.h"

#include <sleef.h>

namespace brimsol {

namespace {

void SleefSineAvx512(const double* in, double* out, std::size_t count) {
    for (std::size_t k = 0; k < count; k += 8) {
        const std::size_t lanes = count - k < 8 ? count - k : 8;
        const auto mask = static_cast<__mmask8>((1u << lanes) - 1u);
        _mm512_mask_storeu_pd(out + k, mask, Sleef_sind8_u35(_mm512_maskz_loadu_pd(mask, in + k)));
    }
}

}  // namespace

SineArray SleefSineArray() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? &SleefSineAvx512 : nullptr;
}

}  // namespace brimsol

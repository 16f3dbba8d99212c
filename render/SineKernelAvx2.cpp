// Arguments and SLEEF's 4-wide u35 sine for AVX2 processors; the sums are added by the
// caller in plain C++. Built with -mavx2; called only when the processor has AVX2.
#include <sleef.h>

#include "render/SineKernels.h"
#include "render/SineMix.h"  // constants only: its functions are for plain builds

namespace brimsol {

void SineArgumentsAvx2(const SineBlock& b) {
    const __m256d pi = _mm256_set1_pd(sinemix::kPi);
    const __m256d phase = _mm256_set1_pd(b.phase);
    const __m256d period = _mm256_set1_pd(b.period);
    for (std::size_t k = 0; k < b.count; k += 4) {
        const __m256d y = b.periods != nullptr ? _mm256_loadu_pd(b.periods + k) : period;
        const __m256d x = _mm256_div_pd(_mm256_loadu_pd(b.offsets + k), y);
        const __m256d arg = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(x, x), pi), phase);
        _mm256_storeu_pd(b.arguments + k, arg);
        _mm256_storeu_pd(b.sines + k, Sleef_sind4_u35(arg));
    }
}

}  // namespace brimsol

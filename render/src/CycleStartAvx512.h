// The cycle start in one binade (cyclestart::CycleStartInBinade) for 8 lanes at once,
// included only by sources built with -mavx512f. Internal linkage on purpose, as in
// PolySineAvx512.h.
#pragma once

#include <immintrin.h>

namespace brimsol {
namespace {

// Lane by lane: the count estimate truncated (it is not negative), the cycle start
// c0 + m * step (exact: a multiple of the binade's ulp below its top), and the two
// corrections with the recurrence's comparison. `inverse` is 1 / step, or close to it: the
// corrections settle a count that is off by one either way.
inline __m512d CycleStartInBinade8(__m512d i, __m512d c0, __m512d step, __m512d inverse,
                                   __m512d period) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d m =
        _mm512_max_pd(_mm512_roundscale_pd(_mm512_mul_pd(_mm512_sub_pd(i, c0), inverse),
                                           _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                      zero);
    const __m512d c = _mm512_add_pd(c0, _mm512_mul_pd(m, step));
    const __mmask8 later = _mm512_cmp_pd_mask(_mm512_sub_pd(i, c), period, _CMP_GE_OQ);
    const __mmask8 earlier =
        static_cast<__mmask8>(~later) & _mm512_cmp_pd_mask(m, zero, _CMP_GT_OQ) &
        _mm512_cmp_pd_mask(_mm512_sub_pd(i, _mm512_sub_pd(c, step)), period, _CMP_NGE_UQ);
    return _mm512_mask_sub_pd(_mm512_mask_add_pd(c, later, c, step), earlier, c, step);
}

}  // namespace
}  // namespace brimsol

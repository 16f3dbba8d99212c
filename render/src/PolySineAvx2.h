// The AVX2 kernel's inline polynomial sine, included only by sources built with -mavx2
// -mfma: PolySine of PolySineAvx512.h on 4 doubles, the same operations in the same order, so
// the two give the same values and keep the same error bound (SineMix.h). Internal linkage
// on purpose: no copy of this function may be merged with one built for another
// instruction set.
#pragma once

#include <immintrin.h>

#include "SineMix.h"

namespace brimsol {
namespace {

inline __m256d PolySine(__m256d arg) {
    const __m256d shifter = _mm256_set1_pd(6755399441055744.0);  // 1.5 * 2^52
    const __m256d shifted =
        _mm256_add_pd(_mm256_mul_pd(arg, _mm256_set1_pd(sinemix::kInvPi)), shifter);
    const __m256d k = _mm256_sub_pd(shifted, shifter);
    __m256d r = _mm256_fnmadd_pd(k, _mm256_set1_pd(sinemix::kPiA), arg);
    r = _mm256_fnmadd_pd(k, _mm256_set1_pd(sinemix::kPiB), r);
    const __m256d z = _mm256_mul_pd(r, r);
    __m256d p = _mm256_set1_pd(sinemix::kSineCoefficients[7]);
    for (int c = 6; c >= 0; --c)
        p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(sinemix::kSineCoefficients[c]));
    const __m256i sign = _mm256_slli_epi64(_mm256_castpd_si256(shifted), 63);
    return _mm256_castsi256_pd(_mm256_xor_si256(_mm256_castpd_si256(_mm256_mul_pd(r, p)), sign));
}

}  // namespace
}  // namespace brimsol

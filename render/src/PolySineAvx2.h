// The AVX2 kernel's inline polynomial sine, included only by sources built with -mavx2
// -mfma: PolySineOf (PolySine.h) on 4 doubles, so it gives the AVX-512 kernel's values and
// keeps the same error bound (SineMix.h). Internal linkage on purpose: no copy of this
// function may be merged with one built for another instruction set.
#pragma once

#include <immintrin.h>

#include "PolySine.h"

namespace brimsol {
namespace {

// The AVX2 lanes of PolySineOf: 4 doubles.
struct Avx2Lanes {
    using Vector = __m256d;
    static Vector Set(double x) { return _mm256_set1_pd(x); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm256_sub_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
    static Vector MulAdd(Vector a, Vector b, Vector c) { return _mm256_fmadd_pd(a, b, c); }
    static Vector NegMulAdd(Vector a, Vector b, Vector c) { return _mm256_fnmadd_pd(a, b, c); }
    static Vector FlipSignByParity(Vector x, Vector shifted) {
        const __m256i sign = _mm256_slli_epi64(_mm256_castpd_si256(shifted), 63);
        return _mm256_castsi256_pd(_mm256_xor_si256(_mm256_castpd_si256(x), sign));
    }
};

inline __m256d PolySine(__m256d arg) {
    return PolySineOf<Avx2Lanes>(arg);
}

}  // namespace
}  // namespace brimsol

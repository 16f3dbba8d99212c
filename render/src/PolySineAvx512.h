// The AVX-512 kernels' inline polynomial sine, included only by sources built with
// -mavx512f. Internal linkage on purpose: no copy of these functions may be merged with one
// built for another instruction set.
#pragma once

#include <immintrin.h>

#include "PolySine.h"

namespace brimsol {
namespace {

// The AVX-512 lanes of PolySineOf: 8 doubles.
struct Avx512Lanes {
    using Vector = __m512d;
    static Vector Set(double x) { return _mm512_set1_pd(x); }
    static Vector Add(Vector a, Vector b) { return _mm512_add_pd(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm512_sub_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm512_mul_pd(a, b); }
    static Vector MulAdd(Vector a, Vector b, Vector c) { return _mm512_fmadd_pd(a, b, c); }
    static Vector NegMulAdd(Vector a, Vector b, Vector c) { return _mm512_fnmadd_pd(a, b, c); }
    static Vector FlipSignByParity(Vector x, Vector shifted) {
        const __m512i sign = _mm512_slli_epi64(_mm512_castpd_si512(shifted), 63);
        return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(x), sign));
    }
};

// The sine of 8 arguments with the error bound stated in SineMix.h.
inline __m512d PolySine(__m512d arg) {
    return PolySineOf<Avx512Lanes>(arg);
}

// PolySine of kGroup vectors, each step applied to all of them before the next.
template <int kGroup>
[[gnu::always_inline]] inline void PolySines(const __m512d* arg, __m512d* out) {
    const __m512d shifter = _mm512_set1_pd(6755399441055744.0);  // 1.5 * 2^52
    __m512d shifted[kGroup], r[kGroup], z[kGroup], p[kGroup];
#pragma GCC unroll 8
    for (int u = 0; u < kGroup; ++u)
        shifted[u] = _mm512_add_pd(_mm512_mul_pd(arg[u], _mm512_set1_pd(sinemix::kInvPi)), shifter);
#pragma GCC unroll 8
    for (int u = 0; u < kGroup; ++u)
        r[u] = _mm512_fnmadd_pd(_mm512_sub_pd(shifted[u], shifter), _mm512_set1_pd(sinemix::kPiA),
                                arg[u]);
#pragma GCC unroll 8
    for (int u = 0; u < kGroup; ++u) {
        r[u] = _mm512_fnmadd_pd(_mm512_sub_pd(shifted[u], shifter), _mm512_set1_pd(sinemix::kPiB),
                                r[u]);
        z[u] = _mm512_mul_pd(r[u], r[u]);
        p[u] = _mm512_set1_pd(sinemix::kSineCoefficients[7]);
    }
#pragma GCC unroll 7
    for (int c = 6; c >= 0; --c) {
#pragma GCC unroll 8
        for (int u = 0; u < kGroup; ++u)
            p[u] = _mm512_fmadd_pd(p[u], z[u], _mm512_set1_pd(sinemix::kSineCoefficients[c]));
    }
#pragma GCC unroll 8
    for (int u = 0; u < kGroup; ++u) {
        const __m512i sign = _mm512_slli_epi64(_mm512_castpd_si512(shifted[u]), 63);
        out[u] = _mm512_castsi512_pd(
            _mm512_xor_si512(_mm512_castpd_si512(_mm512_mul_pd(r[u], p[u])), sign));
    }
}

}  // namespace
}  // namespace brimsol

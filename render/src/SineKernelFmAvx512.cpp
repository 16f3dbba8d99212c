// The FM kernels for AVX-512 processors: the cycle recurrence of a voice's FM partials stepped
// together, one lane per partial, and one pass per block of an FM sine partial, one lane per
// sample. Built with -mavx512f; called only when the processor has it. Positions are sample
// indices at 96 kHz; staged samples are doubles holding whole numbers.
#include <immintrin.h>

#include <cmath>

// GCC 12 warns inside its own AVX-512 headers that the "undefined" source vector of the
// rounding and absolute-value intrinsics may be uninitialised; those lanes are never used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "CycleStart.h"
#include "CycleStartAvx512.h"
#include "PolySineAvx512.h"
#include "SineMix.h"
#include "render/SineKernels.h"

namespace brimsol {
namespace {

constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
constexpr int kVectors = static_cast<int>(kFmStepLanes / 8);

// rows[u] holds lane p of sample u; afterwards rows[p] holds sample u in lane u of partial p.
inline void Transpose(__m512d rows[8]) {
    __m512d t[8], s[8];
    for (int u = 0; u < 8; u += 2) {
        t[u] = _mm512_unpacklo_pd(rows[u], rows[u + 1]);      // lanes 0, 2, 4, 6 of u, u + 1
        t[u + 1] = _mm512_unpackhi_pd(rows[u], rows[u + 1]);  // lanes 1, 3, 5, 7
    }
    const __m512i even = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i odd = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
    for (int h = 0; h < 8; h += 4) {                                  // samples 0-3, then 4-7
        s[h] = _mm512_permutex2var_pd(t[h], even, t[h + 2]);          // lanes 0 and 4
        s[h + 1] = _mm512_permutex2var_pd(t[h], odd, t[h + 2]);       // lanes 2 and 6
        s[h + 2] = _mm512_permutex2var_pd(t[h + 1], even, t[h + 3]);  // lanes 1 and 5
        s[h + 3] = _mm512_permutex2var_pd(t[h + 1], odd, t[h + 3]);   // lanes 3 and 7
    }
    constexpr int kLow = 0x44;   // the lower halves of both
    constexpr int kHigh = 0xEE;  // the upper halves of both
    rows[0] = _mm512_shuffle_f64x2(s[0], s[4], kLow);
    rows[4] = _mm512_shuffle_f64x2(s[0], s[4], kHigh);
    rows[2] = _mm512_shuffle_f64x2(s[1], s[5], kLow);
    rows[6] = _mm512_shuffle_f64x2(s[1], s[5], kHigh);
    rows[1] = _mm512_shuffle_f64x2(s[2], s[6], kLow);
    rows[5] = _mm512_shuffle_f64x2(s[2], s[6], kHigh);
    rows[3] = _mm512_shuffle_f64x2(s[3], s[7], kLow);
    rows[7] = _mm512_shuffle_f64x2(s[3], s[7], kHigh);
}

inline __mmask8 LaneMask(std::uint32_t lanes) {
    return static_cast<__mmask8>(lanes >= 8 ? 0xFFu : (1u << lanes) - 1u);
}

// The recurrence for `kUsed` vectors of 8 partials. Each lane does what RenderVoice does for
// its partial at each index i, with the same IEEE operations: the cycle start c moves on by
// the period y left by the index before when (i - c) >= y, but only while y is positive
// (ys holds y where it is positive and NaN elsewhere, and a comparison with NaN is false);
// then y = factor * basePeriod + basePeriod, a multiplication and an addition. At index 0
// nothing moves: c is 0 and y the base period there, which is positive, so (0 - 0) >= y is
// false. The offsets i - c of 8 samples are transposed in registers into each partial's row.
template <int kUsed>
void StepPartials(FmSteps& s) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d notANumber = _mm512_set1_pd(NAN);
    const __m512d one = _mm512_set1_pd(1.0);
    __m512d c[kUsed], y[kUsed], ys[kUsed], x[kUsed];
    __mmask8 used[kUsed];
    for (int v = 0; v < kUsed; ++v) {
        const std::uint32_t first = 8u * static_cast<std::uint32_t>(v);
        used[v] = LaneMask(s.partials > first ? s.partials - first : 0);
        c[v] = _mm512_maskz_loadu_pd(used[v], s.cycleStarts + first);
        y[v] = _mm512_mask_loadu_pd(one, used[v], s.periods + first);
        x[v] = _mm512_mask_loadu_pd(one, used[v], s.basePeriods + first);
        ys[v] = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(y[v], zero, _CMP_GT_OQ), notANumber, y[v]);
    }
    alignas(64) double stage[kUsed][8][8];
    double held = NAN;  // the factor y was last computed from (none yet)
    for (std::uint32_t k0 = 0; k0 < s.count; k0 += 8) {
        const std::uint32_t samples = s.count - k0 < 8 ? s.count - k0 : 8;
        for (std::uint32_t u = 0; u < samples; ++u) {
            const __m512d i = _mm512_set1_pd(s.base + static_cast<double>(k0 + u));
#pragma GCC unroll 4
            for (int v = 0; v < kUsed; ++v) {
                const __mmask8 advance =
                    _mm512_cmp_pd_mask(_mm512_sub_pd(i, c[v]), ys[v], _CMP_GE_OQ);
                c[v] = _mm512_mask_add_pd(c[v], advance, c[v], ys[v]);
                if (s.offsets != nullptr) _mm512_store_pd(stage[v][u], _mm512_sub_pd(i, c[v]));
            }
            // The same factor gives the same period: FM sources hold their samples.
            if (s.factors[k0 + u] != held) {
                held = s.factors[k0 + u];
                const __m512d factor = _mm512_set1_pd(held);
#pragma GCC unroll 4
                for (int v = 0; v < kUsed; ++v) {
                    y[v] = _mm512_add_pd(_mm512_mul_pd(factor, x[v]), x[v]);
                    ys[v] = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(y[v], zero, _CMP_GT_OQ),
                                                 notANumber, y[v]);
                }
            }
        }
        if (s.offsets == nullptr) continue;
        for (int v = 0; v < kUsed; ++v) {
            __m512d rows[8];
            for (std::uint32_t u = 0; u < 8; ++u)
                rows[u] = u < samples ? _mm512_load_pd(stage[v][u]) : zero;
            Transpose(rows);
            const std::uint32_t first = 8u * static_cast<std::uint32_t>(v);
#pragma GCC unroll 8
            for (std::uint32_t p = 0; p < 8; ++p)
                _mm512_storeu_pd(s.offsets + (first + p) * s.stride + k0, rows[p]);
        }
    }
    for (int v = 0; v < kUsed; ++v) {
        const std::uint32_t first = 8u * static_cast<std::uint32_t>(v);
        _mm512_mask_storeu_pd(s.cycleStarts + first, used[v], c[v]);
        _mm512_mask_storeu_pd(s.periods + first, used[v], y[v]);
    }
}

// Runs from this length on that the vector cannot take in closed form go lane by lane; a
// shorter one is stepped, all lanes together, sample by sample.
constexpr std::uint32_t kLaneByLaneRun = 1024;

// One FM run for `kUsed` vectors of partials: the first index steps with the period left
// by the index before and takes the run's period; the rest of the run steps with that
// period alone, in closed form where every lane allows it.
//
// The closed form is CycleStartInBinade's (CycleStart.h), lane by lane, for the indices
// base + 1 to last = base + count - 1 from the cycle start c left at index base. It holds
// when the period y is at least 2, when c is caught up (the recurrence would not advance
// at index base with period y: !((base - c) >= y), so the first advance after it is not
// held back, nor is any later one, as shown in CycleStart.cpp), and when c >= y and every
// cycle start up to last + y + 1 lies in the binade [2^e, 2^(e+1)) of c. Within it every
// addition adds the same step d: with u = 2^(e-52), y = q + r where q is y rounded down to
// a multiple of u (exact: y / u is a scaling by a power of two, and floor and the product
// are exact) and r = y - q < u (exact); d = q when r < u/2, q + u when r > u/2, and a tie
// r = u/2 (which rounds by parity) is left to stepping. The count of advances
// m = trunc((last - c) * (1 / d)) is within one of the true count (CycleStart.cpp) when the
// reciprocal of d is off by a relative e with (count / 2) * e < 1, as 2^-27 is for runs
// shorter than 2^26 samples; it is settled by the recurrence's own comparison at m and
// m - 1. A lane whose period is not positive never advances. If any lane in use fails a
// condition, each lane of a long run (kLaneByLaneRun samples or more) takes
// cyclestart::StepConstantPeriod on its own, and the whole vector of a short one steps
// sample by sample.
template <int kUsed>
void StepRun(FmSteps& s) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d two = _mm512_set1_pd(2.0);
    const __m512d first = _mm512_set1_pd(s.base);
    const __m512d last = _mm512_set1_pd(s.base + static_cast<double>(s.count - 1));
    const __m512d factor = _mm512_set1_pd(s.factors[0]);
    // 1 / d: rcp14's estimate (relative error below 2^-14) with one Newton step, below
    // 2^-27, or a division for a run of 2^26 samples or more.
    const bool estimate = s.count < (1u << 26);
    for (int v = 0; v < kUsed; ++v) {
        const std::uint32_t lane0 = 8u * static_cast<std::uint32_t>(v);
        const __mmask8 used = LaneMask(s.partials > lane0 ? s.partials - lane0 : 0);
        __m512d c = _mm512_maskz_loadu_pd(used, s.cycleStarts + lane0);
        const __m512d previous = _mm512_mask_loadu_pd(one, used, s.periods + lane0);
        const __m512d x = _mm512_mask_loadu_pd(one, used, s.basePeriods + lane0);
        // The run's first index, with the period left by the index before (index 0 never
        // advances: c is 0 and that period the positive base period there).
        const __mmask8 advance = _mm512_cmp_pd_mask(_mm512_sub_pd(first, c), previous, _CMP_GE_OQ) &
                                 _mm512_cmp_pd_mask(previous, zero, _CMP_GT_OQ);
        c = _mm512_mask_add_pd(c, advance, c, previous);
        const __m512d y = _mm512_add_pd(_mm512_mul_pd(factor, x), x);
        _mm512_mask_storeu_pd(s.periods + lane0, used, y);
        const __mmask8 moving = _mm512_cmp_pd_mask(y, zero, _CMP_GT_OQ);
        if (s.count < 2 || (used & moving) == 0) {
            _mm512_mask_storeu_pd(s.cycleStarts + lane0, used, c);
            continue;
        }
        // The binade of c, its unit u and the step d.
        const __m512d bottom = _mm512_scalef_pd(one, _mm512_getexp_pd(c));
        const __m512d u = _mm512_mul_pd(bottom, _mm512_set1_pd(0x1p-52));
        const __m512d halfU = _mm512_mul_pd(bottom, _mm512_set1_pd(0x1p-53));
        const __m512d perUnit = _mm512_scalef_pd(
            one, _mm512_sub_pd(_mm512_set1_pd(52.0), _mm512_getexp_pd(c)));  // 1 / u
        const __m512d q =
            _mm512_mul_pd(_mm512_roundscale_pd(_mm512_mul_pd(y, perUnit),
                                               _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC),
                          u);
        const __m512d r = _mm512_sub_pd(y, q);
        const __m512d d = _mm512_mask_add_pd(q, _mm512_cmp_pd_mask(r, halfU, _CMP_GT_OQ), q, u);
        __m512d inverse;
        if (estimate) {
            const __m512d r0 = _mm512_rcp14_pd(d);
            inverse = _mm512_mul_pd(r0, _mm512_fnmadd_pd(d, r0, two));
        } else {
            inverse = _mm512_div_pd(one, d);
        }
        const __mmask8 closed = _mm512_cmp_pd_mask(y, two, _CMP_GE_OQ) &
                                _mm512_cmp_pd_mask(c, y, _CMP_GE_OQ) &
                                _mm512_cmp_pd_mask(_mm512_sub_pd(first, c), y, _CMP_NGE_UQ) &
                                _mm512_cmp_pd_mask(r, halfU, _CMP_NEQ_OQ) &
                                _mm512_cmp_pd_mask(_mm512_add_pd(_mm512_add_pd(last, y), one),
                                                   _mm512_add_pd(bottom, bottom), _CMP_LT_OQ);
        const __mmask8 open = used & moving & static_cast<__mmask8>(~closed);
        if (open != 0 && s.count >= kLaneByLaneRun) {
            // A long run the vector cannot take in one binade (it crosses a binade's top, the
            // cycle start lags, a tie, a period below 2): each lane in closed form on its own,
            // which costs a few binades' worth, not the run's length.
            alignas(64) double cs[8];
            alignas(64) double ys[8];
            _mm512_store_pd(cs, c);
            _mm512_store_pd(ys, y);
            const auto lo = static_cast<std::uint32_t>(s.base) + 1;
            const std::uint32_t hi = lo - 1 + s.count;
            for (unsigned lane = 0; lane < 8; ++lane) {
                if (((used & moving) >> lane) & 1u)
                    cs[lane] = cyclestart::StepConstantPeriod(cs[lane], ys[lane], lo, hi);
            }
            _mm512_mask_storeu_pd(s.cycleStarts + lane0, used, _mm512_load_pd(cs));
            continue;
        }
        if (open != 0) [[unlikely]] {
            const __m512d ys = _mm512_mask_blend_pd(moving, _mm512_set1_pd(NAN), y);
            for (std::uint32_t k = 1; k < s.count; ++k) {
                const __m512d i = _mm512_set1_pd(s.base + static_cast<double>(k));
                c = _mm512_mask_add_pd(c, _mm512_cmp_pd_mask(_mm512_sub_pd(i, c), ys, _CMP_GE_OQ),
                                       c, ys);
            }
            _mm512_mask_storeu_pd(s.cycleStarts + lane0, used, c);
            continue;
        }
        const __m512d at = CycleStartInBinade8(last, c, d, inverse, y);
        _mm512_mask_storeu_pd(s.cycleStarts + lane0, used & moving, at);
        _mm512_mask_storeu_pd(s.cycleStarts + lane0, used & static_cast<__mmask8>(~moving), c);
    }
}

}  // namespace

void FmRunAvx512(FmSteps& steps) {
    switch ((steps.partials + 7) / 8) {
        case 0:
            return;
        case 1:
            StepRun<1>(steps);
            return;
        case 2:
            StepRun<2>(steps);
            return;
        case 3:
            StepRun<3>(steps);
            return;
        default:
            StepRun<4>(steps);
            return;
    }
}

void FmStepsAvx512(FmSteps& steps) {
    static_assert(kVectors == 4);
    switch ((steps.partials + 7) / 8) {
        case 0:
            return;
        case 1:
            StepPartials<1>(steps);
            return;
        case 2:
            StepPartials<2>(steps);
            return;
        case 3:
            StepPartials<3>(steps);
            return;
        default:
            StepPartials<4>(steps);
            return;
    }
}

// One pass per vector of 8 samples of an FM sine partial.
//
// The period y = factor * basePeriod + basePeriod, the reference's two operations. A sample
// whose y is not positive contributes nothing, as in the reference.
//
// The division x = offset / y without a divide, proven lane by lane as in SineRunAvx512:
// with r an approximation of 1 / y, q0 = offset * r and q1 = q0 + (offset - q0 * y) * r
// (fused), and q1 is taken only when the rounded remainder offset - q1 * y is at most
// y * ulp(q1) / 2 in magnitude (with the smaller ulp below q1 when q1 is a power of two).
// That test accepts exactly the correctly rounded quotient, whatever r is: no quotient of
// two doubles lies halfway between two doubles, the remainder of a neighbour of the rounded
// quotient is exact and larger than the bound, and that of anything farther is larger
// still. r only decides how often the test passes: r = (1 / basePeriod) * (1 / (1 + factor))
// is within a few ulps of 1 / y, so q1 is the rounded quotient but for a vanishing share of
// samples, which the caller redoes. The bound's parts are exact: y * 2^-53 and the power of
// two ulp(q1) do not underflow, since basePeriod >= 2^-30, a positive y is at least
// basePeriod / 32767, offsets are 0 or at least an ulp of a cycle start of at least that y.
// An offset of 0 gives q1 = 0, a remainder of 0 and a bound of 0: accepted, and exact.
//
// Without the proof (run.unprovenBelowTwo: a phase of magnitude up to
// sinemix::kMaxUnprovenPhase), a q1 below 2 is taken as it is, and larger ones are proven.
// It is within one ulp of the reference's quotient, which is what SineRunWith in
// SineKernelAvx512.cpp shows to be covered by the margin (for quotients below 2 and such
// phases): r is within a relative 2^-37 of 1 / y (y = basePeriod * (1 + factor) but for
// the two roundings of y and those of the factor and of 1 + factor, each a relative 2^-53
// of terms at most 32767 times 1 + factor, since a positive 1 + factor is at least
// 1 / 32767; and the two roundings of r itself), so q0 is within 2^-36 of the exact
// quotient, the correction leaves 2^-72 of it before its last rounding, and q1 and the
// rounded quotient both lie within half an ulp and a little of the exact one.
//
// The amplitude a = amplitude + amFactor * amplitude and the sum
// t = (m + 0.5) + (sin(arg) * a) * volumeAdjust as in the reference; the sine is the
// polynomial one, so t is stored, clamped to [-32768.5, 32767.5] and truncated (the
// reference's clamp and truncation for every t), only where it lies farther than the
// partial's margin from every whole number and |arg| <= kMaxPolyArgument (SineMix.h).
// Everything else with a positive period goes back to the caller.
std::size_t FmSineRunAvx512(const FmSineRun& run) {
    const __m512d basePeriod = _mm512_set1_pd(run.basePeriod);
    const __m512d reciprocal = _mm512_set1_pd(run.reciprocal);
    const __m512d halfUlp = _mm512_set1_pd(0x1p-53);
    const __m512d belowOne = _mm512_set1_pd(1.0 - 0x1p-53);
    const __m512i exponentBits = _mm512_set1_epi64(0x7FF0000000000000LL);
    const __m512d pi = _mm512_set1_pd(sinemix::kPi);
    const __m512d phase = _mm512_set1_pd(run.phase);
    const __m512d amplitude = _mm512_set1_pd(run.amplitude);
    const __m512d volume = _mm512_set1_pd(run.volumeAdjust);
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d zero = _mm512_setzero_pd();
    const __m512d two = _mm512_set1_pd(2.0);
    const __m512d top = _mm512_set1_pd(kFullScale + 0.5);
    const __m512d bottom = _mm512_set1_pd(sinemix::kLowest - 0.5);
    const __m512d margin = _mm512_set1_pd(run.margin);
    const __m512d maxArgument = _mm512_set1_pd(sinemix::kMaxPolyArgument);

    constexpr int kGroup = 4;  // vectors at a time, so that their chains overlap
    std::size_t retries = 0;
    for (std::size_t group = 0; group < run.count; group += 8 * kGroup) {
        __mmask8 inBlock[kGroup], positive[kGroup], safe[kGroup], large = 0;
        __m512d x[kGroup], y[kGroup], offset[kGroup];
#pragma GCC unroll 4
        for (int u = 0; u < kGroup; ++u) {
            const std::size_t k = group + 8 * static_cast<std::size_t>(u);
            const std::size_t lanes = k >= run.count ? 0 : run.count - k;
            inBlock[u] = LaneMask(static_cast<std::uint32_t>(lanes < 8 ? lanes : 8));
            offset[u] = _mm512_maskz_loadu_pd(inBlock[u], run.offsets + k);
            const __m512d factor = _mm512_maskz_loadu_pd(inBlock[u], run.factors + k);
            y[u] = _mm512_add_pd(_mm512_mul_pd(factor, basePeriod), basePeriod);
            positive[u] = _mm512_mask_cmp_pd_mask(inBlock[u], y[u], zero, _CMP_GT_OQ);
            const __m512d r = _mm512_mul_pd(
                reciprocal, _mm512_maskz_loadu_pd(inBlock[u], run.inverseFactors + k));
            const __m512d q0 = _mm512_mul_pd(offset[u], r);
            x[u] = _mm512_fmadd_pd(_mm512_fnmadd_pd(q0, y[u], offset[u]), r, q0);
            safe[u] = positive[u];
            large |= _mm512_mask_cmp_pd_mask(positive[u], x[u], two, _CMP_NLT_UQ);
        }
        // The proof, for every lane when the phase is large, else where a quotient is 2 or
        // more; the argument bound only where the proof was needed.
        const bool prove = !run.unprovenBelowTwo || large != 0;
        if (prove) {
#pragma GCC unroll 4
            for (int u = 0; u < kGroup; ++u) {
                const __m512d remainder = _mm512_fnmadd_pd(x[u], y[u], offset[u]);
                const __m512d ulpBase = _mm512_castsi512_pd(_mm512_and_si512(
                    _mm512_castpd_si512(_mm512_mul_pd(x[u], belowOne)), exponentBits));
                __mmask8 proven = _mm512_mask_cmp_pd_mask(
                    positive[u], _mm512_abs_pd(remainder),
                    _mm512_mul_pd(ulpBase, _mm512_mul_pd(y[u], halfUlp)), _CMP_LE_OQ);
                if (run.unprovenBelowTwo)
                    proven |= _mm512_mask_cmp_pd_mask(positive[u], x[u], two, _CMP_LT_OQ);
                safe[u] = proven;
            }
        }
        __m512d arg[kGroup], sine[kGroup];
#pragma GCC unroll 4
        for (int u = 0; u < kGroup; ++u)
            arg[u] = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(x[u], x[u]), pi), phase);
        PolySines<kGroup>(arg, sine);
#pragma GCC unroll 4
        for (int u = 0; u < kGroup; ++u) {
            const std::size_t k = group + 8 * static_cast<std::size_t>(u);
            __m512d a = amplitude;
            if (run.amFactors != nullptr) {
                const __m512d am = _mm512_maskz_loadu_pd(inBlock[u], run.amFactors + k);
                a = _mm512_add_pd(amplitude, _mm512_mul_pd(am, amplitude));
            }
            const __m512d m = _mm512_maskz_loadu_pd(inBlock[u], run.mix + k);
            const __m512d t = _mm512_add_pd(_mm512_add_pd(m, half),
                                            _mm512_mul_pd(_mm512_mul_pd(sine[u], a), volume));
            const __m512d rounded =
                _mm512_roundscale_pd(_mm512_min_pd(_mm512_max_pd(t, bottom), top), kTrunc);
            const __m512d away = _mm512_abs_pd(_mm512_sub_pd(t, _mm512_roundscale_pd(t, kNearest)));
            safe[u] &= _mm512_cmp_pd_mask(away, margin, _CMP_GT_OQ);
            if (prove)
                safe[u] &= _mm512_cmp_pd_mask(_mm512_abs_pd(arg[u]), maxArgument, _CMP_LE_OQ);
            _mm512_mask_storeu_pd(run.mix + k, safe[u], rounded);
        }
        for (int u = 0; u < kGroup; ++u) {
            unsigned redo = static_cast<unsigned>(positive[u] & static_cast<__mmask8>(~safe[u]));
            while (redo != 0) [[unlikely]] {
                    const unsigned lane = static_cast<unsigned>(__builtin_ctz(redo));
                    run.retry[retries++] =
                        static_cast<std::uint32_t>(group + 8 * static_cast<std::size_t>(u) + lane);
                    redo &= redo - 1;
                }
        }
    }
    return retries;
}

}  // namespace brimsol

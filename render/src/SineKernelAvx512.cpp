// The sine kernel for AVX-512 processors: arguments, an inline polynomial sine and the sums,
// all in one pass over vectors of 8 doubles. Built with -mavx512f; called only when the
// processor has it.

// GCC 12 warns inside its own AVX-512 headers that the "undefined" source vector of the
// rounding and absolute-value intrinsics may be uninitialised; those lanes are never used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <type_traits>

#include "CycleStart.h"
#include "CycleStartAvx512.h"
#include "PolySineAvx512.h"
#include "SineMix.h"
#include "render/SineKernels.h"

namespace brimsol {

namespace {

constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
constexpr int kFloor = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;

}  // namespace

void PolySineAvx512(const double* in, double* out, std::size_t count) {
    for (std::size_t k = 0; k < count; k += 8) {
        const std::size_t lanes = count - k < 8 ? count - k : 8;
        const auto mask = static_cast<__mmask8>((1u << lanes) - 1u);
        _mm512_mask_storeu_pd(out + k, mask, PolySine(_mm512_maskz_loadu_pd(mask, in + k)));
    }
}

void StageSamplesAvx512(const std::int16_t* samples, double* staged, std::uint32_t count) {
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
        _mm512_storeu_pd(staged + k, _mm512_cvtepi32_pd(_mm256_cvtepi16_epi32(s)));
    }
    for (; k < count; ++k) staged[k] = static_cast<double>(samples[k]);
}

// Every staged value is a whole number in the int16 range, so the truncation is exact and the
// saturating narrowing changes nothing.
void StoreStagedAvx512(const double* staged, std::int16_t* samples, std::uint32_t count) {
    std::uint32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i low = _mm512_cvttpd_epi32(_mm512_loadu_pd(staged + k));
        const __m256i high = _mm512_cvttpd_epi32(_mm512_loadu_pd(staged + k + 8));
        const __m512i both = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + k), _mm512_cvtsepi32_epi16(both));
    }
    for (; k < count; ++k) {
        samples[k] = static_cast<std::int16_t>(static_cast<std::int32_t>(staged[k]));
    }
}

// One pass per block: argument, sine, sum, margin test, clamp and truncation in registers.
std::size_t SineBlockAvx512(const SineBlock& b) {
    const __m512d pi = _mm512_set1_pd(sinemix::kPi);
    const __m512d phase = _mm512_set1_pd(b.phase);
    const __m512d period = _mm512_set1_pd(b.period);
    const __m512d amplitude = _mm512_set1_pd(b.amplitude);
    const __m512d volume = _mm512_set1_pd(b.volumeAdjust);
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d zero = _mm512_setzero_pd();
    const __m512d top = _mm512_set1_pd(kFullScale);
    const __m512d bottom = _mm512_set1_pd(sinemix::kLowest);
    const __m512d absoluteMargin = _mm512_set1_pd(sinemix::kAbsoluteMargin);
    const __m512d relativeMargin = _mm512_set1_pd(sinemix::kRelativeMargin);
    const __m512d infinity = _mm512_set1_pd(HUGE_VAL);
    const __m512d maxArgument = _mm512_set1_pd(sinemix::kMaxVectorArgument);

    std::size_t retries = 0;
    for (std::size_t k = 0; k < b.count; k += 8) {
        const std::size_t lanes = b.count - k < 8 ? b.count - k : 8;
        const __mmask8 inBlock = static_cast<__mmask8>((1u << lanes) - 1u);
        const __m512d y = b.periods != nullptr ? _mm512_loadu_pd(b.periods + k) : period;
        const __m512d x = _mm512_div_pd(_mm512_loadu_pd(b.offsets + k), y);
        const __m512d arg = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(x, x), pi), phase);
        _mm512_storeu_pd(b.arguments + k, arg);
        const __m512d s = PolySine(arg);

        const __m512d a = b.amplitudes != nullptr ? _mm512_loadu_pd(b.amplitudes + k) : amplitude;
        const __m512d m = _mm512_loadu_pd(b.mix + k);
        const __m512d v = _mm512_mul_pd(s, a);
        const __m512d t = _mm512_add_pd(_mm512_add_pd(m, half), _mm512_mul_pd(v, volume));

        // The margin test explained in SineMix.h, lane by lane.
        const __m512d margin = _mm512_add_pd(
            absoluteMargin,
            _mm512_mul_pd(relativeMargin, _mm512_add_pd(_mm512_abs_pd(_mm512_mul_pd(a, volume)),
                                                        _mm512_abs_pd(t))));
        const __m512d fraction = _mm512_sub_pd(t, _mm512_roundscale_pd(t, kFloor));
        const __mmask8 finite = _mm512_cmp_pd_mask(_mm512_abs_pd(t), infinity, _CMP_LT_OQ);
        const __mmask8 aboveTop = _mm512_cmp_pd_mask(t, _mm512_add_pd(top, margin), _CMP_GT_OQ);
        const __mmask8 belowBottom =
            _mm512_cmp_pd_mask(t, _mm512_sub_pd(bottom, margin), _CMP_LT_OQ);
        const __mmask8 awayFromWhole =
            _mm512_cmp_pd_mask(fraction, margin, _CMP_GT_OQ) &
            _mm512_cmp_pd_mask(fraction, _mm512_sub_pd(one, margin), _CMP_LT_OQ);
        const __mmask8 moderate = _mm512_cmp_pd_mask(_mm512_abs_pd(arg), maxArgument, _CMP_LE_OQ);
        const __mmask8 safe = finite & moderate & (aboveTop | belowBottom | awayFromWhole);

        const __mmask8 contributes =
            inBlock & (b.periods != nullptr ? _mm512_cmp_pd_mask(y, zero, _CMP_GT_OQ)
                                            : static_cast<__mmask8>(0xFF));
        const __m512d rounded =
            _mm512_roundscale_pd(_mm512_max_pd(_mm512_min_pd(t, top), bottom), kTrunc);
        _mm512_mask_storeu_pd(b.mix + k, safe & contributes, rounded);

        unsigned redo = static_cast<unsigned>(contributes & static_cast<__mmask8>(~safe));
        while (redo != 0) {
            const unsigned lane = static_cast<unsigned>(__builtin_ctz(redo));
            b.retry[retries++] = static_cast<std::uint32_t>(k + lane);
            redo &= redo - 1;
        }
    }
    return retries;
}

}  // namespace brimsol

namespace brimsol {

void FillOffsetsAvx512(double* offsets, std::uint32_t from, std::uint32_t to, double base,
                       double cycleStart) {
    const __m512d lanes = _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512d c = _mm512_set1_pd(cycleStart);
    for (std::uint32_t k = from; k < to; k += 8) {
        const std::uint32_t count = to - k < 8 ? to - k : 8;
        const auto mask = static_cast<__mmask8>((1u << count) - 1u);
        const __m512d index = _mm512_add_pd(_mm512_set1_pd(base + static_cast<double>(k)), lanes);
        _mm512_mask_storeu_pd(offsets + k, mask, _mm512_sub_pd(index, c));
    }
}

// CycleStartInBinade lane by lane (CycleStartInBinade8).
void CycleBlockAvx512(double* offsets, std::uint32_t count, double base, double c0, double step,
                      double period) {
    const __m512d lanes = _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512d start = _mm512_set1_pd(c0);
    const __m512d d = _mm512_set1_pd(step);
    const __m512d inverse = _mm512_set1_pd(1.0 / step);
    const __m512d y = _mm512_set1_pd(period);
    for (std::uint32_t k = 0; k < count; k += 8) {
        const __m512d i = _mm512_add_pd(_mm512_set1_pd(base + static_cast<double>(k)), lanes);
        const __m512d c = CycleStartInBinade8(i, start, d, inverse, y);
        const std::uint32_t lanesLeft = count - k < 8 ? count - k : 8;
        _mm512_mask_storeu_pd(offsets + k, static_cast<__mmask8>((1u << lanesLeft) - 1u),
                              _mm512_sub_pd(i, c));
    }
}

// A shaped partial in vectors: every step of the reference is one IEEE operation per lane,
// and the index guards are the reference's comparisons, except that the kernel takes both
// quotients, offset / period and (amplitude * sample) / peak, from reciprocals where the
// result is provably the one the division gives, and divides only where it is not.
//
// Position. With r = 1 / y from rcp14 (relative error 2^-14) and two Newton steps with fused
// multiply-adds, r is within 2u of 1 / y (u = 2^-53) for y in [2^-100, 2^900]. Then
// p' = (offset * r) * n is within 7u * |p'| of the reference's p = (offset / y) * n, whose
// two roundings add 4u at most. Each of the reference's decisions on p (p >= n, p > -1, the
// truncation) changes only at a whole number, so p' gives the same index as p whenever it
// lies farther than that from every whole number. The kernel asks for 64u * |p'|, and
// takes p' = 0 as it is (then offset = 0 and p = 0 too), as well as any p' at least
// n * (1 + 2^-44), which puts p past the end as well. Every other lane is divided.
//
// Scaled sample. q' = (a * s) * (1 / peak) lies within 3u * |q| of the reference's
// q = (a * s) / peak (1 / peak is rounded once, the product once, the reference once). The
// saturation at 32767 and -32768 and the truncation decide at whole numbers too, so q'
// gives the reference's value when it lies farther than 2^-30 from every whole number
// (with |q'| below 2^20, 3u * |q| is below 2^-32), when |q'| >= 2^20 (both saturate), and
// when q' = 0 (then a * s = 0 and q = 0).
namespace {

// The lanes of `x` that lie farther than `slack` from every whole number.
inline __mmask8 AwayFromWholeNumbers(__m512d x, __m512d slack) {
    const __m512d nearest = _mm512_roundscale_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(x, nearest)), slack, _CMP_GT_OQ);
}

}  // namespace

void ShapeBlockAvx512(const ShapeBlock& b) {
    const __m512d period = _mm512_set1_pd(b.period);
    const __m512d amplitude = _mm512_set1_pd(b.amplitude);
    const __m512d n = _mm512_set1_pd(static_cast<double>(b.shapeCount));
    const __m512d last = _mm512_set1_pd(static_cast<double>(b.shapeCount - 1));
    const __m512d minusOne = _mm512_set1_pd(-1.0);
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d peak = _mm512_set1_pd(b.shapePeak);
    const __m512d inversePeak = _mm512_set1_pd(1.0 / b.shapePeak);
    const __m512d volume = _mm512_set1_pd(b.table != nullptr ? 1.0 : b.volumeAdjust);
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d zero = _mm512_setzero_pd();
    const __m512d top = _mm512_set1_pd(kFullScale);
    const __m512d bottom = _mm512_set1_pd(sinemix::kLowest);
    const __m512d smallestPeriod = _mm512_set1_pd(0x1p-100);
    const __m512d largestPeriod = _mm512_set1_pd(0x1p900);
    const __m512d positionSlack = _mm512_set1_pd(0x1p-47);  // 64u
    const __m512d farPastEnd = _mm512_set1_pd(static_cast<double>(b.shapeCount) * (1.0 + 0x1p-44));
    const __m512d scaledSlack = _mm512_set1_pd(0x1p-30);
    const __m512d saturated = _mm512_set1_pd(0x1p20);
    const bool unmodulated = b.fmFactors == nullptr;
    const __m512d unmodulatedReciprocal = [&] {
        __m512d r = _mm512_rcp14_pd(period);
        r = _mm512_fmadd_pd(r, _mm512_fnmadd_pd(period, r, one), r);
        return _mm512_fmadd_pd(r, _mm512_fnmadd_pd(period, r, one), r);
    }();

    // In two passes over up to 256 samples at a time, each with a short chain per vector, so
    // that many vectors are in flight: first every lane's shape index and whether it takes
    // one, then the lookups and the sums.
    constexpr std::size_t kSpan = 256;
    alignas(64) std::int32_t indices[kSpan];
    __mmask8 takes[kSpan / 8];
    for (std::size_t from = 0; from < b.count; from += kSpan) {
        const std::size_t to = b.count - from < kSpan ? b.count : from + kSpan;
        for (std::size_t k = from; k < to; k += 8) {
            const std::size_t lanes = to - k < 8 ? to - k : 8;
            __mmask8 contributes = static_cast<__mmask8>((1u << lanes) - 1u);
            __m512d y = period;
            __m512d r = unmodulatedReciprocal;
            if (!unmodulated) {
                y = _mm512_add_pd(_mm512_mul_pd(_mm512_loadu_pd(b.fmFactors + k), period), period);
                contributes &= _mm512_cmp_pd_mask(y, zero, _CMP_GT_OQ);
                r = _mm512_rcp14_pd(y);
                r = _mm512_fmadd_pd(r, _mm512_fnmadd_pd(y, r, one), r);
                r = _mm512_fmadd_pd(r, _mm512_fnmadd_pd(y, r, one), r);
            }
            __m256i j = _mm256_setzero_si256();
            if (b.shapeCount > 0) {
                const __m512d offset = _mm512_loadu_pd(b.offsets + k);
                __m512d position = _mm512_mul_pd(_mm512_mul_pd(offset, r), n);
                const __mmask8 usable = _mm512_cmp_pd_mask(y, smallestPeriod, _CMP_GE_OQ) &
                                        _mm512_cmp_pd_mask(y, largestPeriod, _CMP_LE_OQ);
                const __mmask8 sure =
                    usable & (AwayFromWholeNumbers(
                                  position, _mm512_mul_pd(_mm512_abs_pd(position), positionSlack)) |
                              _mm512_cmp_pd_mask(position, zero, _CMP_EQ_OQ) |
                              _mm512_cmp_pd_mask(position, farPastEnd, _CMP_GE_OQ));
                const __mmask8 divide = contributes & static_cast<__mmask8>(~sure);
                if (divide != 0) {
                    position = _mm512_mask_mul_pd(position, divide, _mm512_div_pd(offset, y), n);
                }
                const __mmask8 pastEnd = _mm512_cmp_pd_mask(position, n, _CMP_GE_OQ);
                const __mmask8 inside = _mm512_cmp_pd_mask(position, minusOne, _CMP_GT_OQ);
                contributes &= pastEnd | inside;
                __m512d index =
                    _mm512_mask_blend_pd(pastEnd, _mm512_roundscale_pd(position, kTrunc), last);
                // Every lane's index lies in the shape: a lane that takes no sample takes 0.
                index = _mm512_mask_blend_pd(contributes, zero, index);
                j = _mm512_cvttpd_epi32(index);
            }
            _mm256_store_si256(reinterpret_cast<__m256i*>(indices + (k - from)), j);
            takes[(k - from) / 8] = contributes;
        }
        // The indices are read back from memory rather than taken out of the vector lane by
        // lane.
        __asm__("" : "+m"(indices));
        for (std::size_t k = from; k < to; k += 8) {
            __mmask8 contributes = takes[(k - from) / 8];
            __m512d v = zero;
            if (b.shapeCount > 0) {
                const std::int32_t* at = indices + (k - from);
                const double* values = b.table != nullptr ? b.table : b.shape;
                // Eight loads rather than a gather, which is slow on processors that
                // mitigate GDS (as in ShapeRunAvx512).
                const __m512d w =
                    _mm512_set_pd(values[at[7]], values[at[6]], values[at[5]], values[at[4]],
                                  values[at[3]], values[at[2]], values[at[1]], values[at[0]]);
                if (b.table != nullptr) {
                    v = w;  // saturated, truncated and times volumeAdjust; NaN fails below
                } else {
                    __m512d a = amplitude;
                    if (b.amFactors != nullptr)
                        a = _mm512_add_pd(
                            amplitude, _mm512_mul_pd(_mm512_loadu_pd(b.amFactors + k), amplitude));
                    const __m512d product = _mm512_mul_pd(a, w);
                    __m512d scaled = _mm512_mul_pd(product, inversePeak);
                    const __mmask8 scaledSure =
                        AwayFromWholeNumbers(scaled, scaledSlack) |
                        _mm512_cmp_pd_mask(_mm512_abs_pd(scaled), saturated, _CMP_GE_OQ) |
                        _mm512_cmp_pd_mask(scaled, zero, _CMP_EQ_OQ);
                    const __mmask8 scaledDivide = contributes & static_cast<__mmask8>(~scaledSure);
                    if (scaledDivide != 0)
                        scaled = _mm512_mask_div_pd(scaled, scaledDivide, product, peak);
                    contributes &= _mm512_cmp_pd_mask(scaled, scaled, _CMP_ORD_Q);
                    v = _mm512_roundscale_pd(_mm512_max_pd(_mm512_min_pd(scaled, top), bottom),
                                             kTrunc);
                }
            }
            const __m512d m = _mm512_loadu_pd(b.mix + k);
            const __m512d t = _mm512_add_pd(_mm512_add_pd(m, half), _mm512_mul_pd(v, volume));
            contributes &= _mm512_cmp_pd_mask(t, t, _CMP_ORD_Q);
            const __m512d rounded =
                _mm512_roundscale_pd(_mm512_max_pd(_mm512_min_pd(t, top), bottom), kTrunc);
            _mm512_mask_storeu_pd(b.mix + k, contributes, rounded);
        }
    }
}

}  // namespace brimsol

namespace brimsol {

namespace {

// The cycle recurrence of RenderVoice for the 8 samples from `first`, one at a time: for a
// vector whose shortcut in CycleWalk does not hold.
inline void StepLanes(double first, std::size_t lanes, double period, double& c, double* out) {
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const double i = first + static_cast<double>(lane);
        if (i > 0.0 && (i - c) >= period) c = c + period;
        out[lane] = i - c;
    }
}

// The cycle start of an unmodulated partial over the vectors of a block, one vector after
// the other, carried in registers.
//
// With a period of 8 or more it advances at most once in 8 samples: every lane takes c or
// c + period by the recurrence's own comparison, and a lane that would advance a second
// time sends the vector to StepLanes. With a period below 1 it advances at every sample:
// lane k takes c + (k + 1) * step (one fused multiply-add, with step the amount the first
// addition added), which is accepted only when each lane's value is the rounded sum of the
// lane before it and the period and each lane advances by the recurrence's comparison; lane
// k's "before" is computed by the very operation that gives lane k - 1's value, so the
// chain holds lane by lane. Otherwise (and for any period in between) StepLanes.
class CycleWalk {
public:
    CycleWalk(CycleState cycle, bool everySample)
            : m_y(_mm512_set1_pd(cycle.period)),
              m_cycle(_mm512_set1_pd(cycle.start)),
              m_step(_mm512_set1_pd((cycle.start + cycle.period) - cycle.start)),
              m_c(cycle.start),
              m_period(cycle.period),
              m_everySample(everySample) {}

    /// The offsets i - c of the samples `first` + lane for the lanes in `inBlock` (the
    /// first `lanes`), with the cycle start moved on over them.
    __m512d Offsets(double first, __m512d i, __mmask8 inBlock, std::size_t lanes) {
        const __m512d lanesUp = _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0);
        const __m512d lanesUpOne = _mm512_set_pd(8, 7, 6, 5, 4, 3, 2, 1);
        const __m512i last = _mm512_set1_epi64(static_cast<long long>(lanes - 1));
        __m512d offset;
        bool stepped;
        if (!m_everySample) {
            const __m512d before = _mm512_sub_pd(i, m_cycle);
            const __mmask8 advance = _mm512_cmp_pd_mask(before, m_y, _CMP_GE_OQ) & inBlock;
            const __m512d moved = _mm512_mask_add_pd(m_cycle, advance, m_cycle, m_y);
            offset = _mm512_mask_sub_pd(before, advance, i, moved);
            stepped = _mm512_mask_cmp_pd_mask(advance, offset, m_y, _CMP_GE_OQ) == 0;
            m_cycle = _mm512_permutexvar_pd(last, moved);
        } else {
            const __m512d previous = _mm512_fmadd_pd(lanesUp, m_step, m_cycle);
            const __m512d moved = _mm512_fmadd_pd(lanesUpOne, m_step, m_cycle);
            const __mmask8 chain =
                _mm512_cmp_pd_mask(_mm512_add_pd(previous, m_y), moved, _CMP_EQ_OQ) &
                _mm512_cmp_pd_mask(_mm512_sub_pd(i, previous), m_y, _CMP_GE_OQ);
            stepped = (chain & inBlock) == inBlock;
            offset = _mm512_sub_pd(i, moved);
            m_cycle = _mm512_permutexvar_pd(last, moved);
        }
        if (!stepped) [[unlikely]] {
            alignas(64) double lanesOut[8] = {};
            StepLanes(first, lanes, m_period, m_c, lanesOut);
            offset = _mm512_load_pd(lanesOut);
            m_cycle = _mm512_set1_pd(m_c);
            m_step = _mm512_set1_pd((m_c + m_period) - m_c);
        } else {
            m_c = _mm512_cvtsd_f64(m_cycle);
        }
        return offset;
    }

    /// The cycle start left by the last sample walked.
    double CycleStart(double /*last*/) const { return m_c; }

private:
    __m512d m_y;
    __m512d m_cycle;
    __m512d m_step;
    double m_c;
    double m_period;
    bool m_everySample;
};

// The cycle start of an unmodulated partial over a block whose cycle starts all lie in the
// binade of c0, where each advance adds `step` (d), with a period of 1 + 2^-20 or more, so
// that no advance is held back by the rule of one per sample (VoiceRenderer.cpp): every
// vector on its own, with no chain from one vector to the next.
//
// Let m be the number of advances after c0 up to index i (of the block, so later than the
// index whose advance left c0) and q = (i - c0) / d. The cycle starts are c0 + k * d exactly,
// and (CycleStart.cpp) q - 1 - tau < m <= q + tau, with tau below 2^-20 for every index
// below 2^32. The estimate qe = (i - c0) * (1 / d) + 2^-10 (rounded twice, off from
// q + 2^-10 by less than 2^-40 since q is below 1100 in a block of up to 1024 samples)
// gives e = floor(qe) with m <= e and m > e - 1 - (2^-10 + 2^-19): so m is e or e - 1. c = c0 + e *
// d is exact (e * d is a multiple of the binade's ulp and the sum stays in the binade), and so is c
// - d. The recurrence's own comparison (i - (c - d)) >= period holds exactly when the e-th advance
// has come by i, that is when m = e; then the offset is i - c, else i - (c - d). With e = 0,
// c - d lies within an ulp of the cycle start before c0, whose advance came at an index
// before i, so the comparison holds: e = 0 never takes the cycle start before c0.
class BinadeCycle {
public:
    BinadeCycle(CycleState cycle, double step)
            : m_c0(_mm512_set1_pd(cycle.start)),
              m_d(_mm512_set1_pd(step)),
              m_inverse(_mm512_set1_pd(1.0 / step)),
              m_y(_mm512_set1_pd(cycle.period)),
              m_start(cycle.start),
              m_step(step),
              m_period(cycle.period) {}

    __m512d Offsets(double /*first*/, __m512d i, __mmask8 /*inBlock*/, std::size_t /*lanes*/) {
        // floor(qe) as (qe + 2^52) rounded down, less 2^52: exact for qe in [0, 2^52).
        const __m512d qe =
            _mm512_fmadd_pd(_mm512_sub_pd(i, m_c0), m_inverse, _mm512_set1_pd(0x1p-10));
        const __m512d e =
            _mm512_sub_pd(_mm512_add_round_pd(qe, _mm512_set1_pd(0x1p52),
                                              _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC),
                          _mm512_set1_pd(0x1p52));
        const __m512d c = _mm512_fmadd_pd(e, m_d, m_c0);
        const __m512d before = _mm512_sub_pd(i, _mm512_sub_pd(c, m_d));
        const __mmask8 reached = _mm512_cmp_pd_mask(before, m_y, _CMP_GE_OQ);
        return _mm512_mask_sub_pd(before, reached, i, c);
    }

    /// The cycle start left by sample `last`.
    double CycleStart(double last) const {
        return cyclestart::CycleStartInBinade(last, m_start, m_step, m_period);
    }

private:
    __m512d m_c0;
    __m512d m_d;
    __m512d m_inverse;
    __m512d m_y;
    double m_start;
    double m_step;
    double m_period;
};

// The offsets of the kGroup vectors of 8 samples from `group`, and which of their lanes lie
// in the block of `count` samples from index `base` (all of them when kFull).
template <int kGroup, bool kFull, typename Cycle>
[[gnu::always_inline]] inline void WalkGroupOffsets(Cycle& cycle, double base, std::size_t group,
                                                    std::size_t count, __mmask8* inBlock,
                                                    __m512d* offset) {
    // Whole numbers below 2^53: every sum is exact.
    const __m512d groupIndices = _mm512_add_pd(_mm512_set1_pd(base + static_cast<double>(group)),
                                               _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0));
#pragma GCC unroll 8
    for (int u = 0; u < kGroup; ++u) {
        const std::size_t k = group + 8 * static_cast<std::size_t>(u);
        const std::size_t lanes = kFull ? 8 : (k >= count ? 0 : (count - k < 8 ? count - k : 8));
        inBlock[u] =
            kFull ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << lanes) - 1u);
        offset[u] = _mm512_setzero_pd();
        if (!kFull && lanes == 0) continue;
        const double first = base + static_cast<double>(k);
        const __m512d i = _mm512_add_pd(groupIndices, _mm512_set1_pd(8.0 * u));
        offset[u] = cycle.Offsets(first, i, inBlock[u], lanes);
    }
}

// Runs body(group, std::bool_constant<full>) over the groups of kGroup vectors of a block
// of `count` samples, the whole groups first.
template <int kGroup, typename Body>
[[gnu::always_inline]] inline void ForEachGroup(std::size_t count, Body&& body) {
    std::size_t group = 0;
    for (; group + 8 * kGroup <= count; group += 8 * kGroup) body(group, std::true_type{});
    if (group < count) body(group, std::false_type{});
}

// Lists the lanes of vector u of a group that the kernel left to the caller, with their
// offsets.
template <int kGroup>
inline std::size_t ListRetries(std::size_t group, const __mmask8* inBlock, const __mmask8* done,
                               const __m512d* offset, double* offsets, std::uint32_t* retry,
                               std::size_t retries) {
    for (int u = 0; u < kGroup; ++u) {
        const std::size_t k = group + 8 * static_cast<std::size_t>(u);
        const auto left = static_cast<__mmask8>(inBlock[u] & static_cast<__mmask8>(~done[u]));
        if (left == 0) [[likely]]
            continue;
        _mm512_mask_storeu_pd(offsets + k, left, offset[u]);
        unsigned redo = left;
        while (redo != 0) {
            const unsigned lane = static_cast<unsigned>(__builtin_ctz(redo));
            retry[retries++] = static_cast<std::uint32_t>(k + lane);
            redo &= redo - 1;
        }
    }
    return retries;
}

// One pass per vector of 8 samples of an unmodulated sine partial; the cycle start as
// described at CycleWalk and BinadeCycle.
//
// The division x = offset / period without a divide: q0 = offset * (1 / period) and one
// correction q1 = q0 + (offset - q0 * period) / period with fused multiply-adds, then a
// proof that q1 is the rounded quotient: the remainder r = offset - q1 * period (its
// rounded value; rounding to nearest is monotonic and the bound below is a double) must
// satisfy |r| <= period * ulp(q1) / 2, with the smaller ulp below q1 when q1 is a power of
// two (the exponent is taken from q1 * (1 - 2^-53), which is below q1 only then). A
// quotient exactly halfway between two doubles does not exist, so equality cannot stand
// for a wrong q1 whose remainder is exact, and a remainder that is not exact belongs to a
// q1 more than one ulp away, whose remainder is about twice the bound. A lane that fails
// is redone by the caller with a true division.
//
// Without that proof (run.proveQuotient false: a phase of magnitude up to
// sinemix::kMaxUnprovenPhase and a period of 1 + 2^-20 samples or more), q1 is taken as it
// is. Every offset then lies in (-1, period): where the comparison fails at i, (i - c)
// itself is below the period; where the cycle start moves on at i, c + period lies within
// a rounding of i, and i - c is below 1 + 2^-21, since the index before failed its
// comparison or moved on itself (VoiceRenderer.cpp, kBinadePeriod). So both quotients lie
// in (-1, 1]. q1 is within one ulp of the reference's quotient: q0 is
// within 2^-52 of the exact quotient, relatively, and the correction, rounded twice by 2^-53
// and applied to that error, leaves at most 2^-103 of it before the last rounding, so both
// q1 and the rounded quotient lie within half an ulp and a little of the exact one. Then the
// two values of (x + x) * pi differ by at most 2 * pi * 2^-51 plus one ulp below 16
// (1.8e-15): 4.6e-15; the arguments, below 4 * pi + 16 in magnitude, by that plus one ulp
// below 32 (3.6e-15): 8.2e-15, and so do their sines. With the vector sine's and libc's own
// errors the two sines differ by less than 1.1e-14, which the margin argument of SineMix.h
// covers 80 times over.
//
// The sum: t = (m + 0.5) + (sin(arg) * a) * volumeAdjust as in SineBlockAvx512, clamped to
// [-32768.5, 32767.5] and truncated: that is the reference's clamp and truncation for every
// t. It is stored when the clamped t lies farther than `margin` from every whole number and
// the argument is at most kMaxPolyArgument, else the caller redoes it. The clamp bounds
// are halves, so a sum beyond a bound by more than the margin is stored too.
template <bool kProveQuotient, typename Cycle>
std::size_t SineRunWith(SineRun& run, Cycle& cycle) {
    double* const mix = run.mix;
    const double* const amFactors = run.amFactors;
    const __m512d shifter = _mm512_set1_pd(6755399441055744.0);  // 1.5 * 2^52
    const __m512d y = _mm512_set1_pd(run.cycle.period);
    const __m512d reciprocal = _mm512_set1_pd(run.reciprocal);
    const __m512d halfUlpScale = _mm512_set1_pd(run.halfUlpScale);
    const __m512d belowOne = _mm512_set1_pd(1.0 - 0x1p-53);
    const __m512i exponentBits = _mm512_set1_epi64(0x7FF0000000000000LL);
    const __m512d pi = _mm512_set1_pd(sinemix::kPi);
    const __m512d phase = _mm512_set1_pd(run.phase);
    const __m512d amplitude = _mm512_set1_pd(run.amplitude);
    const __m512d volume = _mm512_set1_pd(run.volumeAdjust);
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d top = _mm512_set1_pd(kFullScale + 0.5);
    const __m512d bottom = _mm512_set1_pd(sinemix::kLowest - 0.5);
    const __m512d margin = _mm512_set1_pd(run.margin);
    const __m512d maxArgument = _mm512_set1_pd(sinemix::kMaxPolyArgument);

    // kGroup vectors at a time, each step applied to all of them before the next, so that
    // the long chain of one vector's operations overlaps the others'.
    constexpr int kGroup = 8;
    std::size_t retries = 0;
    ForEachGroup<kGroup>(run.count, [&](std::size_t group, auto full) {
        __mmask8 inBlock[kGroup];
        __m512d offset[kGroup];
        WalkGroupOffsets<kGroup, decltype(full)::value>(cycle, run.base, group, run.count, inBlock,
                                                        offset);

        // x = offset / period, proven lane by lane.
        __m512d x[kGroup];
        __mmask8 safe[kGroup];
#pragma GCC unroll 8
        for (int u = 0; u < kGroup; ++u) {
            const __m512d q0 = _mm512_mul_pd(offset[u], reciprocal);
            x[u] = _mm512_fmadd_pd(_mm512_fnmadd_pd(q0, y, offset[u]), reciprocal, q0);
        }
#pragma GCC unroll 8
        for (int u = 0; u < kGroup; ++u) {
            if constexpr (kProveQuotient) {
                const __m512d remainder = _mm512_fnmadd_pd(x[u], y, offset[u]);
                const __m512d ulpBase = _mm512_castsi512_pd(_mm512_and_si512(
                    _mm512_castpd_si512(_mm512_mul_pd(x[u], belowOne)), exponentBits));
                safe[u] = _mm512_mask_cmp_pd_mask(inBlock[u], _mm512_abs_pd(remainder),
                                                  _mm512_mul_pd(ulpBase, halfUlpScale), _CMP_LE_OQ);
            } else {
                safe[u] = inBlock[u];
            }
        }
        __m512d arg[kGroup];
#pragma GCC unroll 8
        for (int u = 0; u < kGroup; ++u)
            arg[u] = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(x[u], x[u]), pi), phase);
        __m512d sine[kGroup];
        PolySines<kGroup>(arg, sine);
#pragma GCC unroll 8
        for (int u = 0; u < kGroup; ++u) {
            const std::size_t k = group + 8 * static_cast<std::size_t>(u);
            // The reference's amplitude after AM, a + (s / 32767) * a.
            const __m512d a =
                amFactors != nullptr
                    ? _mm512_add_pd(amplitude,
                                    _mm512_mul_pd(_mm512_maskz_loadu_pd(inBlock[u], amFactors + k),
                                                  amplitude))
                    : amplitude;
            const __m512d m = _mm512_maskz_loadu_pd(inBlock[u], mix + k);
            const __m512d t = _mm512_add_pd(_mm512_add_pd(m, half),
                                            _mm512_mul_pd(_mm512_mul_pd(sine[u], a), volume));
            const __m512d rounded =
                _mm512_roundscale_pd(_mm512_min_pd(_mm512_max_pd(t, bottom), top), kTrunc);
            // The whole number nearest to t, as (t + 1.5 * 2^52) - 1.5 * 2^52: exact for |t|
            // below 2^51, which every t of a partial with a margin below 0.25 is (its
            // |a * volumeAdjust| is below 2^37); an infinite t gives NaN here and is redone.
            const __m512d nearest = _mm512_sub_pd(_mm512_add_pd(t, shifter), shifter);
            const __m512d away = _mm512_abs_pd(_mm512_sub_pd(t, nearest));
            safe[u] &= _mm512_cmp_pd_mask(away, margin, _CMP_GT_OQ);
            if (run.checkArgument)
                safe[u] &= _mm512_cmp_pd_mask(_mm512_abs_pd(arg[u]), maxArgument, _CMP_LE_OQ);
            _mm512_mask_storeu_pd(mix + k, safe[u], rounded);
        }
        retries =
            ListRetries<kGroup>(group, inBlock, safe, offset, run.offsets, run.retry, retries);
    });
    run.cycle.start = cycle.CycleStart(run.base + static_cast<double>(run.count - 1));
    return retries;
}

// One pass per vector of 8 samples of an unmodulated shaped partial without AM, from the
// partial's table of contributions times volumeAdjust (ShapeRun). The cycle start as in
// SineRunWith. The shape index j = trunc((offset / period) * n) of the reference, capped
// at n - 1, is taken from p = (offset * (1 / period)) * n, which lies within run.slack of
// the reference's position (both quotients are within 1.5 ulp of the exact one, each
// product rounds by half an ulp): where p is farther than that from every whole number,
// the reference's position has the same whole part and lies on the same side of n. Other
// samples are left to the caller. The sum t = (m + 0.5) + contribution is the reference's
// own; a t that is not a number leaves the sample as it is.
template <bool kTableHasNaN, typename Cycle>
std::size_t ShapeRunWith(ShapeRun& run, Cycle& cycle) {
    const double* const table = run.table;
    double* const mix = run.mix;
    const __m512d shifter = _mm512_set1_pd(6755399441055744.0);  // 1.5 * 2^52
    const __m512d reciprocal = _mm512_set1_pd(run.reciprocal);
    const __m512d n = _mm512_set1_pd(static_cast<double>(run.shapeCount));
    const __m512d slack = _mm512_set1_pd(run.slack);
    const __m512d farPastEnd = _mm512_set1_pd(static_cast<double>(run.shapeCount) + run.slack);
    const __m512d nearEnd = _mm512_set1_pd(static_cast<double>(run.shapeCount) - 0.5);
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d top = _mm512_set1_pd(kFullScale);
    const __m512d bottom = _mm512_set1_pd(sinemix::kLowest);

    constexpr int kGroup = 8;  // vectors at a time, as in SineRunWith
    std::size_t retries = 0;
    ForEachGroup<kGroup>(run.count, [&](std::size_t group, auto full) {
        __mmask8 inBlock[kGroup];
        __m512d offset[kGroup];
        WalkGroupOffsets<kGroup, decltype(full)::value>(cycle, run.base, group, run.count, inBlock,
                                                        offset);
        __mmask8 known[kGroup];
        alignas(32) std::int32_t index[kGroup][8];
#pragma GCC unroll 8
        for (int u = 0; u < kGroup; ++u) {
            const __m512d position = _mm512_mul_pd(_mm512_mul_pd(offset[u], reciprocal), n);
            // The nearest whole number as in SineRunWith; a position of 2^51 or more is past
            // the end, where `away` does not count.
            const __m512d away = _mm512_abs_pd(
                _mm512_sub_pd(position, _mm512_sub_pd(_mm512_add_pd(position, shifter), shifter)));
            const __mmask8 pastEnd = _mm512_cmp_pd_mask(position, farPastEnd, _CMP_GT_OQ);
            known[u] = (pastEnd | _mm512_cmp_pd_mask(away, slack, _CMP_GT_OQ)) & inBlock[u];
            // trunc(min(p, n - 0.5)) is the reference's index capped at n - 1 (every p in
            // [n - 1, n) truncates to n - 1 too); a NaN p takes n - 0.5, and the lower bound
            // keeps any other index inside the table.
            const __m256i j = _mm256_max_epi32(
                _mm512_cvttpd_epi32(_mm512_min_pd(position, nearEnd)), _mm256_setzero_si256());
            _mm256_store_si256(reinterpret_cast<__m256i*>(index[u]), j);
        }
        // Eight loads rather than a gather, which is slow on processors that mitigate GDS; the
        // indices are read back from memory rather than taken out of the vector lane by lane.
        __asm__("" : "+m"(index));
#pragma GCC unroll 8
        for (int u = 0; u < kGroup; ++u) {
            const std::size_t k = group + 8 * static_cast<std::size_t>(u);
            const std::int32_t* at = index[u];
            const __m512d w = _mm512_set_pd(table[at[7]], table[at[6]], table[at[5]], table[at[4]],
                                            table[at[3]], table[at[2]], table[at[1]], table[at[0]]);
            const __m512d t =
                _mm512_add_pd(_mm512_add_pd(_mm512_maskz_loadu_pd(inBlock[u], mix + k), half), w);
            // A table without NaN gives no sum that is not a number (m is a whole number).
            const __mmask8 store =
                kTableHasNaN ? known[u] & _mm512_cmp_pd_mask(t, t, _CMP_ORD_Q) : known[u];
            const __m512d rounded =
                _mm512_roundscale_pd(_mm512_max_pd(_mm512_min_pd(t, top), bottom), kTrunc);
            _mm512_mask_storeu_pd(mix + k, store, rounded);
        }
        retries =
            ListRetries<kGroup>(group, inBlock, known, offset, run.offsets, run.retry, retries);
    });
    run.cycle.start = cycle.CycleStart(run.base + static_cast<double>(run.count - 1));
    return retries;
}

}  // namespace

std::size_t SineRunAvx512(SineRun& run) {
    if (run.step > 0.0) {
        BinadeCycle cycle(run.cycle, run.step);
        return run.proveQuotient ? SineRunWith<true>(run, cycle) : SineRunWith<false>(run, cycle);
    }
    CycleWalk walk(run.cycle, run.everySample);
    return run.proveQuotient ? SineRunWith<true>(run, walk) : SineRunWith<false>(run, walk);
}

std::size_t ShapeRunAvx512(ShapeRun& run) {
    if (run.step > 0.0) {
        BinadeCycle cycle(run.cycle, run.step);
        return run.tableHasNaN ? ShapeRunWith<true>(run, cycle) : ShapeRunWith<false>(run, cycle);
    }
    CycleWalk walk(run.cycle, run.everySample);
    return run.tableHasNaN ? ShapeRunWith<true>(run, walk) : ShapeRunWith<false>(run, walk);
}

}  // namespace brimsol

// The sine kernel for AVX2 processors: arguments, the inline polynomial sine and the sums in
// vectors of 4 doubles, with the same margin test as the AVX-512 kernel. Built with -mavx2
// -mfma; called only when the processor has both.
#include "CycleStart.h"
#include "PolySineAvx2.h"
#include "SineMix.h"  // constants only: its functions are for plain builds
#include "render/SineKernels.h"

namespace brimsol {

// Applies the vector sine four values at a time, then runs any 1 to 3 leftover values through a
// zero-padded local buffer. For count 6, lanes 0–3 go directly, then in[4] and in[5] fill
// tail[0..1], and only those two results are copied back.
void PolySineAvx2(const double* in, double* out, std::size_t count) {
    double tail[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) _mm256_storeu_pd(out + k, PolySine(_mm256_loadu_pd(in + k)));
    // An exact multiple of four, including zero, skips the padded call.
    if (k == count) return;
    for (std::size_t j = k; j < count; ++j) tail[j - k] = in[j];
    _mm256_storeu_pd(tail, PolySine(_mm256_loadu_pd(tail)));
    for (std::size_t j = k; j < count; ++j) out[j] = tail[j - k];
}

// CycleStartInBinade lane by lane, as in the AVX-512 kernel.
void CycleBlockAvx2(double* offsets, std::uint32_t count, double base, double c0, double step,
                    double period) {
    const __m256d lanes = _mm256_set_pd(3, 2, 1, 0);
    const __m256d start = _mm256_set1_pd(c0);
    const __m256d d = _mm256_set1_pd(step);
    const __m256d inverse = _mm256_set1_pd(1.0 / step);
    const __m256d y = _mm256_set1_pd(period);
    const __m256d zero = _mm256_setzero_pd();
    std::uint32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d i = _mm256_add_pd(_mm256_set1_pd(base + static_cast<double>(k)), lanes);
        // m estimates the number of steps after c0 by truncating (i - c0) * (1 / step). It can be
        // one off either way, and the checks below correct it.
        __m256d m = _mm256_round_pd(_mm256_mul_pd(_mm256_sub_pd(i, start), inverse),
                                    _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        // Indices before c0 give a negative quotient, and clamping to zero keeps the start at c0
        // or later.
        m = _mm256_max_pd(m, zero);
        const __m256d c = _mm256_add_pd(start, _mm256_mul_pd(m, d));
        // The period has already run out from c, so the start is one step further, at c + d.
        const __m256d later = _mm256_cmp_pd(_mm256_sub_pd(i, c), y, _CMP_GE_OQ);
        // m overshot when the recurrence's comparison fails against c - d. The m > 0 test keeps
        // the start at c0 or later, and masking with later stops a lane from taking both moves.
        const __m256d earlier = _mm256_andnot_pd(
            later,
            _mm256_and_pd(_mm256_cmp_pd(m, zero, _CMP_GT_OQ),
                          _mm256_cmp_pd(_mm256_sub_pd(i, _mm256_sub_pd(c, d)), y, _CMP_NGE_UQ)));
        const __m256d moved = _mm256_blendv_pd(_mm256_blendv_pd(c, _mm256_add_pd(c, d), later),
                                               _mm256_sub_pd(c, d), earlier);
        _mm256_storeu_pd(offsets + k, _mm256_sub_pd(i, moved));
    }
    // The 0 to 3 leftover indices use the scalar rule that the vector lanes reproduce.
    for (; k < count; ++k) {
        const double i = base + static_cast<double>(k);
        offsets[k] = i - cyclestart::CycleStartInBinade(i, c0, step, period);
    }
}

std::size_t SineBlockAvx2(const SineBlock& b) {
    const __m256d pi = _mm256_set1_pd(sinemix::kPi);
    const __m256d phase = _mm256_set1_pd(b.phase);
    const __m256d period = _mm256_set1_pd(b.period);
    // This first pass keeps each lane's argument 2 * pi * (offset / period) + phase in
    // b.arguments, which the second pass reads back, and its sine in b.sines.
    for (std::size_t k = 0; k < b.count; k += 4) {
        const __m256d y = b.periods != nullptr ? _mm256_loadu_pd(b.periods + k) : period;
        const __m256d x = _mm256_div_pd(_mm256_loadu_pd(b.offsets + k), y);
        const __m256d arg = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(x, x), pi), phase);
        _mm256_storeu_pd(b.arguments + k, arg);
        _mm256_storeu_pd(b.sines + k, PolySine(arg));
    }

    const __m256d amplitude = _mm256_set1_pd(b.amplitude);
    const __m256d volume = _mm256_set1_pd(b.volumeAdjust);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(kFullScale);
    const __m256d bottom = _mm256_set1_pd(sinemix::kLowest);
    const __m256d absoluteMargin = _mm256_set1_pd(sinemix::kAbsoluteMargin);
    const __m256d relativeMargin = _mm256_set1_pd(sinemix::kRelativeMargin);
    const __m256d infinity = _mm256_set1_pd(HUGE_VAL);
    const __m256d maxArgument = _mm256_set1_pd(sinemix::kMaxVectorArgument);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256i laneIndex = _mm256_set_epi64x(3, 2, 1, 0);

    std::size_t retries = 0;
    for (std::size_t k = 0; k < b.count; k += 4) {
        const auto lanes = static_cast<long long>(b.count - k < 4 ? b.count - k : 4);
        // Lane j is all ones exactly when j < lanes; for example, lanes 2 selects lanes 0 and 1.
        const __m256i inBlock = _mm256_cmpgt_epi64(_mm256_set1_epi64x(lanes), laneIndex);

        const __m256d s = _mm256_loadu_pd(b.sines + k);
        const __m256d a = b.amplitudes != nullptr ? _mm256_loadu_pd(b.amplitudes + k) : amplitude;
        const __m256d m = _mm256_loadu_pd(b.mix + k);
        const __m256d t =
            _mm256_add_pd(_mm256_add_pd(m, half), _mm256_mul_pd(_mm256_mul_pd(s, a), volume));

        const __m256d scale = _mm256_add_pd(_mm256_andnot_pd(signBit, _mm256_mul_pd(a, volume)),
                                            _mm256_andnot_pd(signBit, t));
        // The margin grows with the size of the contribution and of t, on top of kAbsoluteMargin.
        const __m256d margin = _mm256_add_pd(absoluteMargin, _mm256_mul_pd(relativeMargin, scale));
        const __m256d fraction =
            _mm256_sub_pd(t, _mm256_round_pd(t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        const __m256d finite = _mm256_cmp_pd(_mm256_andnot_pd(signBit, t), infinity, _CMP_LT_OQ);
        // A sum past top or bottom by more than the margin clamps to the same value whatever its
        // rounding error.
        const __m256d beyond =
            _mm256_or_pd(_mm256_cmp_pd(t, _mm256_add_pd(top, margin), _CMP_GT_OQ),
                         _mm256_cmp_pd(t, _mm256_sub_pd(bottom, margin), _CMP_LT_OQ));
        // Otherwise t must lie more than the margin from both floor(t) and floor(t) + 1; for
        // example, a fraction of 0.3 passes any margin below 0.3.
        const __m256d awayFromWhole =
            _mm256_and_pd(_mm256_cmp_pd(fraction, margin, _CMP_GT_OQ),
                          _mm256_cmp_pd(fraction, _mm256_sub_pd(one, margin), _CMP_LT_OQ));
        const __m256d moderate = _mm256_cmp_pd(
            _mm256_andnot_pd(signBit, _mm256_loadu_pd(b.arguments + k)), maxArgument, _CMP_LE_OQ);
        // NaN or infinite sums, and arguments beyond kMaxVectorArgument, are never stored from
        // this pass.
        const __m256d safe =
            _mm256_and_pd(_mm256_and_pd(finite, moderate), _mm256_or_pd(beyond, awayFromWhole));

        __m256d contributes = _mm256_castsi256_pd(inBlock);
        // A lane whose own period is not positive, NaN included, is neither stored nor retried.
        if (b.periods != nullptr) {
            contributes = _mm256_and_pd(
                contributes, _mm256_cmp_pd(_mm256_loadu_pd(b.periods + k), zero, _CMP_GT_OQ));
        }
        const __m256d rounded = _mm256_round_pd(_mm256_max_pd(_mm256_min_pd(t, top), bottom),
                                                _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        // maskstore writes only lanes whose top bit is set, so retried lanes and lanes past count
        // keep their mix values.
        _mm256_maskstore_pd(b.mix + k, _mm256_castpd_si256(_mm256_and_pd(contributes, safe)),
                            rounded);

        // movemask gives one bit per lane. The loop takes the lowest set bit and clears it, so
        // retry indices are appended in ascending order.
        unsigned redo =
            static_cast<unsigned>(_mm256_movemask_pd(_mm256_andnot_pd(safe, contributes)));
        while (redo != 0) {
            const unsigned lane = static_cast<unsigned>(__builtin_ctz(redo));
            b.retry[retries++] = static_cast<std::uint32_t>(k + lane);
            redo &= redo - 1;
        }
    }
    // The number of indices written to b.retry.
    return retries;
}

}  // namespace brimsol

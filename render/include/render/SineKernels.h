// The inner loops of VoiceRenderer's sine partials, one set per instruction set, chosen at
// run time. Arrays hold one block of samples; positions are in samples at 96 kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/CycleState.h"

namespace brimsol {

/// What the kernels need to add one sine partial into a block of staged samples.
struct SineBlock {
    const double* offsets = nullptr;  // i - cycleStart for each sample
    const double* periods = nullptr;  // current period per sample (NaN: contributes nothing),
                                      // or null when `period` holds for the whole block
    double period = 0.0;
    const double* amplitudes = nullptr;  // amplitude per sample after AM, or null: `amplitude`
    double amplitude = 0.0;
    double phase = 0.0;
    double volumeAdjust = 1.0;
    double* arguments = nullptr;     // out: the sine argument of each sample
    double* sines = nullptr;         // scratch: the sine of each argument
    double* mix = nullptr;           // in/out: the block's samples as doubles (whole numbers)
    std::uint32_t* retry = nullptr;  // out: indices whose sum the caller must redo with libc sin
    std::size_t count = 0;           // samples in the block; the arrays above hold count rounded
                                     // up to kSineLanes
};

/// The widest vector any kernel uses; block arrays are padded to a multiple of it.
inline constexpr std::size_t kSineLanes = 8;

/// Computes the arguments, adds every sample whose sum lies safely away from a whole number,
/// and lists the rest in `retry`. Returns how many it listed.
using SineBlockKernel = std::size_t (*)(const SineBlock& block);

/// Fills offsets[k] = (base + k) - cycleStart for k in [from, to): the position within the
/// cycle of sample begin + k while the cycle start stays put. `base` is the block's first
/// index; every sum is a whole number below 2^53, so it equals the index as a double.
using OffsetRunFill = void (*)(double* offsets, std::uint32_t from, std::uint32_t to, double base,
                               double cycleStart);

/// Fills offsets[k] = (base + k) - c(k) for k in [0, count): c(k) is the cycle start at index
/// base + k of an unmodulated partial of `period` >= 2 whose cycle start at the block's start
/// is c0, when every cycle start up to the block's end lies in the binade of c0, where each
/// addition adds `step`. Each lane finds its own cycle start (CycleStartInBinade), so the cost
/// does not depend on the pitch.
using CycleBlockFill = void (*)(double* offsets, std::uint32_t count, double base, double c0,
                                double step, double period);

/// What the kernels need to add one shaped partial into a block of staged samples.
struct ShapeBlock {
    const double* offsets = nullptr;  // as in SineBlock
    // FM sample / 32767 per sample, or null: the period is `period` throughout. With FM the
    // period at a sample is factor * period + period, and contributes nothing where it is
    // not positive.
    const double* fmFactors = nullptr;
    double period = 0.0;
    // AM sample / 32767 per sample, or null: the amplitude at a sample is
    // amFactor * amplitude + amplitude, or `amplitude` throughout.
    const double* amFactors = nullptr;
    double amplitude = 0.0;
    const double* shape = nullptr;  // the shape's samples as doubles
    std::int32_t shapeCount = 0;    // 0: every contribution is 0 (so is a peak of 0)
    double shapePeak = 0.0;
    double volumeAdjust = 1.0;
    // Without AM, or null: the contribution of each shape sample times volumeAdjust
    // (ShapeRun's table), looked up instead of computed; shapeCount values.
    const double* table = nullptr;
    double* mix = nullptr;
    std::size_t count = 0;
};

/// Adds a shaped partial with the reference arithmetic throughout; exact in every kernel.
using ShapeBlockKernel = void (*)(const ShapeBlock& block);

/// One block of an unmodulated sine partial (no FM) rendered in a single pass: the cycle
/// recurrence, the division, the sine, the sum and its rounding, all in registers.
struct SineRun {
    double base = 0.0;        // index of the block's first sample
    std::uint32_t count = 0;  // samples in the block
    // in: as the sample before `base` left it; out: the cycle start after the block. The
    // period is positive, finite, from 2^-30 to 2^60, and stays put.
    CycleState cycle;
    double reciprocal = 0.0;    // 1.0 / period
    double halfUlpScale = 0.0;  // period * 2^-53
    bool everySample = false;   // true: period below 1, the cycle starts anew at each sample
    // AM sample / 32767 per sample, or null: the amplitude at a sample is
    // amFactor * amplitude + amplitude, or `amplitude` throughout.
    const double* amFactors = nullptr;
    double amplitude = 0.0;
    double phase = 0.0;
    double volumeAdjust = 1.0;
    double margin = 0.0;             // below 0.25: the distance from a whole number that is safe
    bool checkArgument = true;       // false: no argument of the block exceeds kMaxPolyArgument
    double* mix = nullptr;           // in/out: the block's samples as doubles
    double* offsets = nullptr;       // out: i - cycleStart, for the samples listed in `retry`
    std::uint32_t* retry = nullptr;  // out: samples the caller redoes with libc sin
    // Not 0: every cycle start the block reaches lies in the binade of `cycle.start`, where
    // each advance adds `step` (VoiceRenderer::BinadeStep), and each vector finds its own
    // cycle start (CycleStartInBinade).
    double step = 0.0;
    // False: the quotient offset / period may be one ulp off the rounded one (a period of
    // 1 + 2^-20 samples or more and a phase of magnitude up to sinemix::kMaxUnprovenPhase).
    bool proveQuotient = true;
};

/// Renders `run`, lists in `retry` the samples whose sums it could not prove, and returns
/// how many. Arrays hold `count` rounded up to kSineLanes.
using SineRunKernel = std::size_t (*)(SineRun& run);

/// One block of an unmodulated shaped partial without AM rendered in a single pass, with
/// the partial's contributions (times volumeAdjust) looked up in a table.
struct ShapeRun {
    double base = 0.0;
    std::uint32_t count = 0;
    CycleState cycle;  // as in SineRun
    double reciprocal = 0.0;
    bool everySample = false;
    const double* table = nullptr;  // shapeCount values: contribution of shape sample j
                                    // times volumeAdjust
    std::int32_t shapeCount = 0;    // 1 or more
    double slack = 0.0;  // how far the kernel's shape position may lie from the reference's
    double* mix = nullptr;
    double* offsets = nullptr;       // out: i - cycleStart, for the samples listed in `retry`
    std::uint32_t* retry = nullptr;  // out: samples whose shape index the caller finds
    double step = 0.0;               // as in SineRun
    bool tableHasNaN = true;         // false: no value of `table` is not a number
};

/// Renders `run`, lists the samples it could not place in the shape, and returns how many.
using ShapeRunKernel = std::size_t (*)(ShapeRun& run);

/// The cycle recurrence of FM partials, one lane per partial: every partial of a voice sees
/// the same FM factor at a sample, so up to kFmStepLanes of them step together.
struct FmSteps {
    std::uint32_t partials = 0;           // 1 to kFmStepLanes
    double* cycleStarts = nullptr;        // in/out, one per partial: left by the sample before
    double* periods = nullptr;            // in/out: the current period left by that sample
    const double* basePeriods = nullptr;  // positive and finite
    double base = 0.0;                    // index of the first sample stepped
    std::uint32_t count = 0;              // samples stepped
    const double* factors = nullptr;      // FM sample / 32767 per sample
    double* offsets = nullptr;  // out, or null: offsets[p * stride + k] = (base + k) - c, the
                                // position within the cycle of partial p at sample base + k;
                                // rows for `partials` rounded up to a multiple of 8
    std::size_t stride = 0;     // a multiple of kSineLanes; rows hold count rounded up to it
};

/// The most partials one FmSteps call takes: arrays of FmSteps hold this many.
inline constexpr std::uint32_t kFmStepLanes = 32;

/// Steps `steps` exactly as RenderVoice steps each partial: at each index the cycle start
/// moves on by the period left by the index before, then the period follows the FM factor.
/// The fmRun form takes one factor for all `count` samples (factors[0]: one run of the FM
/// source) and fills no offsets; its cost does not grow with the run's length.
using FmStepKernel = void (*)(FmSteps& steps);

/// One block of an FM sine partial rendered in a single pass from its offsets: the period,
/// the division, the sine, AM, the sum and its rounding, all in registers.
struct FmSineRun {
    std::uint32_t count = 0;
    const double* offsets = nullptr;         // i - cycleStart per sample (FmSteps' row)
    const double* factors = nullptr;         // FM factor per sample
    const double* inverseFactors = nullptr;  // 1 / (1 + factor) per sample, any value at all
                                             // where that is not finite
    double basePeriod = 0.0;                 // from 2^-30 to 2^60
    double reciprocal = 0.0;                 // 1.0 / basePeriod
    const double* amFactors = nullptr;       // AM sample / 32767 per sample, or null: no AM
    double amplitude = 0.0;
    double phase = 0.0;
    double volumeAdjust = 1.0;
    double margin = 0.0;             // as in SineRun
    double* mix = nullptr;           // in/out: the block's samples as doubles
    std::uint32_t* retry = nullptr;  // out: samples the caller redoes with libc sin
    bool unprovenBelowTwo = false;   // quotients below 2 need no proof: |phase| is at most
                                     // kMaxUnprovenPhase (SineMix.h)
};

/// Renders `run`, lists the samples with a positive period whose sums it could not prove,
/// and returns how many. Samples whose period is not positive contribute nothing.
using FmSineRunKernel = std::size_t (*)(const FmSineRun& run);

/// staged[k] = samples[k] as a double, for k in [0, count).
using StageKernel = void (*)(const std::int16_t* samples, double* staged, std::uint32_t count);
/// samples[k] = staged[k], for k in [0, count), each a whole number in the int16 range.
using StoreKernel = void (*)(const double* staged, std::int16_t* samples, std::uint32_t count);

/// out[k] = the kernel's sine of in[k] for k in [0, count): for measuring the sine alone
/// and for testing its error bound. Not exact: only SineBlockKernel's sums are.
using SineArray = void (*)(const double* in, double* out, std::size_t count);

struct SineKernel {
    const char* name;
    SineBlockKernel run;
    OffsetRunFill fillOffsets;
    ShapeBlockKernel shaped;
    SineArray sine;
    CycleBlockFill cycleBlock;
    SineRunKernel runUnmodulated;         // null: this kernel has no single-pass form
    ShapeRunKernel shapedUnmodulated;     // null: this kernel has no single-pass form
    FmStepKernel fmSteps = nullptr;       // null: FM partials step one at a time
    FmSineRunKernel fmSineRun = nullptr;  // null: FM sine partials take the block kernel
    FmStepKernel fmRun = nullptr;         // null: FM partials step one at a time
    StageKernel stage = nullptr;          // null: the renderer's own SSE2 loop
    StoreKernel store = nullptr;          // null: the renderer's own SSE2 loop
};

/// The kernels this build and this processor can run, fastest first; the last one is the
/// plain C++ kernel with the C library's sin, which is always there.
std::vector<SineKernel> AvailableSineKernels();

/// The fastest available kernel.
const SineKernel& FastestSineKernel();

}  // namespace brimsol

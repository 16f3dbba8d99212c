// The fast renderer: the same samples as RenderVoice, rendered in blocks so that a caller can
// report progress and stop between blocks, and split across threads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/CycleState.h"
#include "render/MixBuffer.h"
#include "render/SineKernels.h"
#include "render/VoiceParams.h"

namespace brimsol {

/// Renders one voice over a range of the MixBuffer, block after block. The result of
/// rendering [0, sampleCount) in any split into consecutive ranges, on any number of
/// VoiceRenderer objects positioned with Seek, equals RenderVoice's bit for bit.
/// `voice` and the sources it names must outlive the object.
class VoiceRenderer {
public:
    VoiceRenderer(MixBuffer& mix, const VoiceParams& voice);
    /// As above, with a chosen sine kernel (one of AvailableSineKernels()); every kernel
    /// gives the same samples, only the speed differs.
    VoiceRenderer(MixBuffer& mix, const VoiceParams& voice, const SineKernel& kernel);
    /// Tag of the constructor below.
    struct ShareTables {};
    /// A renderer of the voice that `sharing` renders, on the same buffer and kernel, at
    /// sample 0 whatever the position of `sharing`, that shares `sharing`'s read-only tables
    /// (the shape as doubles and each shaped partial's scaled samples) rather than making
    /// them again: one renderer per thread for the cost of one set of tables. `sharing` may
    /// be dropped before it.
    VoiceRenderer(const VoiceRenderer& sharing, ShareTables);
    /// As above, also working in the arrays of `scratchFrom` while it renders a block (a
    /// renderer keeps nothing in them from one block to the next): the renderers that one
    /// thread runs one after another need only one set. Only one of them may render at a time.
    VoiceRenderer(const VoiceRenderer& sharing, ShareTables, const VoiceRenderer& scratchFrom);
    // Its block arrays are another's by reference; nothing needs a copy.
    VoiceRenderer(const VoiceRenderer&) = delete;
    VoiceRenderer& operator=(const VoiceRenderer&) = delete;

    /// Moves every partial's cycle state to sample `index` without touching the buffer, so
    /// that rendering can start there. `index` must not be before the current position.
    void Seek(std::uint32_t index);
    /// Renders samples [Position(), end) for every partial, partial order kept per sample.
    void RenderTo(std::uint32_t end);
    std::uint32_t Position() const { return m_position; }

private:
    /// The arrays a renderer works in while it renders one block.
    struct Scratch {
        std::vector<double> staged, amFactors, fmFactors, offsets, periods, amplitudes, arguments,
            sines, fmOffsets, fmInverseFactors;
        std::vector<std::uint32_t> retry;
    };

    /// Builds the renderer; takes the tables of `sharing` (rendering the same voice) when
    /// it is given, and works in `scratch` when it is given.
    VoiceRenderer(MixBuffer& mix, const VoiceParams& voice, const SineKernel& kernel,
                  const VoiceRenderer* sharing, std::shared_ptr<Scratch> scratch);
    /// Where the FM partials' rows begin in m_fmOffsets: on a 64-byte boundary.
    double* FmRows() const;
    /// Makes the block arrays as long as this renderer needs, at its first Seek or RenderTo:
    /// a renderer that only lends its tables to others never needs them.
    void MakeBlockArrays();

    /// How a partial is rendered in each block, chosen once (ChoosePath).
    enum class PartialPath {
        SineRun,    // an unmodulated sine partial in the kernel's single pass (runUnmodulated)
        ShapeRun,   // an unmodulated shaped partial from its table (shapedUnmodulated)
        FmSineRun,  // an FM sine partial stepped by the kernel, in its FM single pass
        // The block kernels, from offsets the renderer fills (FillOffsets): every other
        // unmodulated partial, and the FM partials that the kernel does not step.
        SineBlock,
        ShapeBlock,
        // The block kernels, from the row of offsets the kernel's FM steps fill.
        SineBlockFromFmRow,
        ShapeBlockFromFmRow,
    };

    struct PartialState {
        double basePeriod;
        CycleState cycle;  // as the last sample stepped left it
        double amplitude;  // before AM
        double phase;
        bool modulated;  // the period follows the FM source
        // The rounded period each advance adds while the cycle start stays in its binade,
        // for the block fill of unmodulated partials; recomputed when it leaves the binade.
        double stepBottom = 0.0;
        double stepTop = 0.0;
        double step = 0.0;
        PartialPath path = PartialPath::SineBlock;
        // For the single passes: 1 / basePeriod, basePeriod * 2^-53, and the margin of a sine
        // partial's sums (sinemix::PartialMargin).
        double reciprocal = 0.0;
        double halfUlpScale = 0.0;
        double margin = 0.0;
        // Each shape sample's contribution times volumeAdjust, for a shaped partial without
        // AM whose shape fits a table (ShapeRun, and the block kernel); empty otherwise.
        std::shared_ptr<const std::vector<double>> shapeTable;
        bool shapeTableHasNaN = false;
        // An FM partial stepped by the kernel (fmSteps, fmRun; SteppedByFmKernel): its cycle
        // start and period live in m_fmCycleStarts and m_fmPeriods, its offsets in row
        // `fmRow` of m_fmOffsets.
        std::uint32_t fmRow = 0;
    };

    /// The steps of the constructor: the sources that act on the voice; each partial's
    /// state and path; the length of the blocks; the FM partials' lanes; the shape as
    /// doubles (from `sharing` when it has them).
    void TakeSources();
    void AddPartial(std::int32_t k, const VoiceRenderer* sharing);
    void SizeBlocks();
    void MakeFmLanes();
    void ShareOrMakeShapeSamples(const VoiceRenderer* sharing);
    /// Whether the partial's shape contributions are looked up in a table: a shaped voice
    /// without AM whose shape contributes and fits the cache.
    bool TakesShapeTable() const;
    /// The shape table of `state`, partial `place` of m_states: that of `sharing` when it
    /// has one for the same partial, else made.
    void ShareOrMakeShapeTable(PartialState& state, std::size_t place,
                               const VoiceRenderer* sharing) const;
    /// Whether the kernel steps this FM partial's cycle start, with all the others.
    bool StepsOnFmKernel(const PartialState& state) const;
    /// The path of a partial whose state is otherwise set up.
    PartialPath ChoosePath(const PartialState& state) const;
    static bool SteppedByFmKernel(PartialPath path);
    /// Whether the buffer has samples to render into.
    bool Buffered() const { return m_mix.sampleCount > 0 && m_mix.samples != nullptr; }

    /// Steps an unmodulated partial's cycle start over [m_position, end).
    void StepTo(PartialState& state, std::uint32_t end) const;
    /// Steps every FM partial's cycle start and period over [m_position, end).
    void StepModulatedTo(std::uint32_t end);
    void PrepareBlock(std::uint32_t begin, std::uint32_t count);
    void FillOffsets(PartialState& state, std::uint32_t begin, std::uint32_t count);
    bool FillOffsetsInBinade(PartialState& state, std::uint32_t begin, std::uint32_t count);
    /// The step every advance adds over [begin, begin + count) when the block lies in the
    /// binade of the cycle start (see CycleBlockFill); 0 when not.
    double BinadeStep(PartialState& state, std::uint32_t begin, std::uint32_t count);
    /// Adds a partial from `offsets` and, for an FM partial, its periods per sample in
    /// m_periods (FillOffsets or FillFmPeriods).
    void RenderSinePartial(const PartialState& state, const double* offsets, std::uint32_t count);
    void RenderShapedPartial(const PartialState& state, const double* offsets, std::uint32_t count);
    /// m_periods[k] = the period of FM partial `state` at sample k of the block (NaN where it
    /// is not positive), from m_fmFactors.
    void FillFmPeriods(const PartialState& state, std::uint32_t count);
    void RenderSineRun(PartialState& state, std::uint32_t begin, std::uint32_t count);
    void RenderShapeRun(PartialState& state, std::uint32_t begin, std::uint32_t count);
    /// Steps the partials of m_fmStepped over [begin, begin + count) with `kernel`
    /// (fmSteps, from a factor per sample, or fmRun, from one); with `offsets`, fills their
    /// rows of m_fmOffsets.
    void StepFmPartials(std::uint32_t begin, std::uint32_t count, const double* factors,
                        bool offsets, FmStepKernel kernel);
    /// Steps the partials of m_fmStepped over the block [begin, begin + count) and fills
    /// their rows of m_fmOffsets: where the FM source's runs are long, run by run, each run
    /// after its first index like an unmodulated partial; else with the kernel's fmSteps.
    void StepFmBlock(std::uint32_t begin, std::uint32_t count);
    /// offsets[k] = (begin + k) - c for k in [0, count), for a partial whose period stays
    /// `cycle.period` over those indices (all above 0), from the cycle start c that the index
    /// before left in `cycle`, which it moves on as the recurrence does.
    void FillConstantPeriod(double* offsets, std::uint32_t begin, std::uint32_t count,
                            CycleState& cycle) const;
    /// offsets[j] for j in [k, count) as above, one NextAdvance per advance; `base` is the
    /// index of offsets[0], which is not 0.
    void FillByAdvances(double* offsets, std::uint32_t k, std::uint32_t count, double base,
                        CycleState& cycle) const;
    /// offsets[j] for j in [k, count) as above, for an unmodulated partial whose period is at
    /// most 1 - 2^-22, or 1, where every index from 1 on advances: within the cycle start's
    /// binade each index adds the same rounded period, so a stretch of them is c + n * step.
    static void FillEverySample(double* offsets, std::uint32_t k, std::uint32_t count, double base,
                                CycleState& cycle);
    void RenderFmSineRun(const PartialState& state, std::uint32_t count);
    /// The block's offsets of FM partial `state`, filled by StepFmPartials.
    const double* FmRow(const PartialState& state) const;
    /// factors[k] = the source's sample at index begin + k over 32767, for k in [0, count);
    /// with `inverses`, also inverses[k] = 1 / (1 + factors[k]), one division per run of
    /// equal factors.
    void FillFactors(const SampleSource& source, std::uint32_t begin, std::uint32_t count,
                     double* factors, double* inverses = nullptr) const;
    std::int32_t ModulationIndex(const SampleSource& source, std::uint32_t index) const;
    /// The first index after `index` that takes another sample of `source` than `j`.
    std::uint32_t RunEnd(const SampleSource& source, std::uint32_t index, std::int32_t j) const;

    MixBuffer& m_mix;
    const VoiceParams& m_voice;
    SineKernel m_kernel;
    const SampleSource* m_shape = nullptr;
    const SampleSource* m_amplitudeModulation = nullptr;
    const SampleSource* m_frequencyModulation = nullptr;
    std::vector<std::int32_t> m_partials;  // indices of the rendered partials, in order
    std::vector<PartialState> m_states;
    std::uint32_t m_position = 0;
    std::uint32_t m_blockLength = 0;    // samples per block of RenderTo
    std::size_t m_paddedBlock = 0;      // length of each block array
    std::size_t m_fmOffsetsLength = 0;  // of m_fmOffsets, for the FM partials' rows
    bool m_blockArraysMade = false;

    // One block of work, reused from block to block, in arrays that may be shared with the
    // other renderers of this thread: each is made at least as long as this renderer needs.
    std::shared_ptr<Scratch> m_scratch;
    std::vector<double>& m_staged = m_scratch->staged;        // the block's samples as doubles
    std::vector<double>& m_amFactors = m_scratch->amFactors;  // AM sample / 32767 per sample
    std::vector<double>& m_fmFactors = m_scratch->fmFactors;  // FM sample / 32767 per sample
    std::vector<double>& m_offsets = m_scratch->offsets;      // i - cycleStart per sample
    // current period per sample, NaN where not positive
    std::vector<double>& m_periods = m_scratch->periods;
    std::vector<double>& m_amplitudes = m_scratch->amplitudes;  // amplitude after AM per sample
    std::vector<double>& m_arguments = m_scratch->arguments;
    std::vector<double>& m_sines = m_scratch->sines;
    std::vector<std::uint32_t>& m_retry = m_scratch->retry;
    // The shape as doubles, for the shape kernels; none when the shape contributes nothing.
    std::shared_ptr<const std::vector<double>> m_shapeSamples;
    // The FM partials stepped by the kernel (indices into m_states); their cycle starts and
    // periods, which live here rather than in their PartialState, and base periods, for
    // whole calls of kFmStepLanes; their offsets (one row each); and 1 / (1 + FM factor)
    // per sample, for the FM single pass.
    std::vector<std::size_t> m_fmStepped;
    bool m_fmSinglePasses = false;  // some partial takes the FM single pass
    std::vector<double> m_fmCycleStarts;
    std::vector<double> m_fmPeriods;
    std::vector<double> m_fmBasePeriods;
    std::vector<double>& m_fmOffsets = m_scratch->fmOffsets;
    std::vector<double>& m_fmInverseFactors = m_scratch->fmInverseFactors;
    // The arguments of the FM kernels, set afresh at every call.
    FmSteps m_fmSteps;
    FmSineRun m_fmSineRun;
};

}  // namespace brimsol

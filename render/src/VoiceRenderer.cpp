// The block renderer. Within a block every partial is added over the whole block before the
// next one: each sample still sees the partials in order, because no partial's addition at
// one sample depends on another sample. Positions are sample indices at the voice's rate; staged
// samples are doubles holding whole numbers from -32768 to 32767.
#include "render/VoiceRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CycleStart.h"
#include "SineMix.h"

namespace brimsol {
namespace {

constexpr std::uint32_t kBlock = 256;  // samples per block: the scratch arrays stay in L1
constexpr std::size_t kPaddedBlock = kBlock + kSineLanes;
// Samples per block of a voice without FM on a kernel with single passes, which touch only
// the staged samples (and the amplitudes under AM) of the whole block: longer blocks spread
// each partial's set-up over more samples.
constexpr std::uint32_t kLongBlock = 1024;
constexpr std::size_t kPaddedLongBlock = kLongBlock + kSineLanes;
// Samples per block of a voice with FM single-pass partials: the offsets of all of them,
// one row of kFmBlock each (25 KB for 25 partials), stay close to L1 with the block's
// other arrays, while each partial's set-up is spread over enough samples.
constexpr std::uint32_t kFmBlock = 128;
// A voice of at most kFewFmPartials FM partials whose FM source's runs average at least
// kLongFmRun samples is stepped run by run in StepFmBlock; other voices step sample by
// sample in the kernel, all partials together, which costs about as much for one partial as
// for eight but less than the run-by-run form once there are more than a few.
constexpr std::uint64_t kLongFmRun = 32;
constexpr std::size_t kFewFmPartials = 4;

// The smallest period for which the cycle start of a block is found lane by lane in the
// binade form (CycleStartInBinade, the kernels' CycleBlockFill and single passes). Their
// argument needs only that no advance is held back by the rule of at most one per sample,
// so that the n-th advance comes at the first index i with (i - c_(n-1)) >= p. That holds
// for p >= 1 + 2^-20, not just p >= 2: if the advance to c_(n-1) came at index a, the first
// index with (a - c_(n-2)) >= p, then (a - 1) - c_(n-2) < p, and c_(n-1) = c_(n-2) + p
// rounded by at most half an ulp of c_(n-1), below 2^-21 for indices below 2^32; so
// a - c_(n-1) < 1 + 2^-21, which is below p by more than an ulp of p, and the comparison
// fails at a and every index before it. The counts in CycleStartInBinade's bounds move by
// less than 2^-20 with such periods, far inside the one-advance correction it makes.
constexpr double kBinadePeriod = 1.0 + 0x1p-20;

// Periods up to here (and 1 itself) advance an unmodulated partial's cycle start at every
// index from 1 on (CycleStart.cpp).
constexpr double kEverySamplePeriod = 1.0 - 0x1p-22;

// The single passes' proofs (the division without a divide, the polynomial's arguments)
// hold for base periods from 2^-30 to 2^60 samples; so does the FM kernels' stepping.
bool InSinglePassRange(double basePeriod) {
    return basePeriod >= 0x1p-30 && basePeriod <= 0x1p60;
}

// Whether an unmodulated partial's single pass finds each vector's cycle start on its own:
// below one sample every index moves it on; from kBinadePeriod up it takes the binade form in
// nearly every block. Periods in between are left to the block kernels.
bool CycleStartFoundPerVector(double basePeriod) {
    return basePeriod >= kBinadePeriod || basePeriod < 1.0;
}

// Whether a sine partial's margin (sinemix::PartialMargin) can tell its sums from whole
// numbers in the single passes, which reject a sum within it; not when it is not a number.
bool MarginTellsWholeNumbers(double margin) {
    return margin < 0.25;
}

// The first index in [lo, hi] at which the cycle start moves on, that is the smallest whole
// number i >= lo with (i - cycleStart) >= period; hi when there is none before it. The
// guess ceil(cycleStart + period) is off by at most one, since i - cycleStart is rounded by
// far less than a sample; the two loops settle it with the very comparison the recurrence
// makes, which is monotonic in i.
double NextAdvance(double cycleStart, double period, double lo, double hi) {
    double g = std::ceil(cycleStart + period);
    if (!(g >= lo)) g = lo;
    if (g > hi) g = hi;
    while (g > lo && ((g - 1.0) - cycleStart) >= period) g -= 1.0;
    while (g < hi && !((g - cycleStart) >= period)) g += 1.0;
    return g;
}

// The cycle start after stepping indices [lo, hi) with a constant period > 0, from c: one
// NextAdvance per advance rather than one comparison per sample.
double StepConstant(double c, double period, double lo, double hi) {
    while (lo < hi) {
        const double next = NextAdvance(c, period, lo, hi);
        if (next >= hi) break;
        c = c + period;
        lo = next + 1.0;
    }
    return c;
}

// offsets[j] = i - c for the indices i = base + j, j in [k, count), stepping the cycle
// start c with the recurrence itself at every index (none of them 0), for a constant
// period y > 0. Both are kept in registers over the loop.
void StepEachSample(double* offsets, std::uint32_t k, std::uint32_t count, double base,
                    CycleState& cycle) {
    double c = cycle.start;
    const double y = cycle.period;
    for (; k < count; ++k) {
        const double i = base + static_cast<double>(k);
        if ((i - c) >= y) c = c + y;
        offsets[k] = i - c;
    }
    cycle.start = c;
}

// Asks the system to back the whole 2 MiB pages within [data, data + bytes) with huge
// pages, before they are first written: a shape of a million samples, 8 MB as doubles,
// then takes a few page faults rather than two thousand. Only a hint; nothing else changes.
void AdviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (start + bytes) / kHugePage * kHugePage;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// The block's samples as doubles, and back (they hold whole numbers in the int16 range, so
// every conversion is exact and the saturating pack changes nothing), 8 at a time where the
// processor has SSE2.
void StageSamples(const std::int16_t* samples, double* staged, std::uint32_t count) {
    std::uint32_t k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= count; k += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16);
        _mm_storeu_pd(staged + k, _mm_cvtepi32_pd(low));
        _mm_storeu_pd(staged + k + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(low, 0xEE)));
        _mm_storeu_pd(staged + k + 4, _mm_cvtepi32_pd(high));
        _mm_storeu_pd(staged + k + 6, _mm_cvtepi32_pd(_mm_shuffle_epi32(high, 0xEE)));
    }
#endif
    for (; k < count; ++k) staged[k] = static_cast<double>(samples[k]);
}

void StoreStaged(const double* staged, std::int16_t* samples, std::uint32_t count) {
    std::uint32_t k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= count; k += 8) {
        const __m128i a = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_loadu_pd(staged + k)),
                                             _mm_cvttpd_epi32(_mm_loadu_pd(staged + k + 2)));
        const __m128i b = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_loadu_pd(staged + k + 4)),
                                             _mm_cvttpd_epi32(_mm_loadu_pd(staged + k + 6)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + k), _mm_packs_epi32(a, b));
    }
#endif
    for (; k < count; ++k) {
        samples[k] = static_cast<std::int16_t>(static_cast<std::int32_t>(staged[k]));
    }
}

// The reference's contribution of shape sample s at amplitude a: (a * s) / peak,
// saturated to the int16 range and truncated; NaN contributes nothing.
double ShapeSampleContribution(std::int16_t s, std::uint16_t shapePeak, double amplitude) {
    const double scaled = (amplitude * static_cast<double>(s)) / static_cast<double>(shapePeak);
    if (scaled >= kFullScale) return kFullScale;
    if (scaled <= sinemix::kLowest) return sinemix::kLowest;
    if (std::isnan(scaled)) return NAN;
    return static_cast<double>(static_cast<std::int32_t>(scaled));
}

// Mixes contribution(k) into staged sample k at `volumeAdjust` for the first `retries`
// samples listed in `retry`: the samples whose sums a vector kernel could not prove, redone
// with the reference arithmetic.
template <typename Contribution>
void RedoUnproven(const std::uint32_t* retry, std::size_t retries, double* staged,
                  double volumeAdjust, Contribution&& contribution) {
    for (std::size_t r = 0; r < retries; ++r) {
        const std::uint32_t k = retry[r];
        sinemix::MixInto(staged[k], contribution(k), volumeAdjust);
    }
}

// The argument and the amplitude after AM of one sine sample, in the reference's arithmetic.
struct SineSample {
    double argument;
    double amplitude;
};

// RedoUnproven for a sine partial: each listed sample's contribution is libc sin of its
// argument times its amplitude, sample(k) giving both.
template <typename Sample>
void RedoWithLibcSine(const std::uint32_t* retry, std::size_t retries, double* staged,
                      double volumeAdjust, Sample&& sample) {
    RedoUnproven(retry, retries, staged, volumeAdjust, [&](std::uint32_t k) {
        const SineSample s = sample(k);
        return std::sin(s.argument) * s.amplitude;
    });
}

// The reference's amplitude after AM at sample k, a + (s / kFullScale) * a; `a` without AM.
double AmplitudeAt(double amplitude, const double* amFactors, std::uint32_t k) {
    return amFactors != nullptr ? amplitude + amFactors[k] * amplitude : amplitude;
}

}  // namespace

VoiceRenderer::VoiceRenderer(MixBuffer& mix, const VoiceParams& voice)
        : VoiceRenderer(mix, voice, FastestSineKernel()) {}

VoiceRenderer::VoiceRenderer(MixBuffer& mix, const VoiceParams& voice, const SineKernel& kernel)
        : VoiceRenderer(mix, voice, kernel, nullptr, nullptr) {}

VoiceRenderer::VoiceRenderer(const VoiceRenderer& sharing, ShareTables)
        : VoiceRenderer(sharing.m_mix, sharing.m_voice, sharing.m_kernel, &sharing, nullptr) {}

VoiceRenderer::VoiceRenderer(const VoiceRenderer& sharing, ShareTables,
                             const VoiceRenderer& scratchFrom)
        : VoiceRenderer(sharing.m_mix, sharing.m_voice, sharing.m_kernel, &sharing,
                        scratchFrom.m_scratch) {}

VoiceRenderer::VoiceRenderer(MixBuffer& mix, const VoiceParams& voice, const SineKernel& kernel,
                             const VoiceRenderer* sharing, std::shared_ptr<Scratch> scratch)
        : m_mix(mix),
          m_voice(voice),
          m_kernel(kernel),
          m_scratch(scratch ? std::move(scratch) : std::make_shared<Scratch>()) {
    TakeSources();
    for (std::int32_t k = 0; k < voice.harmonicCount; ++k) AddPartial(k, sharing);
    if (m_partials.empty() || !Buffered()) return;
    SizeBlocks();
    if (!m_fmStepped.empty()) MakeFmLanes();
    ShareOrMakeShapeSamples(sharing);
}

void VoiceRenderer::TakeSources() {
    if (m_voice.shape != nullptr && m_voice.shape->IsPresent()) m_shape = m_voice.shape;
    m_amplitudeModulation = UsableSource(m_voice.amplitudeModulation);
    m_frequencyModulation = UsableSource(m_voice.frequencyModulation);
}

void VoiceRenderer::AddPartial(std::int32_t k, const VoiceRenderer* sharing) {
    const double amplitude = m_voice.amplitudes[k];
    if (!(amplitude > 0.0)) return;
    const double basePeriod = static_cast<double>(m_voice.sampleRate) / m_voice.frequencies[k];
    // FM of an infinite period is ignored.
    const bool modulated = m_frequencyModulation != nullptr && !std::isinf(basePeriod);
    // A partial whose period is never positive adds nothing and never moves.
    if (std::isnan(basePeriod) || (!modulated && !(basePeriod > 0.0))) return;
    m_partials.push_back(k);
    PartialState state{};
    state.basePeriod = basePeriod;
    state.cycle.period = basePeriod;
    state.amplitude = amplitude;
    state.phase = m_voice.phases[k];
    state.modulated = modulated;
    state.reciprocal = 1.0 / basePeriod;
    state.halfUlpScale = basePeriod * 0x1p-53;
    state.margin =
        sinemix::PartialMargin(amplitude, m_amplitudeModulation != nullptr, m_voice.volumeAdjust);
    if (TakesShapeTable()) ShareOrMakeShapeTable(state, m_states.size(), sharing);
    state.path = ChoosePath(state);
    if (SteppedByFmKernel(state.path)) {
        state.fmRow = static_cast<std::uint32_t>(m_fmStepped.size());
        m_fmStepped.push_back(m_states.size());
    }
    m_fmSinglePasses = m_fmSinglePasses || state.path == PartialPath::FmSineRun;
    m_states.push_back(state);
}

bool VoiceRenderer::TakesShapeTable() const {
    // A table of this many doubles stays in the cache.
    constexpr std::int32_t kLargestTable = 65536;
    return m_shape != nullptr && m_amplitudeModulation == nullptr && m_voice.shapePeak != 0 &&
           m_shape->sampleCount > 0 && m_shape->sampleCount <= kLargestTable;
}

void VoiceRenderer::ShareOrMakeShapeTable(PartialState& state, std::size_t place,
                                          const VoiceRenderer* sharing) const {
    // The same partial of the same voice takes the same place in m_states.
    if (sharing != nullptr && place < sharing->m_states.size() &&
        sharing->m_states[place].shapeTable) {
        state.shapeTable = sharing->m_states[place].shapeTable;
        state.shapeTableHasNaN = sharing->m_states[place].shapeTableHasNaN;
        return;
    }
    auto table =
        std::make_shared<std::vector<double>>(static_cast<std::size_t>(m_shape->sampleCount));
    for (std::int32_t j = 0; j < m_shape->sampleCount; ++j) {
        const double value =
            ShapeSampleContribution(m_shape->samples[j], m_voice.shapePeak, state.amplitude) *
            m_voice.volumeAdjust;
        (*table)[static_cast<std::size_t>(j)] = value;
        if (std::isnan(value)) state.shapeTableHasNaN = true;
    }
    state.shapeTable = std::move(table);
}

bool VoiceRenderer::StepsOnFmKernel(const PartialState& state) const {
    return m_kernel.fmSteps != nullptr && m_kernel.fmRun != nullptr && Buffered() &&
           state.modulated && InSinglePassRange(state.basePeriod);
}

// Every FM partial in the single passes' range of periods is stepped by the kernel, all of
// them together; the FM single pass takes the sine ones whose sums the margin tells from
// whole numbers. An unmodulated partial takes a single pass where the kernel has one and
// each vector finds its own cycle start, a sine partial only with such a margin, a shaped one
// only with a table. Every other partial is added by the block kernels.
VoiceRenderer::PartialPath VoiceRenderer::ChoosePath(const PartialState& state) const {
    const bool sine = m_shape == nullptr;
    if (StepsOnFmKernel(state)) {
        if (!sine) return PartialPath::ShapeBlockFromFmRow;
        return m_kernel.fmSineRun != nullptr && MarginTellsWholeNumbers(state.margin)
                   ? PartialPath::FmSineRun
                   : PartialPath::SineBlockFromFmRow;
    }
    const bool unmodulatedPass = !state.modulated && InSinglePassRange(state.basePeriod) &&
                                 CycleStartFoundPerVector(state.basePeriod);
    if (!sine) {
        return m_kernel.shapedUnmodulated != nullptr && unmodulatedPass && state.shapeTable
                   ? PartialPath::ShapeRun
                   : PartialPath::ShapeBlock;
    }
    return m_kernel.runUnmodulated != nullptr && unmodulatedPass &&
                   MarginTellsWholeNumbers(state.margin)
               ? PartialPath::SineRun
               : PartialPath::SineBlock;
}

bool VoiceRenderer::SteppedByFmKernel(PartialPath path) {
    return path == PartialPath::FmSineRun || path == PartialPath::SineBlockFromFmRow ||
           path == PartialPath::ShapeBlockFromFmRow;
}

void VoiceRenderer::SizeBlocks() {
    const bool longBlocks = m_frequencyModulation == nullptr && m_kernel.runUnmodulated != nullptr;
    m_blockLength = longBlocks ? kLongBlock : kBlock;
    m_paddedBlock = longBlocks ? kPaddedLongBlock : kPaddedBlock;
    // FM blocks are shorter, but the arrays stay kPaddedBlock long: StepModulatedTo steps
    // kBlock samples at a time.
    if (!m_fmStepped.empty()) m_blockLength = kFmBlock;
}

void VoiceRenderer::MakeFmLanes() {
    const std::size_t lanes = (m_fmStepped.size() + kFmStepLanes - 1) / kFmStepLanes * kFmStepLanes;
    m_fmCycleStarts.assign(lanes, 0.0);
    m_fmPeriods.assign(lanes, 0.0);
    m_fmBasePeriods.assign(lanes, 0.0);
    for (std::size_t p = 0; p < m_fmStepped.size(); ++p) {
        const PartialState& state = m_states[m_fmStepped[p]];
        m_fmPeriods[p] = state.cycle.period;
        m_fmBasePeriods[p] = state.basePeriod;
    }
    // Rows for whole vectors of 8 partials, on a 64-byte boundary.
    const std::size_t rows = (m_fmStepped.size() + 7) / 8 * 8;
    m_fmOffsetsLength = rows * kFmBlock + 8;
}

void VoiceRenderer::ShareOrMakeShapeSamples(const VoiceRenderer* sharing) {
    // A shape whose peak is 0, or that holds no samples, contributes 0: no copy then.
    if (m_shape == nullptr || m_voice.shapePeak == 0 || m_shape->sampleCount <= 0) return;
    if (sharing != nullptr && sharing->m_shapeSamples) {
        m_shapeSamples = sharing->m_shapeSamples;
        return;
    }
    auto samples = std::make_shared<std::vector<double>>();
    samples->reserve(static_cast<std::size_t>(m_shape->sampleCount));
    AdviseHugePages(samples->data(), samples->capacity() * sizeof(double));
    samples->assign(m_shape->samples.get(), m_shape->samples.get() + m_shape->sampleCount);
    m_shapeSamples = std::move(samples);
}

void VoiceRenderer::MakeBlockArrays() {
    if (m_blockArraysMade) return;
    m_blockArraysMade = true;
    // Each array at least as long as this renderer needs; what another renderer of the
    // thread left in it is never read, since nothing is carried from one block to the next.
    const auto atLeast = [](auto& array, std::size_t size) {
        if (array.size() < size) array.assign(size, {});
    };
    for (auto* array : {&m_staged, &m_amFactors, &m_fmFactors, &m_offsets, &m_periods,
                        &m_amplitudes, &m_arguments, &m_sines}) {
        atLeast(*array, m_paddedBlock);
    }
    atLeast(m_retry, m_paddedBlock);
    if (m_fmOffsetsLength > 0) {
        atLeast(m_fmOffsets, m_fmOffsetsLength);
        atLeast(m_fmInverseFactors, kPaddedBlock);
    }
}

double* VoiceRenderer::FmRows() const {
    double* const offsets = m_fmOffsets.data();
    return offsets + (8 - reinterpret_cast<std::uintptr_t>(offsets) / sizeof(double) % 8) % 8;
}

void VoiceRenderer::StepTo(PartialState& state, std::uint32_t end) const {
    state.cycle.start =
        StepConstant(state.cycle.start, state.cycle.period,
                     std::max(static_cast<double>(m_position), 1.0), static_cast<double>(end));
}

void VoiceRenderer::StepModulatedTo(std::uint32_t end) {
    if (m_frequencyModulation == nullptr) return;
    // The FM source holds each of its samples over a run of output indices, and within a
    // run the period stays put: the first index of a run takes the period left by the run
    // before, the others the run's own period, so they step like an unmodulated partial.
    // Every partial sees the same runs: each run's end is found once for all of them.
    const SampleSource& fm = *m_frequencyModulation;
    // The kernel's FM partials step run by run where the runs are long, else sample by
    // sample.
    const bool longRuns = static_cast<std::uint64_t>(fm.sampleCount) * 4 <= m_mix.sampleCount;
    if (!m_fmStepped.empty() && !longRuns) {
        for (std::uint32_t begin = m_position; begin < end;) {
            const std::uint32_t count = std::min(kBlock, end - begin);
            FillFactors(fm, begin, count, m_fmFactors.data());
            StepFmPartials(begin, count, m_fmFactors.data(), false, m_kernel.fmSteps);
            begin += count;
        }
    }
    const auto modulated = static_cast<std::size_t>(std::count_if(
        m_states.begin(), m_states.end(), [](const PartialState& s) { return s.modulated; }));
    if (m_fmStepped.size() == modulated && !longRuns) return;
    std::uint32_t index = m_position;
    while (index < end) {
        const double i = static_cast<double>(index);
        const std::int32_t j = ModulationIndex(fm, index);
        const double factor = static_cast<double>(fm.samples[j]) / kFullScale;
        const std::uint32_t runEnd = std::min(end, RunEnd(fm, index, j));
        if (!m_fmStepped.empty() && longRuns) {
            StepFmPartials(index, runEnd - index, &factor, false, m_kernel.fmRun);
        }
        for (PartialState& state : m_states) {
            if (!state.modulated || SteppedByFmKernel(state.path)) continue;
            CycleState& cycle = state.cycle;
            cycle.Step(index, i);
            cycle.period = factor * state.basePeriod + state.basePeriod;
            if (index + 1 < runEnd) {
                cycle.start =
                    cyclestart::StepConstantPeriod(cycle.start, cycle.period, index + 1, runEnd);
            }
        }
        index = runEnd;
    }
}

std::int32_t VoiceRenderer::ModulationIndex(const SampleSource& source, std::uint32_t index) const {
    const double n = static_cast<double>(source.sampleCount);
    const double position =
        (static_cast<double>(index) / static_cast<double>(m_mix.sampleCount)) * n;
    return position >= n ? source.sampleCount - 1 : static_cast<std::int32_t>(position);
}

std::uint32_t VoiceRenderer::RunEnd(const SampleSource& source, std::uint32_t index,
                                    std::int32_t j) const {
    // The source index is non-decreasing in the output index (each step of its arithmetic
    // is monotonic), so the run ends at the first index that takes a later sample. Start
    // from the estimate (j + 1) * length / n and settle it with the exact computation.
    if (j >= source.sampleCount - 1) return m_mix.sampleCount;
    const double estimate =
        std::ceil(static_cast<double>(j + 1) * static_cast<double>(m_mix.sampleCount) /
                  static_cast<double>(source.sampleCount));
    std::uint32_t e = estimate <= static_cast<double>(index)
                          ? index + 1
                          : static_cast<std::uint32_t>(
                                std::min(estimate, static_cast<double>(m_mix.sampleCount)));
    while (e > index + 1 && ModulationIndex(source, e - 1) != j) --e;
    while (e < m_mix.sampleCount && ModulationIndex(source, e) == j) ++e;
    return e;
}

void VoiceRenderer::Seek(std::uint32_t index) {
    index = std::min(index, m_mix.sampleCount);
    if (index <= m_position) return;
    MakeBlockArrays();
    StepModulatedTo(index);
    for (PartialState& state : m_states) {
        if (state.modulated) continue;
        if (cyclestart::HasClosedForm(state.cycle.period)) {
            state.cycle.start = cyclestart::CycleStartFrom(state.cycle.period, state.cycle.start,
                                                           m_position, index);
        } else {
            StepTo(state, index);
        }
    }
    m_position = index;
}

void VoiceRenderer::PrepareBlock(std::uint32_t begin, std::uint32_t count) {
    if (m_kernel.stage != nullptr) {
        m_kernel.stage(m_mix.samples + begin, m_staged.data(), count);
    } else {
        StageSamples(m_mix.samples + begin, m_staged.data(), count);
    }
    if (m_amplitudeModulation != nullptr) {
        FillFactors(*m_amplitudeModulation, begin, count, m_amFactors.data());
    }
    if (m_frequencyModulation != nullptr) {
        FillFactors(*m_frequencyModulation, begin, count, m_fmFactors.data(),
                    m_fmSinglePasses ? m_fmInverseFactors.data() : nullptr);
    }
}

void VoiceRenderer::StepFmPartials(std::uint32_t begin, std::uint32_t count, const double* factors,
                                   bool offsets, FmStepKernel kernel) {
    for (std::size_t first = 0; first < m_fmStepped.size(); first += kFmStepLanes) {
        const std::size_t partials =
            std::min<std::size_t>(kFmStepLanes, m_fmStepped.size() - first);
        FmSteps& steps = m_fmSteps;  // as m_fmSineRun
        steps.partials = static_cast<std::uint32_t>(partials);
        steps.cycleStarts = m_fmCycleStarts.data() + first;
        steps.periods = m_fmPeriods.data() + first;
        steps.basePeriods = m_fmBasePeriods.data() + first;
        steps.base = static_cast<double>(begin);
        steps.count = count;
        steps.factors = factors;
        steps.offsets = offsets ? FmRows() + first * kFmBlock : nullptr;
        steps.stride = kFmBlock;
        kernel(steps);
    }
}

void VoiceRenderer::StepFmBlock(std::uint32_t begin, std::uint32_t count) {
    if (m_fmStepped.size() > kFewFmPartials ||
        static_cast<std::uint64_t>(m_frequencyModulation->sampleCount) * kLongFmRun >
            m_mix.sampleCount) {
        StepFmPartials(begin, count, m_fmFactors.data(), true, m_kernel.fmSteps);
        return;
    }
    // The runs' ends within the block, found once for all partials (equal factors in a row
    // give equal periods, so they count as one run).
    std::uint32_t ends[kFmBlock];
    std::uint32_t runs = 0;
    for (std::uint32_t k = 0; k < count;) {
        std::uint32_t e = k + 1;
        while (e < count && m_fmFactors[e] == m_fmFactors[k]) ++e;
        ends[runs++] = e;
        k = e;
    }
    for (std::size_t p = 0; p < m_fmStepped.size(); ++p) {
        const double x = m_states[m_fmStepped[p]].basePeriod;
        double* row = FmRows() + p * kFmBlock;
        CycleState cycle{m_fmCycleStarts[p], m_fmPeriods[p]};
        for (std::uint32_t r = 0, k = 0; r < runs; k = ends[r++]) {
            // The run's first index steps with the period left by the index before and
            // takes the run's period; the others step with that period alone.
            const std::uint32_t index = begin + k;
            const double i = static_cast<double>(index);
            cycle.Step(index, i);
            cycle.period = m_fmFactors[k] * x + x;
            row[k] = cycle.Offset(i);
            const std::uint32_t rest = ends[r] - k - 1;
            if (rest == 0) continue;
            if (cycle.period > 0.0) {
                FillConstantPeriod(row + k + 1, index + 1, rest, cycle);
            } else {
                m_kernel.fillOffsets(row + k + 1, 0, rest, i + 1.0, cycle.start);  // nothing moves
            }
        }
        m_fmCycleStarts[p] = cycle.start;
        m_fmPeriods[p] = cycle.period;
    }
}

void VoiceRenderer::FillConstantPeriod(double* offsets, std::uint32_t begin, std::uint32_t count,
                                       CycleState& cycle) const {
    const double base = static_cast<double>(begin);
    const double last = base + static_cast<double>(count - 1);
    const double y = cycle.period;
    std::uint32_t k = 0;
    if (y >= kBinadePeriod) {
        // After the period of an FM run shrinks, or after a run without advances, c may lag
        // behind by more than a period, and then advances come at one per sample until it
        // has caught up (the index before holds no advance back); those samples are stepped
        // one by one. Then the binade form, where every cycle start the indices reach, and
        // the one past it that the comparison looks at, lie in c's binade (as BinadeStep).
        while (k < count && !(((base + static_cast<double>(k) - 1.0) - cycle.start) < y)) {
            StepEachSample(offsets, k, k + 1, base, cycle);
            ++k;
        }
        if (k == count) return;
        const double c = cycle.start;
        const cyclestart::BinadeStep binade = cyclestart::StepInBinade(c, y);
        if (binade.step > 0.0 && c >= binade.bottom && last + y + 1.0 < binade.top) {
            m_kernel.cycleBlock(offsets + k, count - k, base + static_cast<double>(k), c,
                                binade.step, y);
            cycle.start = cyclestart::CycleStartInBinade(last, c, binade.step, y);
            return;
        }
    }
    // Short periods advance every few samples: the recurrence itself, sample by sample.
    if (y < 8.0) {
        StepEachSample(offsets, k, count, base, cycle);
        return;
    }
    FillByAdvances(offsets, k, count, base, cycle);
}

void VoiceRenderer::FillEverySample(double* offsets, std::uint32_t k, std::uint32_t count,
                                    double base, CycleState& cycle) {
    double c = cycle.start;
    const double y = cycle.period;
    while (k < count) {
        // While c + n * step stays below the binade's top by an ulp u or more, each of the n
        // additions c + y rounds to c + step exactly (see AddPeriods), and so does every
        // product and sum below: whole multiples of u under 2^53 * u.
        const cyclestart::BinadeStep binade = cyclestart::StepInBinade(c, y);
        if (binade.step > 0.0 && c >= binade.bottom) {
            const auto n = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(cyclestart::AdditionsInBinade(c, binade), count - k));
            if (n > 0) {
                // i and m count in whole numbers, exactly.
                const double c0 = c;
                const double step = binade.step;
                double* out = offsets + k;
                double i = base + static_cast<double>(k);
                double m = 1.0;
                std::uint32_t j = 0;
#if defined(__SSE2__)
                const __m128d two = _mm_set1_pd(2.0);
                const __m128d start = _mm_set1_pd(c0);
                const __m128d d = _mm_set1_pd(step);
                __m128d iv = _mm_set_pd(i + 1.0, i);
                __m128d mv = _mm_set_pd(m + 1.0, m);
                for (; j + 2 <= n; j += 2) {
                    _mm_storeu_pd(out + j, _mm_sub_pd(iv, _mm_add_pd(start, _mm_mul_pd(mv, d))));
                    iv = _mm_add_pd(iv, two);
                    mv = _mm_add_pd(mv, two);
                }
                i += static_cast<double>(j);
                m += static_cast<double>(j);
#endif
                for (; j < n; ++j) {
                    out[j] = i - (c0 + m * step);
                    i += 1.0;
                    m += 1.0;
                }
                c = c0 + static_cast<double>(n) * step;
                k += n;
                continue;
            }
        }
        // Below the period, at the binade's top or on a tie: one addition as the recurrence.
        c = c + y;
        offsets[k] = (base + static_cast<double>(k)) - c;
        ++k;
    }
    cycle.start = c;
}

void VoiceRenderer::FillByAdvances(double* offsets, std::uint32_t k, std::uint32_t count,
                                   double base, CycleState& cycle) const {
    double c = cycle.start;
    const double y = cycle.period;
    const double hi = base + static_cast<double>(count);
    while (k < count) {
        const double next = NextAdvance(c, y, base + static_cast<double>(k), hi);
        const auto runEnd = static_cast<std::uint32_t>(next - base);
        if (k < runEnd) {
            m_kernel.fillOffsets(offsets, k, runEnd, base, c);
            k = runEnd;
        }
        if (k < count) {
            c = c + y;
            offsets[k] = (base + static_cast<double>(k)) - c;
            ++k;
        }
    }
    cycle.start = c;
}

const double* VoiceRenderer::FmRow(const PartialState& state) const {
    return FmRows() + static_cast<std::size_t>(state.fmRow) * kFmBlock;
}

void VoiceRenderer::RenderFmSineRun(const PartialState& state, std::uint32_t count) {
    FmSineRun& run = m_fmSineRun;  // a member: a fresh one per call costs a fill of zeros
    run.count = count;
    run.offsets = FmRow(state);
    run.factors = m_fmFactors.data();
    run.inverseFactors = m_fmInverseFactors.data();
    run.basePeriod = state.basePeriod;
    run.reciprocal = state.reciprocal;
    run.amFactors = m_amplitudeModulation != nullptr ? m_amFactors.data() : nullptr;
    run.amplitude = state.amplitude;
    run.phase = state.phase;
    run.volumeAdjust = m_voice.volumeAdjust;
    run.margin = state.margin;
    run.mix = m_staged.data();
    run.retry = m_retry.data();
    run.unprovenBelowTwo = std::fabs(run.phase) <= sinemix::kMaxUnprovenPhase;
    const std::size_t retries = m_kernel.fmSineRun(run);
    const double x = state.basePeriod;
    RedoWithLibcSine(m_retry.data(), retries, m_staged.data(), run.volumeAdjust,
                     [&](std::uint32_t k) {
                         const double y = m_fmFactors[k] * x + x;
                         return SineSample{sinemix::SineArgument(run.offsets[k], y, run.phase),
                                           AmplitudeAt(run.amplitude, run.amFactors, k)};
                     });
}

void VoiceRenderer::FillFactors(const SampleSource& source, std::uint32_t begin,
                                std::uint32_t count, double* factors, double* inverses) const {
    // The reference's factor: the source sample at (index / length) * n, over 32767. A
    // source sample is held over a run of output indices: for a source shorter than the
    // buffer, one index computation and one division per run.
    const std::uint32_t end = begin + count;
    std::uint32_t index = begin;
    if (static_cast<std::uint64_t>(source.sampleCount) * 4 > m_mix.sampleCount) {
        for (; index < end; ++index) {
            factors[index - begin] =
                static_cast<double>(source.samples[ModulationIndex(source, index)]) / kFullScale;
        }
        if (inverses == nullptr) return;
        double factor = NAN;
        double inverse = NAN;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (factors[k] != factor) {
                factor = factors[k];
                inverse = 1.0 / (1.0 + factor);
            }
            inverses[k] = inverse;
        }
        return;
    }
    while (index < end) {
        const std::int32_t j = ModulationIndex(source, index);
        const double factor = static_cast<double>(source.samples[j]) / kFullScale;
        const std::uint32_t runEnd = std::min(end, RunEnd(source, index, j));
        const std::uint32_t from = index - begin;
        const std::uint32_t to = runEnd - begin;
        std::fill(factors + from, factors + to, factor);
        if (inverses != nullptr) std::fill(inverses + from, inverses + to, 1.0 / (1.0 + factor));
        index = runEnd;
    }
}

double VoiceRenderer::BinadeStep(PartialState& state, std::uint32_t begin, std::uint32_t count) {
    const double y = state.cycle.period;
    const double c0 = state.cycle.start;
    if (!(y >= kBinadePeriod) || begin == 0 || count == 0) return 0.0;
    if (!(c0 >= state.stepBottom && c0 < state.stepTop)) {
        const cyclestart::BinadeStep binade = cyclestart::StepInBinade(c0, y);
        state.stepBottom = binade.bottom;
        state.stepTop = binade.top;
        state.step = binade.step;
    }
    const double last = static_cast<double>(begin) + static_cast<double>(count - 1);
    // Every cycle start the block reaches, and the one past it that the comparison looks
    // at, must lie in c0's binade.
    if (!(state.step > 0.0 && c0 >= state.stepBottom && last + y + 1.0 < state.stepTop)) {
        return 0.0;
    }
    return state.step;
}

bool VoiceRenderer::FillOffsetsInBinade(PartialState& state, std::uint32_t begin,
                                        std::uint32_t count) {
    const double y = state.cycle.period;
    const double c0 = state.cycle.start;
    if (!(BinadeStep(state, begin, count) > 0.0)) return false;
    const double base = static_cast<double>(begin);
    const double last = base + static_cast<double>(count - 1);
    m_kernel.cycleBlock(m_offsets.data(), count, base, c0, state.step, y);
    state.cycle.start = cyclestart::CycleStartInBinade(last, c0, state.step, y);
    return true;
}

void VoiceRenderer::FillOffsets(PartialState& state, std::uint32_t begin, std::uint32_t count) {
    if (!state.modulated) {
        if (FillOffsetsInBinade(state, begin, count)) return;
        const double y = state.cycle.period;
        const double base = static_cast<double>(begin);
        std::uint32_t k = 0;
        if (begin == 0) {  // sample 0 never moves the cycle start
            m_offsets[0] = state.cycle.Offset(0.0);
            k = 1;
        }
        if (y <= kEverySamplePeriod || y == 1.0) {
            FillEverySample(m_offsets.data(), k, count, base, state.cycle);
        } else if (y < 8.0) {
            StepEachSample(m_offsets.data(), k, count, base, state.cycle);
        } else {
            FillByAdvances(m_offsets.data(), k, count, base, state.cycle);
        }
        return;
    }
    CycleState cycle = state.cycle;
    const double x = state.basePeriod;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t index = begin + k;
        const double i = static_cast<double>(index);
        cycle.Step(index, i);
        cycle.period = m_fmFactors[k] * x + x;
        m_offsets[k] = cycle.Offset(i);
        m_periods[k] = cycle.period > 0.0 ? cycle.period : NAN;
    }
    state.cycle = cycle;
}

void VoiceRenderer::FillFmPeriods(const PartialState& state, std::uint32_t count) {
    const double x = state.basePeriod;
    for (std::uint32_t k = 0; k < count; ++k) {
        const double y = m_fmFactors[k] * x + x;  // as FillOffsets and the FM kernels
        m_periods[k] = y > 0.0 ? y : NAN;
    }
}

void VoiceRenderer::RenderSinePartial(const PartialState& state, const double* offsets,
                                      std::uint32_t count) {
    if (m_amplitudeModulation != nullptr) {
        const double a0 = state.amplitude;
        for (std::uint32_t k = 0; k < count; ++k) m_amplitudes[k] = a0 + m_amFactors[k] * a0;
    }
    SineBlock block;
    block.offsets = offsets;
    block.periods = state.modulated ? m_periods.data() : nullptr;
    block.period = state.cycle.period;
    block.amplitudes = m_amplitudeModulation != nullptr ? m_amplitudes.data() : nullptr;
    block.amplitude = state.amplitude;
    block.phase = state.phase;
    block.volumeAdjust = m_voice.volumeAdjust;
    block.arguments = m_arguments.data();
    block.sines = m_sines.data();
    block.mix = m_staged.data();
    block.retry = m_retry.data();
    block.count = count;
    const std::size_t retries = m_kernel.run(block);
    RedoWithLibcSine(
        m_retry.data(), retries, m_staged.data(), block.volumeAdjust, [&](std::uint32_t k) {
            return SineSample{m_arguments[k],
                              block.amplitudes != nullptr ? block.amplitudes[k] : block.amplitude};
        });
}

void VoiceRenderer::RenderSineRun(PartialState& state, std::uint32_t begin, std::uint32_t count) {
    SineRun run;
    run.base = static_cast<double>(begin);
    run.count = count;
    run.cycle = state.cycle;
    run.reciprocal = state.reciprocal;
    run.halfUlpScale = state.halfUlpScale;
    run.everySample = state.cycle.period < 1.0;
    run.amFactors = m_amplitudeModulation != nullptr ? m_amFactors.data() : nullptr;
    run.amplitude = state.amplitude;
    run.phase = state.phase;
    run.volumeAdjust = m_voice.volumeAdjust;
    run.margin = state.margin;
    // Offsets never exceed last - cycleStart + 1, so neither do arguments exceed this bound,
    // with room for the rounding of each step.
    const double largestOffset = (run.base + static_cast<double>(count)) - run.cycle.start;
    const double largestArgument =
        (largestOffset * run.reciprocal * 1.001) * 6.3 + std::fabs(run.phase) + 1.0;
    run.checkArgument = !(largestArgument < sinemix::kMaxPolyArgument);
    run.mix = m_staged.data();
    run.offsets = m_offsets.data();
    run.retry = m_retry.data();
    run.step = BinadeStep(state, begin, count);
    run.proveQuotient = !(run.cycle.period >= kBinadePeriod) ||
                        !(std::fabs(run.phase) <= sinemix::kMaxUnprovenPhase);
    const std::size_t retries = m_kernel.runUnmodulated(run);
    state.cycle.start = run.cycle.start;
    RedoWithLibcSine(
        m_retry.data(), retries, m_staged.data(), run.volumeAdjust, [&](std::uint32_t k) {
            return SineSample{sinemix::SineArgument(m_offsets[k], run.cycle.period, run.phase),
                              AmplitudeAt(run.amplitude, run.amFactors, k)};
        });
}

void VoiceRenderer::RenderShapeRun(PartialState& state, std::uint32_t begin, std::uint32_t count) {
    ShapeRun run;
    run.base = static_cast<double>(begin);
    run.count = count;
    run.cycle = state.cycle;
    run.reciprocal = state.reciprocal;
    run.everySample = state.cycle.period < 1.0;
    run.table = state.shapeTable->data();
    run.shapeCount = static_cast<std::int32_t>(state.shapeTable->size());
    // The kernel's position is within 5 * 2^-53 of the reference's, relatively; this covers
    // every position up to 3.5 times the shape's length, and beyond it the index is the last.
    run.slack = 2e-15 * static_cast<double>(run.shapeCount);
    run.mix = m_staged.data();
    run.offsets = m_offsets.data();
    run.retry = m_retry.data();
    run.step = BinadeStep(state, begin, count);
    run.tableHasNaN = state.shapeTableHasNaN;
    const std::size_t retries = m_kernel.shapedUnmodulated(run);
    state.cycle.start = run.cycle.start;
    // The table's contributions are already times volumeAdjust.
    const double n = static_cast<double>(run.shapeCount);
    RedoUnproven(m_retry.data(), retries, m_staged.data(), 1.0, [&](std::uint32_t k) {
        const double position = (m_offsets[k] / run.cycle.period) * n;
        return run.table[position >= n ? run.shapeCount - 1 : static_cast<std::int32_t>(position)];
    });
}

void VoiceRenderer::RenderShapedPartial(const PartialState& state, const double* offsets,
                                        std::uint32_t count) {
    ShapeBlock block;
    block.offsets = offsets;
    block.fmFactors = state.modulated ? m_fmFactors.data() : nullptr;
    block.period = state.modulated ? state.basePeriod : state.cycle.period;
    block.amFactors = m_amplitudeModulation != nullptr ? m_amFactors.data() : nullptr;
    block.amplitude = state.amplitude;
    block.shape = m_shapeSamples ? m_shapeSamples->data() : nullptr;
    block.shapeCount = m_shapeSamples ? static_cast<std::int32_t>(m_shapeSamples->size()) : 0;
    block.shapePeak = static_cast<double>(m_voice.shapePeak);
    block.volumeAdjust = m_voice.volumeAdjust;
    block.table = state.shapeTable ? state.shapeTable->data() : nullptr;
    block.mix = m_staged.data();
    block.count = count;
    m_kernel.shaped(block);
}

void VoiceRenderer::RenderTo(std::uint32_t end) {
    end = std::min(end, m_mix.sampleCount);
    if (m_partials.empty() || m_mix.samples == nullptr) {
        m_position = std::max(m_position, end);
        return;
    }
    MakeBlockArrays();
    while (m_position < end) {
        const std::uint32_t begin = m_position;
        const std::uint32_t count = std::min(m_blockLength, end - begin);
        PrepareBlock(begin, count);
        if (!m_fmStepped.empty()) StepFmBlock(begin, count);
        for (PartialState& state : m_states) {
            switch (state.path) {
                case PartialPath::SineRun:
                    RenderSineRun(state, begin, count);
                    break;
                case PartialPath::ShapeRun:
                    RenderShapeRun(state, begin, count);
                    break;
                case PartialPath::FmSineRun:
                    RenderFmSineRun(state, count);
                    break;
                case PartialPath::SineBlock:
                    FillOffsets(state, begin, count);
                    RenderSinePartial(state, m_offsets.data(), count);
                    break;
                case PartialPath::ShapeBlock:
                    FillOffsets(state, begin, count);
                    RenderShapedPartial(state, m_offsets.data(), count);
                    break;
                case PartialPath::SineBlockFromFmRow:
                    FillFmPeriods(state, count);
                    RenderSinePartial(state, FmRow(state), count);
                    break;
                case PartialPath::ShapeBlockFromFmRow:
                    RenderShapedPartial(state, FmRow(state), count);
                    break;
            }
        }
        if (m_kernel.store != nullptr) {
            m_kernel.store(m_staged.data(), m_mix.samples + begin, count);
        } else {
            StoreStaged(m_staged.data(), m_mix.samples + begin, count);
        }
        m_position = begin + count;
    }
}

}  // namespace brimsol

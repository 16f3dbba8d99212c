// One loop serves both mixes: the classic step into int16 samples (MixInto) or the precise
// accumulation into doubles. The loop is RenderVoice's, step for step, with the fades after
// the AM step and a start anywhere in the sound.
#include "render/ExactVoice.h"

#include <cmath>

#include "VoiceArithmetic.h"

namespace brimsol {

using namespace voicearithmetic;

namespace {

// Adds to the int16 sample at the absolute index, since `samples` points at sample 0, and MixInto
// applies the volume adjustment itself.
struct ClassicTarget {
    std::int16_t* samples;  // the sound's sample 0
    void Add(std::uint32_t index, double v, double volumeAdjust) const {
        MixInto(samples[index], v, volumeAdjust);
    }
};

// Holds only the range's accumulators, so index `begin` maps to slot 0, and the `end - begin`
// slots must exist. The volume adjustment is multiplied in before AddPreciseContribution.
struct PreciseTarget {
    double* accumulators;  // the accumulator of sample `begin`
    std::uint32_t begin;
    void Add(std::uint32_t index, double v, double volumeAdjust) const {
        double& acc = accumulators[index - begin];
        acc = AddPreciseContribution(acc, v * volumeAdjust);
    }
};

// Renders each harmonic in two passes. The first replays the cycle and FM steps of every index
// before `begin`, at a cost that grows with `begin`. The second renders [begin, end) exactly as
// RenderVoice would.
template <typename Target>
void RenderRange(const Target& target, std::uint32_t sampleCount, const VoiceParams& voice,
                 const SoundFades& fades, std::uint32_t begin, std::uint32_t end) {
    if (voice.harmonicCount <= 0 || sampleCount == 0 || begin >= end) return;
    const SampleSource* shape =
        voice.shape != nullptr && voice.shape->IsPresent() ? voice.shape : nullptr;
    const SampleSource* am = UsableSource(voice.amplitudeModulation);
    const double length = static_cast<double>(sampleCount);
    const bool faded = fades.lengths.fadeIn > 0 || fades.lengths.fadeOut > 0;

    for (std::int32_t k = 0; k < voice.harmonicCount; ++k) {
        const double amplitude = voice.amplitudes[k];
        if (!(amplitude > 0.0)) continue;  // zero, negative or NaN: skipped

        // A 0 Hz frequency gives an infinite period, and then FM is dropped for that partial.
        const double basePeriod = static_cast<double>(voice.sampleRate) / voice.frequencies[k];
        const SampleSource* fm =
            std::isinf(basePeriod) ? nullptr : UsableSource(voice.frequencyModulation);
        double period = basePeriod;
        double cycleStart = 0.0;

        // The cycle state at `begin`: the cycle and FM steps of every earlier sample.
        for (std::uint32_t index = 0; index < begin; ++index) {
            const double i = static_cast<double>(index);
            // This is the same advance test as the render loop, run before the FM update, so the
            // cycle start and period reaching `begin` match RenderVoice bit for bit. AM and fades
            // are skipped because they never touch this state.
            if (index > 0 && period > 0.0 && (i - cycleStart) >= period) {
                cycleStart = cycleStart + period;
            }
            // The period set at index i governs the advance test at index i + 1.
            if (fm != nullptr) {
                const double s = ModulationSample(*fm, i, length);
                period = (s / kFullScale) * basePeriod + basePeriod;
            }
        }

        for (std::uint32_t index = begin; index < end; ++index) {
            const double i = static_cast<double>(index);

            double a = amplitude;
            if (am != nullptr) {
                const double s = ModulationSample(*am, i, length);
                a = a + (s / kFullScale) * a;
            }
            if (faded) a = ApplyFades(a, index, sampleCount, fades.lengths, fades.shape);

            // The advance uses the period left by the previous index, so it must come before the
            // FM update below.
            if (index > 0 && period > 0.0 && (i - cycleStart) >= period) {
                cycleStart = cycleStart + period;
            }

            if (fm != nullptr) {
                const double s = ModulationSample(*fm, i, length);
                period = (s / kFullScale) * basePeriod + basePeriod;
            }
            // A period that is not positive, or is NaN, adds nothing at this index, but the cycle
            // start carries on.
            if (!(period > 0.0)) continue;

            double v;
            if (shape != nullptr) {
                v = ShapeContribution(*shape, voice.shapePeak, a, i - cycleStart, period);
                // A NaN shape contribution is dropped rather than mixed.
                if (std::isnan(v)) continue;
            } else {
                const double x = (i - cycleStart) / period;
                v = std::sin((x + x) * kPi + voice.phases[k]) * a;
            }
            target.Add(index, v, voice.volumeAdjust);
        }
    }
}

}  // namespace

// Nothing is written when the buffer has no samples; `mix.sampleCount` serves as the sound's
// length for modulation and fades.
void RenderVoiceRange(MixBuffer& mix, const VoiceParams& voice, const SoundFades& fades,
                      std::uint32_t begin, std::uint32_t end) {
    if (mix.samples == nullptr) return;
    RenderRange(ClassicTarget{mix.samples}, mix.sampleCount, voice, fades, begin, end);
}

void AccumulateVoiceRange(double* accumulators, std::uint32_t sampleCount, const VoiceParams& voice,
                          const SoundFades& fades, std::uint32_t begin, std::uint32_t end) {
    if (accumulators == nullptr) return;
    // The target is built with `begin` so that the slot for each index is `index - begin`.
    RenderRange(PreciseTarget{accumulators, begin}, sampleCount, voice, fades, begin, end);
}

}  // namespace brimsol

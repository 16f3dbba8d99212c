// The reference voice renderer. Positions are sample indices at the voice's sample rate;
// samples are int16 with full scale 32767. Every value is a double computed in the order
// written here, with the C library's sin: this loop defines what every other renderer of
// the program must produce, bit for bit.
#include "render/RenderVoice.h"

#include <cmath>
#include <cstdint>

#include "VoiceArithmetic.h"

namespace brimsol {

using namespace voicearithmetic;

void RenderVoice(MixBuffer& mix, const VoiceParams& voice) {
    if (voice.harmonicCount <= 0 || mix.sampleCount == 0 || mix.samples == nullptr) return;
    const SampleSource* shape =
        voice.shape != nullptr && voice.shape->IsPresent() ? voice.shape : nullptr;
    const SampleSource* am = UsableSource(voice.amplitudeModulation);
    const double length = static_cast<double>(mix.sampleCount);

    for (std::int32_t k = 0; k < voice.harmonicCount; ++k) {
        const double amplitude = voice.amplitudes[k];
        if (!(amplitude > 0.0)) continue;  // zero, negative or NaN: skipped

        const double basePeriod = static_cast<double>(voice.sampleRate) / voice.frequencies[k];
        // Frequency modulation of an infinite period (a 0 Hz partial) is ignored.
        const SampleSource* fm =
            std::isinf(basePeriod) ? nullptr : UsableSource(voice.frequencyModulation);
        double period = basePeriod;
        double cycleStart = 0.0;

        for (std::uint32_t index = 0; index < mix.sampleCount; ++index) {
            const double i = static_cast<double>(index);

            double a = amplitude;
            if (am != nullptr) {
                const double s = ModulationSample(*am, i, length);
                a = a + (s / kFullScale) * a;
            }

            // The cycle start moves on by whole periods, at most one per sample, and never
            // on a period that is not positive.
            if (index > 0 && period > 0.0 && (i - cycleStart) >= period) {
                cycleStart = cycleStart + period;
            }

            if (fm != nullptr) {
                const double s = ModulationSample(*fm, i, length);
                period = (s / kFullScale) * basePeriod + basePeriod;
            }
            if (!(period > 0.0)) continue;  // no cycle to be in: nothing contributed

            double v;
            if (shape != nullptr) {
                v = ShapeContribution(*shape, voice.shapePeak, a, i - cycleStart, period);
                if (std::isnan(v)) continue;
            } else {
                const double x = (i - cycleStart) / period;
                v = std::sin((x + x) * kPi + voice.phases[k]) * a;
            }
            MixInto(mix.samples[index], v, voice.volumeAdjust);
        }
    }
}

}  // namespace brimsol

// The reference voice renderer. Positions are sample indices at kSampleRate (96 kHz);
// samples are int16 with full scale 32767. Every value is a double computed in the order
// written here, with the C library's sin: this loop defines what every other renderer of
// the program must produce, bit for bit.
#include "render/RenderVoice.h"

#include <cmath>
#include <cstdint>

namespace brimsol {
namespace {

// kFullScale (MixBuffer.h) is the divisor of modulation samples and the upper clamp.
constexpr double kLowest = -32768.0;  // lower clamp
constexpr double kPi = 3.141592653589793;

// The sample of a modulation source at output index i: the source is stretched once over
// the whole buffer of `length` samples, each of its samples held without interpolation.
double ModulationSample(const SampleSource& source, double i, double length) {
    const double n = static_cast<double>(source.sampleCount);
    const double position = (i / length) * n;
    const std::int32_t j =
        position >= n ? source.sampleCount - 1 : static_cast<std::int32_t>(position);
    return static_cast<double>(source.samples[j]);
}

// The contribution of a shaped partial at position (i - c) in a cycle of `period` samples.
// The scaled shape sample saturates to the int16 range. NaN means "contributes nothing".
double ShapeContribution(const SampleSource& shape, std::uint16_t shapePeak, double amplitude,
                         double positionInCycle, double period) {
    if (shapePeak == 0 || shape.sampleCount <= 0) return 0.0;
    const double n = static_cast<double>(shape.sampleCount);
    const double position = (positionInCycle / period) * n;
    std::int32_t j;
    if (position >= n) {
        j = shape.sampleCount - 1;
    } else if (position > -1.0) {
        j = static_cast<std::int32_t>(position);
    } else {
        return NAN;  // not a number (or before the cycle): no shape sample to take
    }
    const double s = static_cast<double>(shape.samples[j]);
    const double scaled = (amplitude * s) / static_cast<double>(shapePeak);
    if (scaled >= kFullScale) return kFullScale;
    if (scaled <= kLowest) return kLowest;
    if (std::isnan(scaled)) return NAN;
    return static_cast<double>(static_cast<std::int32_t>(scaled));
}

// Adds one contribution into a sample with rounding (the 0.5) and saturation. A sum that is
// not a number leaves the sample as it is.
void MixInto(std::int16_t& sample, double contribution, double volumeAdjust) {
    double t = (static_cast<double>(sample) + 0.5) + contribution * volumeAdjust;
    if (t > kFullScale) {
        t = kFullScale;
    } else if (t < kLowest) {
        t = kLowest;
    } else if (std::isnan(t)) {
        return;
    }
    sample = static_cast<std::int16_t>(static_cast<std::int32_t>(t));
}

}  // namespace

void RenderVoice(MixBuffer& mix, const VoiceParams& voice) {
    if (voice.harmonicCount <= 0 || mix.sampleCount == 0 || mix.samples == nullptr) return;
    const SampleSource* shape =
        voice.shape != nullptr && voice.shape->IsPresent() ? voice.shape : nullptr;
    const SampleSource* am = UsableSource(voice.amplitudeModulation);
    const double length = static_cast<double>(mix.sampleCount);

    for (std::int32_t k = 0; k < voice.harmonicCount; ++k) {
        const double amplitude = voice.amplitudes[k];
        if (!(amplitude > 0.0)) continue;  // zero, negative or NaN: skipped

        const double basePeriod = static_cast<double>(kSampleRate) / voice.frequencies[k];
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

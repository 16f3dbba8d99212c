// The voices the benchmarks render: 25 partials with falling amplitudes, alone, with a shape,
// or with AM and FM sources that sweep slowly. Bench-local: nothing of it is in the program.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/SampleSource.h"
#include "render/VoiceParams.h"

namespace brimsol::bench {

/// `count` samples of a sawtooth-like pattern stepping by `step` within +-`magnitude`.
inline SampleSource Source(std::int32_t count, std::int32_t step, std::int32_t magnitude) {
    SampleSource source;
    source.samples = std::make_unique<std::int16_t[]>(count);
    for (std::int32_t i = 0; i < count; ++i) {
        source.samples[i] = static_cast<std::int16_t>((i * step) % (2 * magnitude + 1) - magnitude);
    }
    source.sampleCount = count;
    return source;
}

/// Partial k at `base` + `step` * k Hz with amplitude `loudest` / (k + 1); a Shaped voice
/// takes a shape of `shapeSamples` samples, an AmFm voice a second of AM and FM at 44.1 kHz.
/// The parameters point into the object: it is neither copied nor moved.
struct BenchVoice {
    enum class Kind { Sine, Shaped, AmFm, ShapedAmFm, Am };
    BenchVoice(Kind kind, double base, double step, double loudest, std::int32_t shapeSamples) {
        for (int k = 0; k < kHarmonicCount; ++k) {
            frequencies.push_back(base + step * k);
            amplitudes.push_back(loudest / (k + 1));
            phases.push_back(0.1 * k);
        }
        params.harmonicCount = kHarmonicCount;
        params.frequencies = frequencies.data();
        params.amplitudes = amplitudes.data();
        params.phases = phases.data();
        params.volumeAdjust = 0.7;
        if (kind == Kind::Shaped || kind == Kind::ShapedAmFm) {
            shape = Source(shapeSamples, 149, 30000);
            params.shape = &shape;
            params.shapePeak = 30000;
        }
        if (kind == Kind::AmFm || kind == Kind::ShapedAmFm || kind == Kind::Am) {
            am = Source(44100, 7, 16000);  // a second of slow sawtooth at 44.1 kHz
            params.amplitudeModulation = &am;
        }
        if (kind == Kind::AmFm || kind == Kind::ShapedAmFm) {
            fm = Source(44100, 3, 2000);
            params.frequencyModulation = &fm;
        }
    }
    BenchVoice(const BenchVoice&) = delete;
    BenchVoice& operator=(const BenchVoice&) = delete;

    std::vector<double> frequencies, amplitudes, phases;
    SampleSource shape, am, fm;
    VoiceParams params;
};

}  // namespace brimsol::bench

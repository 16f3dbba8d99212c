/*
 * Builds sample sources and test voices that own their data, and the list of renderers the render
 * tests compare. TestVoice::Params returns a VoiceParams whose pointers lead into the voice's own
 * vectors and sources, so the voice must outlive any rendering with them and stay unchanged
 * meanwhile. Every renderer wraps the caller's int16 vector with MixOf and adds the voice into it
 * in place. Reference does the same with RenderVoice on a copy, giving the samples the others are
 * held to.
 */
#include "RenderTestSupport.h"

#include <algorithm>
#include <memory>

#include "render/RenderVoice.h"
#include "render/VoiceRenderer.h"

namespace brimsol::test {

SampleSource MakeSource(const std::vector<std::int16_t>& samples) {
    SampleSource source;
    // At least one element, so an empty vector still leaves a non-null array with sampleCount 0.
    source.samples = std::make_unique<std::int16_t[]>(std::max<std::size_t>(samples.size(), 1));
    std::copy(samples.begin(), samples.end(), source.samples.get());
    source.sampleCount = static_cast<std::int32_t>(samples.size());
    return source;
}

SampleSource EmptySource() {
    return MakeSource({});
}

CopyableSource::CopyableSource(const CopyableSource& other) {
    *this = other;
}

CopyableSource& CopyableSource::operator=(const CopyableSource& other) {
    // Without this guard, copying a source onto itself would replace the array before the copy
    // reads from it.
    if (this == &other) return *this;
    if (!other.IsPresent()) {
        samples.reset();
    } else {
        // At least one element here as well, so a copied source with 0 samples still has an array.
        samples = std::make_unique<std::int16_t[]>(std::max<std::int32_t>(other.sampleCount, 1));
        std::copy(other.samples.get(), other.samples.get() + other.sampleCount, samples.get());
    }
    sampleCount = other.sampleCount;
    return *this;
}

TestVoice TestVoice::Partial(double frequency, double amplitude, double phase) {
    TestVoice voice;
    voice.frequencies = {frequency};
    voice.amplitudes = {amplitude};
    voice.phases = {phase};
    return voice;
}

VoiceParams TestVoice::Params() const {
    VoiceParams params;
    // kOnePerFrequency (INT32_MIN) means one harmonic per frequency. Any other value, 0 and
    // negatives included, is passed on as it is, so tests can set counts that disagree with the
    // arrays.
    params.harmonicCount = harmonicCount != kOnePerFrequency
                               ? harmonicCount
                               : static_cast<std::int32_t>(frequencies.size());
    params.frequencies = frequencies.data();
    params.amplitudes = amplitudes.data();
    params.phases = phases.data();
    // Absent sources become null pointers here and on the two lines below.
    params.shape = shape.IsPresent() ? &shape : nullptr;
    params.shapePeak = shapePeak;
    params.amplitudeModulation = amplitudeModulation.IsPresent() ? &amplitudeModulation : nullptr;
    params.frequencyModulation = frequencyModulation.IsPresent() ? &frequencyModulation : nullptr;
    params.volumeAdjust = volumeAdjust;
    return params;
}

std::vector<Renderer> AllRenderers() {
    std::vector<Renderer> renderers;
    renderers.push_back(
        {"RenderVoice", [](std::vector<std::int16_t>& samples, const VoiceParams& voice) {
             MixBuffer mix = MixOf(samples);
             RenderVoice(mix, voice);
         }});
    for (const SineKernel& kernel : AvailableSineKernels()) {
        const std::string name = kernel.name;
        renderers.push_back(
            {"VoiceRenderer_" + name + "_whole",
             [kernel](std::vector<std::int16_t>& samples, const VoiceParams& voice) {
                 MixBuffer mix = MixOf(samples);
                 VoiceRenderer renderer(mix, voice, kernel);
                 renderer.RenderTo(mix.sampleCount);
             }});
        renderers.push_back(
            {"VoiceRenderer_" + name + "_blocks_of_3",
             [kernel](std::vector<std::int16_t>& samples, const VoiceParams& voice) {
                 MixBuffer mix = MixOf(samples);
                 VoiceRenderer renderer(mix, voice, kernel);
                 // Each call asks for 3 more samples. With 8 samples the targets are 3, 6 and 9,
                 // the last past the end.
                 while (renderer.Position() < mix.sampleCount) {
                     renderer.RenderTo(renderer.Position() + 3);
                 }
             }});
        renderers.push_back(
            {"VoiceRenderer_" + name + "_split_by_seek",
             [kernel](std::vector<std::int16_t>& samples, const VoiceParams& voice) {
                 MixBuffer mix = MixOf(samples);
                 // Example: 8 samples give middle 5. The second renderer covers samples 5 to 7
                 // after Seek, then the first covers 0 to 4. An empty buffer gives middle 1.
                 const std::uint32_t middle = mix.sampleCount / 2 + 1;
                 VoiceRenderer second(mix, voice, kernel);
                 second.Seek(middle);
                 second.RenderTo(mix.sampleCount);
                 VoiceRenderer first(mix, voice, kernel);
                 first.RenderTo(middle);
             }});
    }
    return renderers;
}

std::vector<std::int16_t> Reference(const std::vector<std::int16_t>& before,
                                    const VoiceParams& voice) {
    std::vector<std::int16_t> samples = before;
    MixBuffer mix = MixOf(samples);
    RenderVoice(mix, voice);
    return samples;
}

}  // namespace brimsol::test

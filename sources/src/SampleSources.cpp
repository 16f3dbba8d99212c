// Loading sample sources: the data chunk's bytes, taken two at a time as little-endian int16
// whatever the file's format says, at most kMaxWaveReadBytes of them.
#include "sources/SampleSources.h"

#include <cstdlib>
#include <memory>

#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol {

SampleSource LoadSampleSource(const std::string& name, WaveError* problem,
                              const std::atomic<bool>* cancel) {
    if (problem != nullptr) *problem = WaveError{};
    SampleSource source;
    if (name.empty()) return source;  // absent: nothing opened, nothing allocated

    CRiffWaveFile wave;
    wave.SetCancelFlag(cancel);
    // The buffer comes before the open, so every named source is present, readable or not.
    // A std::bad_alloc here leaves after `wave` is destroyed.
    source.samples = std::make_unique_for_overwrite<std::int16_t[]>(kMaxWaveReadBytes / 2);
    auto* bytes = reinterpret_cast<std::uint8_t*>(source.samples.get());

    WaveError reason;
    if (!Succeeded(wave.OpenWave(name.c_str(), &kOutputWaveFormat, kWaveModeRead))) {
        reason = wave.LastError();
    }
    std::uint32_t byteCount = 0;
    if (!Succeeded(wave.ReadDataBytes(bytes, &byteCount))) {
        if (reason.kind == WaveErrorKind::None) reason = wave.LastError();
        byteCount = 0;  // whatever was copied before the failure is not used
    }
    if (byteCount > kMaxWaveReadBytes) byteCount = kMaxWaveReadBytes;
    wave.CloseWave();

    const std::uint32_t count = byteCount / 2;  // an odd last byte is ignored
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t low = bytes[2 * i];
        const std::uint8_t high = bytes[2 * i + 1];
        source.samples[i] =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    source.sampleCount = static_cast<std::int32_t>(count);

    if (count == 0 && problem != nullptr) {
        if (reason.kind == WaveErrorKind::None) {
            // The file read fine; its data chunk holds no whole sample.
            reason.kind = WaveErrorKind::NoSamples;
            reason.message =
                byteCount == 0 ? "the data chunk is empty" : "the data chunk holds a single byte";
        }
        *problem = reason;
    }
    return source;
}

std::uint16_t PeakMagnitude(const SampleSource& source) {
    if (!source.IsPresent()) return 0;
    std::uint16_t peak = 0;
    for (std::int32_t i = 0; i < source.sampleCount; ++i) {
        const int magnitude = std::abs(static_cast<int>(source.samples[i]));
        if (magnitude > peak) peak = static_cast<std::uint16_t>(magnitude);
    }
    return peak;
}

}  // namespace brimsol

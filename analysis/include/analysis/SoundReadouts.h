// The readouts of a rendered sound beside its peak: RMS level, crest factor and integrated
// loudness. Samples are int16, full scale 32767; RMS in dBFS (20 log10(rms / 32767), so a
// full-scale sine reads -3.01), the crest factor in dB (20 log10(peak / rms): 3.01 for a
// sine, 0 for a square), loudness in LUFS after ITU-R BS.1770 (K-weighted, gated; one
// channel of weight 1, so a full-scale 1 kHz sine reads -3.01 LUFS). The loudness is measured
// by libebur128 (libebur128.so.1), loaded when the first loudness is measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace brimsol {

struct SoundReadouts {
    std::uint64_t sampleCount = 0;
    /// RMS in dBFS; minus infinity for silence (and for no samples).
    double rmsDbfs = 0.0;
    /// Peak over RMS in dB; not a number for silence, where neither has a level.
    double crestDb = 0.0;
    /// Integrated loudness in LUFS; minus infinity when no 400 ms block of the sound lies above
    /// BS.1770's absolute gate of -70 LUFS (silence, or a sound shorter than 400 ms). Nothing
    /// when it could not be measured: `loudnessError` then says why.
    std::optional<double> loudnessLufs;
    std::string loudnessError;
};

/// Measures a sound given block by block, so that a long file need not be held whole.
class ReadoutMeter {
public:
    /// A meter for samples at `sampleRate` (samples per second).
    explicit ReadoutMeter(std::uint32_t sampleRate);
    ~ReadoutMeter();
    ReadoutMeter(const ReadoutMeter&) = delete;
    ReadoutMeter& operator=(const ReadoutMeter&) = delete;

    /// Adds the next `count` samples.
    void Add(const std::int16_t* samples, std::size_t count);
    /// The readouts of every sample added so far.
    SoundReadouts Result() const;

private:
    struct Loudness;

    std::uint64_t m_count = 0;
    std::uint64_t m_sumOfSquares = 0;  // exact: at most 2^30 a sample, below 2^33 samples
    std::int32_t m_peak = 0;
    std::unique_ptr<Loudness> m_loudness;
    std::string m_loudnessError;
};

/// The readouts of `count` samples at `sampleRate`. Never fails; see SoundReadouts for
/// silence, short sounds and a missing libebur128.
SoundReadouts MeasureReadouts(const std::int16_t* samples, std::size_t count,
                              std::uint32_t sampleRate);

/// The readouts' lines of brimsol-render --report, after the others:
///   rms_dbfs: X.XX        (or -inf)
///   crest_db: X.XX        (or nan for silence)
///   loudness_lufs: X.XX   (or -inf; no line when it could not be measured)
/// Where the loudness could not be measured, its sentence is added to `error` (after a space
/// when `error` already holds one).
std::string FormatReadoutReport(const SoundReadouts& readouts, std::string& error);

}  // namespace brimsol

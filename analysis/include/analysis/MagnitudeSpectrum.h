// The magnitude spectrum of a sound: Hann-windowed segments of up to 65536 samples (1.46 Hz
// bins at 96 kHz), their power averaged over the sound (at most 64 segments, spread evenly),
// scaled so that a sine of amplitude A reads 20 log10(A / 32767) dBFS at its frequency.
// FFTW (libfftw3.so.3) is loaded when the first spectrum is computed, not at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brimsol {

struct SpectralPeak {
    double frequency = 0;  // Hz, interpolated between bins
    double levelDbfs = 0;  // interpolated peak level
};

class MagnitudeSpectrum {
public:
    /// No bins.
    MagnitudeSpectrum() = default;

    /// The spectrum of `count` samples at `sampleRate`; fewer than 4 samples give no bins.
    /// When FFTW cannot be loaded it has no bins either, and Error() says why: never read
    /// an empty spectrum as silence without looking there. Safe to call from several threads
    /// at once.
    static MagnitudeSpectrum Compute(const std::int16_t* samples, std::size_t count,
                                     double sampleRate);

    /// Where the spectrum of `count` samples looks: `length` samples from each of `starts`,
    /// in order (at most 64 segments of at most 65536 samples). None for fewer than 4.
    struct Segments {
        std::size_t length = 0;
        std::vector<std::size_t> starts;
    };
    static Segments SegmentsOf(std::size_t count);

    /// The same spectrum as Compute over `count` samples, from only the samples it reads:
    /// the segments of SegmentsOf(count), one after another in `segments`
    /// (starts.size() * length samples). So a sound of any length needs at most 8 MB here.
    static MagnitudeSpectrum ComputeFromSegments(const std::int16_t* segments, std::size_t count,
                                                 double sampleRate);

    std::size_t BinCount() const { return m_levels.size(); }
    /// Hz between neighbouring bins; bin k lies at k * BinWidth().
    double BinWidth() const { return m_binWidth; }
    /// The level of each bin in dBFS (minus infinity where there is no energy).
    const std::vector<double>& Levels() const { return m_levels; }
    /// The strongest local maxima above -120 dBFS, strongest first, at most `count`.
    std::vector<SpectralPeak> StrongestPeaks(std::size_t count) const;
    /// Why the spectrum could not be computed, as a sentence for the user ("The spectrum
    /// needs libfftw3.so.3, which could not be loaded: ..."); empty when it was.
    const std::string& Error() const { return m_error; }

private:
    // The spectrum over the segments of `layout`, segment s at segment(s).
    static MagnitudeSpectrum FromSegments(
        const Segments& layout, double sampleRate,
        const std::function<const std::int16_t*(std::size_t)>& segment);

    double m_binWidth = 0;
    std::vector<double> m_levels;
    std::string m_error;
};

}  // namespace brimsol

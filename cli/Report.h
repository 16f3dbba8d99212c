// The report of brimsol-render --report: what a wave file holds, as "key: value" lines (or JSON)
// for scripts. Levels in dBFS (full scale 32767), frequencies in Hz.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/LevelReport.h"
#include "analysis/MagnitudeSpectrum.h"
#include "analysis/SoundReadouts.h"

namespace brimsol {

/// What the report says of a wave file, before it is worded as text or as JSON.
struct SoundReport {
    std::uint64_t samples = 0;
    std::uint32_t sampleRate = 0;
    LevelReport levels;
    /// The strongest peaks, strongest first; empty when `spectrumError` is set.
    std::vector<SpectralPeak> peaks;
    /// Why the spectrum could not be computed (no FFTW); empty when it was.
    std::string spectrumError;
    /// RMS, crest factor and loudness.
    SoundReadouts readouts;
};

/// The report's "key: value" lines (FormatSoundReport's words) of `report`; the lines stop
/// before the spectral peaks when the spectrum could not be computed.
std::string FormatReportText(const SoundReport& report);

/// Why the report is incomplete: the spectrum's error, then the loudness's sentence; empty
/// when the report is whole.
std::string ReportError(const SoundReport& report);

/// The keys of the text report as JSON members, each line ",\n  " before it, for an object
/// that the caller opens and closes: "samples", "sample_rate", "peak_dbfs" (null for -inf),
/// "clamped_samples", and "spectral_peaks" as [{"frequency_hz", "level_dbfs"}, ...] (null,
/// with "spectrum_error", when the spectrum could not be computed), then the readouts'
/// "rms_dbfs", "crest_db" and "loudness_lufs" (null for -inf and nan; null with
/// "loudness_error" when the loudness could not be measured). The numbers carry the digits
/// of the text report.
std::string FormatReportJsonMembers(const SoundReport& report);

/// Reads the file at `path` as StreamReport does into `report`. False, with `error`, when the
/// file cannot be read.
bool MeasureWaveFile(const std::string& path, SoundReport& report, std::string& error);

/// Reads the samples of a PCM mono 16-bit wave file of any rate. False, with `error` naming
/// the file and the problem, for anything else.
bool ReadReportSamples(const std::string& path, std::vector<std::int16_t>& samples,
                       std::uint32_t& sampleRate, std::string& error);

/// The report of `samples` at `sampleRate`:
///   samples: N            sample_rate: HZ         peak_dbfs: X.X (or -inf)
///   clamped_samples: N    (samples at 32767 or -32768)
///   spectral_peak_K: F.F Hz L.L dBFS   for K = 1 to 10, strongest first (fewer when the
///                                      spectrum has fewer peaks above -120 dBFS)
///   rms_dbfs, crest_db, loudness_lufs  (FormatReadoutReport)
/// When the spectrum cannot be computed (no FFTW), the spectral peaks are left out, and
/// without libebur128 the loudness; `error` then says why; otherwise it is left alone.
std::string FormatSoundReport(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate,
                              std::string& error);

/// The report of the file at `path`, as FormatSoundReport words it, read in blocks of at
/// most 2,000,000 bytes and keeping only the samples that the spectrum looks at (at most 64
/// segments of 65536 samples), so that a file of any length takes less than 16 MB. False,
/// with `error`, when the file cannot be read; when the spectrum cannot be computed, true
/// with the levels in `report` and `error` saying why.
bool StreamReport(const std::string& path, std::string& report, std::string& error);

/// Writes the report of the file at `path` to `out` (StreamReport); false with `error` when the
/// file cannot be read (nothing written) or the spectrum cannot be computed (the levels written).
bool ReportOnWaveFile(const std::string& path, std::ostream& out, std::string& error);

}  // namespace brimsol

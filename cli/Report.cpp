/*
 * Measures a 16-bit mono PCM wave file and words the result as a report. OpenReportFile checks the
 * format. ForEachBlock turns raw data bytes into blocks of samples. MeasureWaveFile folds each
 * block into running levels and a readout meter, and copies out only the samples the spectrum's
 * segments need, then builds one SoundReport. FormatReportText and FormatReportJsonMembers word
 * that report as text lines or as JSON members. The JSON reuses the text readout lines, so both
 * forms carry the same digits. ReadReportSamples and FormatSoundReport instead work from samples
 * held whole in memory.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>

#include "Json.h"
#include "analysis/SoundReadouts.h"
#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol {

namespace {

constexpr std::size_t kReportedPeaks = 10;
constexpr std::uint16_t kPcm = 1;  // WAVE_FORMAT_PCM

// Opens a PCM mono 16-bit wave file for reading, standing at its first data byte.
bool OpenReportFile(CRiffWaveFile& file, const std::string& path, std::uint32_t& sampleRate,
                    std::string& error) {
    if (!Succeeded(file.OpenWave(path.c_str(), nullptr, kWaveModeRead))) {
        error = path + ": " + file.LastError().Describe();
        return false;
    }
    const WaveFormatEx format = file.FormatRecord();
    // A zero rate is rejected along with the wrong formats, so callers never see a sample rate of
    // 0.
    if (format.wFormatTag != kPcm || format.nChannels != 1 || format.wBitsPerSample != 16 ||
        format.nSamplesPerSec == 0) {
        error = path + ": not a 16-bit mono PCM wave file";
        return false;
    }
    sampleRate = format.nSamplesPerSec;
    return true;
}

// Hands every block of samples of the open file to `take(samples, count)`, in order, each
// block at most kMaxWaveReadBytes / 2 samples (a sample's two bytes may lie in two reads).
template <class Take>
bool ForEachBlock(CRiffWaveFile& file, const std::string& path, std::string& error, Take take) {
    std::vector<std::uint8_t> block(kMaxWaveReadBytes);
    std::vector<std::int16_t> samples;
    // The extra slot is room for the sample that a low byte carried over from the previous read
    // completes.
    samples.reserve(kMaxWaveReadBytes / 2 + 1);
    bool hasLow = false;
    std::uint8_t low = 0;
    for (;;) {
        std::uint32_t got = 0;
        if (!Succeeded(file.ReadDataBytes(block.data(), &got))) {
            error = path + ": " + file.LastError().Describe();
            return false;
        }
        // A final odd byte left waiting in `low` is dropped.
        if (got == 0) return true;
        samples.clear();
        for (std::uint32_t i = 0; i < got; ++i) {  // low byte first, across block ends
            if (!hasLow) {
                low = block[i];
            } else {
                // Little-endian: low 0x34 and high 0x12 give 0x1234. Low 0xff and high 0xff give
                // 0xffff, which becomes -1 through the int16 cast.
                samples.push_back(
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (block[i] << 8))));
            }
            hasLow = !hasLow;
        }
        // A read of one byte that only sets `low` hands `take` a block of zero samples.
        take(samples.data(), samples.size());
    }
}

// The report of `count` samples from their levels and spectrum.
SoundReport MakeReport(const LevelReport& levels, std::uint64_t count, std::uint32_t sampleRate,
                       const MagnitudeSpectrum& spectrum, const SoundReadouts& readouts) {
    SoundReport report;
    report.readouts = readouts;
    report.samples = count;
    report.sampleRate = sampleRate;
    report.levels = levels;
    report.spectrumError = spectrum.Error();
    // Peaks are asked for only when the spectrum has no error, so `peaks` stays empty on failure.
    if (report.spectrumError.empty()) report.peaks = spectrum.StrongestPeaks(kReportedPeaks);
    return report;
}

// The text report's "%.1f" of a frequency.
std::string FormatHertz(double frequency) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", frequency);
    return text;
}

// A level as a JSON number with the text report's digits; null for silence (-inf).
std::string JsonDbfs(double dbfs) {
    const std::string text = FormatDbfs(dbfs);
    // FormatDbfs writes silence as "-inf", which JSON cannot hold.
    return text == "-inf" ? "null" : text;
}

}  // namespace

std::string FormatReportText(const SoundReport& report) {
    std::string out;
    out += "samples: " + std::to_string(report.samples) + "\n";
    out += "sample_rate: " + std::to_string(report.sampleRate) + "\n";
    out += "peak_dbfs: " + FormatDbfs(report.levels.PeakDbfs()) + "\n";
    out += "clamped_samples: " + std::to_string(report.levels.clampedCount) + "\n";
    for (std::size_t k = 0; k < report.peaks.size(); ++k) {
        out += "spectral_peak_" + std::to_string(k + 1) + ": " +
               FormatHertz(report.peaks[k].frequency) + " Hz " +
               FormatDbfs(report.peaks[k].levelDbfs) + " dBFS\n";
    }
    // The readout error is dropped here. ReportError collects it instead.
    std::string unused;
    return out + FormatReadoutReport(report.readouts, unused);
}

std::string ReportError(const SoundReport& report) {
    std::string error = report.spectrumError;
    // Starting from the spectrum's error lets FormatReadoutReport add the loudness sentence after
    // it.
    FormatReadoutReport(report.readouts, error);
    return error;
}

std::string FormatReportJsonMembers(const SoundReport& report) {
    std::string out;
    out += ",\n  \"samples\": " + std::to_string(report.samples);
    out += ",\n  \"sample_rate\": " + std::to_string(report.sampleRate);
    out += ",\n  \"peak_dbfs\": " + JsonDbfs(report.levels.PeakDbfs());
    out += ",\n  \"clamped_samples\": " + std::to_string(report.levels.clampedCount);
    if (!report.spectrumError.empty()) {
        out += ",\n  \"spectral_peaks\": null,\n  \"spectrum_error\": " +
               JsonString(report.spectrumError);
    } else {
        out += ",\n  \"spectral_peaks\": [";
        for (std::size_t k = 0; k < report.peaks.size(); ++k) {
            out += std::string(k == 0 ? "" : ",") +
                   "\n    {\"frequency_hz\": " + FormatHertz(report.peaks[k].frequency) +
                   ", \"level_dbfs\": " + JsonDbfs(report.peaks[k].levelDbfs) + "}";
        }
        // No peaks gives "[]". Otherwise each peak is on its own line, and the bracket closes on a
        // new line.
        out += report.peaks.empty() ? "]" : "\n  ]";
    }
    // The readouts' own lines, with their digits; -inf and nan, which JSON lacks, as null.
    std::string unused;
    const std::string readouts = FormatReadoutReport(report.readouts, unused);
    bool loudness = false;
    for (std::size_t at = 0; at < readouts.size();) {
        // The last line may lack '\n', so find returns npos. The min clamps it to size, and `at`
        // then passes the end, which stops the loop.
        const std::size_t end = std::min(readouts.find('\n', at), readouts.size());
        const std::string line = readouts.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        // Records whether the readouts wrote a loudness line. If they did not, the null plus
        // loudness_error members are added below.
        loudness = loudness || key == "loudness_lufs";
        out += ",\n  " + JsonString(key) + ": " +
               (value == "-inf" || value == "nan" ? std::string("null") : value);
    }
    if (!loudness) {
        out += ",\n  \"loudness_lufs\": null,\n  \"loudness_error\": " +
               JsonString(report.readouts.loudnessError);
    }
    return out;
}

bool StreamReport(const std::string& path, std::string& report, std::string& error) {
    SoundReport measured;
    if (!MeasureWaveFile(path, measured, error)) return false;
    report = FormatReportText(measured);
    const std::string failure = ReportError(measured);
    // A partial report still returns true. The caller sees the failure as a non-empty `error`.
    if (!failure.empty()) error = failure;
    return true;
}

bool MeasureWaveFile(const std::string& path, SoundReport& report, std::string& error) {
    CRiffWaveFile file;
    std::uint32_t rate = 0;
    if (!OpenReportFile(file, path, rate, error)) return false;
    // The reader stops at the data chunk's end or fails: the chunk's size is the count.
    const std::uint64_t count = file.RemainingDataBytes() / 2;
    const MagnitudeSpectrum::Segments layout = MagnitudeSpectrum::SegmentsOf(count);
    // Holds only the starts × length samples the spectrum reads, not the whole file.
    std::vector<std::int16_t> segments(layout.starts.size() * layout.length);

    LevelReport levels;
    ReadoutMeter readouts(rate);
    std::uint64_t position = 0;  // index of the block's first sample in the file
    const auto take = [&](const std::int16_t* samples, std::size_t n) {
        readouts.Add(samples, n);
        const LevelReport block = MeasureLevels(samples, n);
        levels.peakMagnitude = std::max(levels.peakMagnitude, block.peakMagnitude);
        // Only the first block with a clamped sample sets firstClamped, made absolute by adding
        // the block's position.
        if (levels.clampedCount == 0 && block.clampedCount > 0) {
            levels.firstClamped = position + block.firstClamped;
        }
        levels.clampedCount += block.clampedCount;
        // The parts of the spectrum's segments that lie in this block.
        const std::uint64_t end = position + n;
        for (std::size_t s = 0; s < layout.starts.size(); ++s) {
            // The overlap of a segment with the block. For a segment starting at 60000 with length
            // 65536 and a block of 0..100000, samples 60000..99999 go to the segment's offsets
            // 0..39999.
            const std::uint64_t from = std::max<std::uint64_t>(layout.starts[s], position);
            const std::uint64_t to = std::min<std::uint64_t>(layout.starts[s] + layout.length, end);
            if (from >= to) continue;
            std::copy(samples + (from - position), samples + (to - position),
                      segments.begin() + static_cast<std::ptrdiff_t>(s * layout.length +
                                                                     (from - layout.starts[s])));
        }
        position = end;
    };
    if (!ForEachBlock(file, path, error, take)) return false;
    levels.sampleCount = position;
    // A sample count other than the chunk's promised count would leave segments partly filled, so
    // the measurement fails.
    if (position != count) {
        error = path + ": the data chunk changed while it was read";
        return false;
    }
    const MagnitudeSpectrum spectrum =
        MagnitudeSpectrum::ComputeFromSegments(segments.data(), count, rate);
    report = MakeReport(levels, count, rate, spectrum, readouts.Result());
    return true;
}

bool ReadReportSamples(const std::string& path, std::vector<std::int16_t>& samples,
                       std::uint32_t& sampleRate, std::string& error) {
    CRiffWaveFile file;
    if (!OpenReportFile(file, path, sampleRate, error)) return false;
    samples.clear();
    // The whole file is kept in memory, with no cap on its length.
    return ForEachBlock(file, path, error, [&samples](const std::int16_t* block, std::size_t n) {
        samples.insert(samples.end(), block, block + n);
    });
}

std::string FormatSoundReport(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate,
                              std::string& error) {
    const LevelReport levels = MeasureLevels(samples.data(), samples.size());
    const MagnitudeSpectrum spectrum =
        MagnitudeSpectrum::Compute(samples.data(), samples.size(), sampleRate);
    const SoundReport report =
        MakeReport(levels, samples.size(), sampleRate, spectrum,
                   MeasureReadouts(samples.data(), samples.size(), sampleRate));
    const std::string failure = ReportError(report);
    if (!failure.empty()) error = failure;
    return FormatReportText(report);
}

bool ReportOnWaveFile(const std::string& path, std::ostream& out, std::string& error) {
    std::string report;
    std::string spectrumError;
    // One string receives both a read failure and a spectrum failure. Only the return value tells
    // them apart.
    if (!StreamReport(path, report, spectrumError)) {
        error = spectrumError;
        return false;
    }
    // The report is written before the spectrum error is returned, so the levels reach `out` even
    // when the result is false.
    out << report << std::flush;
    if (!out) {
        error = "cannot write the report to standard output";
        return false;
    }
    if (!spectrumError.empty()) {
        error = spectrumError;
        return false;
    }
    return true;
}

}  // namespace brimsol

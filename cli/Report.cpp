#include "Report.h"

#include <algorithm>
#include <cstdio>

#include "analysis/LevelReport.h"
#include "analysis/MagnitudeSpectrum.h"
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
    samples.reserve(kMaxWaveReadBytes / 2 + 1);
    bool hasLow = false;
    std::uint8_t low = 0;
    for (;;) {
        std::uint32_t got = 0;
        if (!Succeeded(file.ReadDataBytes(block.data(), &got))) {
            error = path + ": " + file.LastError().Describe();
            return false;
        }
        if (got == 0) return true;
        samples.clear();
        for (std::uint32_t i = 0; i < got; ++i) {  // low byte first, across block ends
            if (!hasLow) {
                low = block[i];
            } else {
                samples.push_back(
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (block[i] << 8))));
            }
            hasLow = !hasLow;
        }
        take(samples.data(), samples.size());
    }
}

// The report's lines from the levels, the spectrum and the readouts of `count` samples.
std::string FormatReport(const LevelReport& levels, std::uint64_t count, std::uint32_t sampleRate,
                         const MagnitudeSpectrum& spectrum, const SoundReadouts& readouts,
                         std::string& error) {
    std::string out;
    out += "samples: " + std::to_string(count) + "\n";
    out += "sample_rate: " + std::to_string(sampleRate) + "\n";
    out += "peak_dbfs: " + FormatDbfs(levels.PeakDbfs()) + "\n";
    out += "clamped_samples: " + std::to_string(levels.clampedCount) + "\n";
    if (!spectrum.Error().empty()) {
        error = spectrum.Error();
        return out + FormatReadoutReport(readouts, error);
    }
    const std::vector<SpectralPeak> peaks = spectrum.StrongestPeaks(kReportedPeaks);
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "spectral_peak_%zu: %.1f Hz %s dBFS\n", k + 1,
                      peaks[k].frequency, FormatDbfs(peaks[k].levelDbfs).c_str());
        out += line;
    }
    return out + FormatReadoutReport(readouts, error);
}

}  // namespace

bool StreamReport(const std::string& path, std::string& report, std::string& error) {
    CRiffWaveFile file;
    std::uint32_t rate = 0;
    if (!OpenReportFile(file, path, rate, error)) return false;
    // The reader stops at the data chunk's end or fails: the chunk's size is the count.
    const std::uint64_t count = file.RemainingDataBytes() / 2;
    const MagnitudeSpectrum::Segments layout = MagnitudeSpectrum::SegmentsOf(count);
    std::vector<std::int16_t> segments(layout.starts.size() * layout.length);

    LevelReport levels;
    ReadoutMeter readouts(rate);
    std::uint64_t position = 0;  // index of the block's first sample in the file
    const auto take = [&](const std::int16_t* samples, std::size_t n) {
        readouts.Add(samples, n);
        const LevelReport block = MeasureLevels(samples, n);
        levels.peakMagnitude = std::max(levels.peakMagnitude, block.peakMagnitude);
        if (levels.clampedCount == 0 && block.clampedCount > 0) {
            levels.firstClamped = position + block.firstClamped;
        }
        levels.clampedCount += block.clampedCount;
        // The parts of the spectrum's segments that lie in this block.
        const std::uint64_t end = position + n;
        for (std::size_t s = 0; s < layout.starts.size(); ++s) {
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
    if (position != count) {
        error = path + ": the data chunk changed while it was read";
        return false;
    }
    const MagnitudeSpectrum spectrum =
        MagnitudeSpectrum::ComputeFromSegments(segments.data(), count, rate);
    report = FormatReport(levels, count, rate, spectrum, readouts.Result(), error);
    return true;
}

bool ReadReportSamples(const std::string& path, std::vector<std::int16_t>& samples,
                       std::uint32_t& sampleRate, std::string& error) {
    CRiffWaveFile file;
    if (!OpenReportFile(file, path, sampleRate, error)) return false;
    samples.clear();
    return ForEachBlock(file, path, error, [&samples](const std::int16_t* block, std::size_t n) {
        samples.insert(samples.end(), block, block + n);
    });
}

std::string FormatSoundReport(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate,
                              std::string& error) {
    const LevelReport levels = MeasureLevels(samples.data(), samples.size());
    const MagnitudeSpectrum spectrum =
        MagnitudeSpectrum::Compute(samples.data(), samples.size(), sampleRate);
    return FormatReport(levels, samples.size(), sampleRate, spectrum,
                        MeasureReadouts(samples.data(), samples.size(), sampleRate), error);
}

bool ReportOnWaveFile(const std::string& path, std::ostream& out, std::string& error) {
    std::string report;
    std::string spectrumError;
    if (!StreamReport(path, report, spectrumError)) {
        error = spectrumError;
        return false;
    }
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

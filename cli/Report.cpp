#include "Report.h"

#include <cstdio>

#include "analysis/LevelReport.h"
#include "analysis/MagnitudeSpectrum.h"
#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol {

namespace {

constexpr std::size_t kReportedPeaks = 10;
constexpr std::uint16_t kPcm = 1;  // WAVE_FORMAT_PCM

}  // namespace

bool ReadReportSamples(const std::string& path, std::vector<std::int16_t>& samples,
                       std::uint32_t& sampleRate, std::string& error) {
    CRiffWaveFile file;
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
    samples.clear();
    std::vector<std::uint8_t> block(kMaxWaveReadBytes);
    bool hasLow = false;
    std::uint8_t low = 0;
    for (;;) {
        std::uint32_t got = 0;
        if (!Succeeded(file.ReadDataBytes(block.data(), &got))) {
            error = path + ": " + file.LastError().Describe();
            return false;
        }
        if (got == 0) break;
        for (std::uint32_t i = 0; i < got; ++i) {  // low byte first, across block ends
            if (!hasLow) {
                low = block[i];
            } else {
                samples.push_back(
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (block[i] << 8))));
            }
            hasLow = !hasLow;
        }
    }
    return true;
}

std::string FormatSoundReport(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate,
                              std::string& error) {
    const LevelReport levels = MeasureLevels(samples.data(), samples.size());
    std::string out;
    out += "samples: " + std::to_string(samples.size()) + "\n";
    out += "sample_rate: " + std::to_string(sampleRate) + "\n";
    out += "peak_dbfs: " + FormatDbfs(levels.PeakDbfs()) + "\n";
    out += "clamped_samples: " + std::to_string(levels.clampedCount) + "\n";
    const MagnitudeSpectrum spectrum =
        MagnitudeSpectrum::Compute(samples.data(), samples.size(), sampleRate);
    if (!spectrum.Error().empty()) {
        error = spectrum.Error();
        return out;
    }
    const std::vector<SpectralPeak> peaks = spectrum.StrongestPeaks(kReportedPeaks);
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "spectral_peak_%zu: %.1f Hz %s dBFS\n", k + 1,
                      peaks[k].frequency, FormatDbfs(peaks[k].levelDbfs).c_str());
        out += line;
    }
    return out;
}

bool ReportOnWaveFile(const std::string& path, std::ostream& out, std::string& error) {
    std::vector<std::int16_t> samples;
    std::uint32_t rate = 0;
    if (!ReadReportSamples(path, samples, rate, error)) return false;
    std::string spectrumError;
    out << FormatSoundReport(samples, rate, spectrumError) << std::flush;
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

/*
 * Turns one row of a tone table into a voice: it checks the settings, loads the sources the row
 * names through the run's cache with warnings for empty or unusual files, and fills the voice's
 * arrays from the row's cells. LastRowNaming, computed before any row is read, lets
 * ReleaseRowSources drop each source after the last row that names it. Per row, the table render
 * calls LoadRowSources, AddFormatWarnings and RowVoice, and calls ReleaseRowSources once that
 * row's batch is rendered.
 */
#include "RowVoices.h"

#include <cmath>
#include <optional>

#include "job/DialogFields.h"
#include "job/RowParameters.h"
#include "sources/SampleSources.h"
#include "sources/SourceFormat.h"

namespace brimsol {

namespace {

// The reason of a named source that gave no samples when the reader names none.
constexpr char kHoldsNoSamples[] = "the file holds no samples";

// Why a named source gave no samples.
std::string NoSamplesReason(const WaveError& problem) {
    // None means the reader gave no reason; an empty description falls back to the same text.
    if (problem.kind == WaveErrorKind::None) return kHoldsNoSamples;
    std::string reason = problem.Describe();
    return reason.empty() ? std::string(kHoldsNoSamples) : reason;
}

// The columns of a row that name sources: the shape only when it is not sine partials.
std::vector<int> SourceColumns(const ToneTable& table, int row) {
    std::vector<int> columns;
    // A shape naming sine partials opens no file, so that column is left out; both modulation
    // columns are listed even when their cells are empty.
    if (!IsSineShapeName(table.CellText(row, kColWaveFile))) columns.push_back(kColWaveFile);
    columns.push_back(kColAmModulation);
    columns.push_back(kColFmModulation);
    return columns;
}

const SampleSource* LoadNamedSource(const ToneTable& table, int row, int column,
                                    SampleSourceCache& cache, const MakeWaveProgress& progress,
                                    std::vector<SourceWarning>& warnings) {
    const std::string& name = table.CellText(row, column);
    if (name.empty()) return &RowSources::kAbsentSource;  // absent: nothing is opened
    WaveError problem;
    const SampleSource& source = cache.Load(name, &problem, progress.cancel);
    // Only a present source with zero samples is warned about; an empty result caused by a cancel
    // is not reported, since LoadRowSources then ends the row.
    if (source.IsPresent() && source.sampleCount == 0 && problem.kind != WaveErrorKind::Cancelled) {
        warnings.push_back(SourceWarning{row, column, name, NoSamplesReason(problem)});
    }
    return &source;
}

}  // namespace

// Default-constructed: the empty source that every RowSources pointer starts at and that each
// blank cell maps to.
const SampleSource RowSources::kAbsentSource{};

bool IsCancelled(const MakeWaveProgress& progress) {
    // A null cancel pointer means the run cannot be cancelled.
    return progress.cancel != nullptr && progress.cancel->load(std::memory_order_relaxed);
}

bool CheckSettings(const MakeWaveSettings& settings, std::string& message) {
    // Written as a negated range test so that a NaN duration fails too.
    if (!(settings.duration >= kMinDuration && settings.duration <= kMaxDuration)) {
        message = NumberRangeMessage(kMinDuration, kMaxDuration);
        return false;
    }
    if (settings.harmonicN < kMinHarmonicN || settings.harmonicN > kMaxHarmonicN) {
        message = IntegerRangeMessage(kMinHarmonicN, kMaxHarmonicN);
        return false;
    }
    if (!std::isfinite(settings.volumeAdjust)) {
        message = kMsgEnterNumber;
        return false;
    }
    if (settings.sampleRate < kMinSampleRate || settings.sampleRate > kMaxSampleRate) {
        message = IntegerRangeMessage(kMinSampleRate, kMaxSampleRate);
        return false;
    }
    // Both fades take the same NaN-rejecting check, from 0 to kMaxFadeMs.
    for (const double fade : {settings.fadeInMs, settings.fadeOutMs}) {
        if (!(fade >= 0.0 && fade <= kMaxFadeMs)) {
            message = NumberRangeMessage(0.0, kMaxFadeMs);
            return false;
        }
    }
    // Dither is accepted only with the precise mix into integer samples; with the classic mix or
    // float samples it is refused.
    if (settings.dither &&
        (settings.mix != SoundMix::Precise || settings.format == SampleFormat::Float32)) {
        message = "TPDF dither needs the precise mix into 16-bit or 24-bit samples.";
        return false;
    }
    return true;
}

std::unordered_map<std::string, int> LastRowNaming(const ToneTable& table, int last) {
    std::unordered_map<std::string, int> lastRow;
    // Later rows overwrite earlier ones, so each name ends with its largest row: a file named in
    // rows 2 and 5 maps to 5. Rows run from 1 to `last`.
    for (int row = 1; row <= last; ++row) {
        for (int column : SourceColumns(table, row)) {
            const std::string& name = table.CellText(row, column);
            if (!name.empty()) lastRow[name] = row;
        }
    }
    return lastRow;
}

bool LoadRowSources(const ToneTable& table, int row, const MakeWaveProgress& progress,
                    SampleSourceCache& cache, RowSources& sources,
                    std::vector<SourceWarning>& warnings) {
    for (int column : SourceColumns(table, row)) {
        const SampleSource* source = LoadNamedSource(table, row, column, cache, progress, warnings);
        // Checked after each source, so a cancel during a long read stops before the next file;
        // sources already loaded stay in the cache.
        if (IsCancelled(progress)) return false;
        if (column == kColWaveFile) {
            sources.shape = source;
            // The peak is taken once, at load time, and kept with the sources for the voice.
            sources.shapePeak = PeakMagnitude(*source);
        } else if (column == kColAmModulation) {
            sources.amplitudeModulation = source;
        } else {
            sources.frequencyModulation = source;
        }
    }
    return true;
}

void AddFormatWarnings(const ToneTable& table, int row, std::vector<SourceWarning>& warnings) {
    for (int column : SourceColumns(table, row)) {
        const std::string& name = table.CellText(row, column);
        if (std::optional<std::string> format = DescribeUnusualSourceFormat(name))
            warnings.push_back(SourceWarning{row, column, name, std::move(*format)});
    }
}

void ReleaseRowSources(const ToneTable& table, int row,
                       const std::unordered_map<std::string, int>& lastRow,
                       SampleSourceCache& cache) {
    for (int column : SourceColumns(table, row)) {
        const std::string& name = table.CellText(row, column);
        const auto found = lastRow.find(name);
        // A file is released only at the last row naming it: with lastRow mapping a file to 5, row
        // 2 leaves it cached for rows up to 5.
        if (found != lastRow.end() && found->second == row) cache.Release(name);
    }
}

VoiceParams RowVoice(const ToneTable& table, int row, const MakeWaveSettings& settings,
                     const RowSources& sources, std::vector<double>& frequencies,
                     std::vector<double>& amplitudes, std::vector<double>& phases) {
    // Each array must hold kHarmonicCount values; the voice below points into them through their
    // data pointers.
    FillRowParameters(table, row, settings.harmonicN, frequencies.data(), amplitudes.data(),
                      phases.data());
    VoiceParams voice;
    voice.harmonicCount = kHarmonicCount;
    voice.frequencies = frequencies.data();
    voice.amplitudes = amplitudes.data();
    voice.phases = phases.data();
    voice.shape = sources.shape;
    voice.shapePeak = sources.shapePeak;
    voice.amplitudeModulation = sources.amplitudeModulation;
    voice.frequencyModulation = sources.frequencyModulation;
    voice.volumeAdjust = settings.volumeAdjust;
    voice.sampleRate = settings.sampleRate;
    return voice;
}

}  // namespace brimsol

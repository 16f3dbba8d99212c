// Rows of a tone table as voices: the settings' check, the sources a row names (read through
// the run's cache) and the voice over them. Shared by the Make Wave File job and the
// rendering into memory, so that both hear the same rows.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "job/JobTypes.h"
#include "render/SampleSource.h"
#include "render/VoiceParams.h"
#include "sources/SampleSourceCache.h"
#include "table/ToneTable.h"

namespace brimsol {

/// Whether the user asked to stop.
bool IsCancelled(const MakeWaveProgress& progress);

/// The settings' own check, with the messages of the dialog's fields: false with `message`
/// set when the duration, Harmonic N or the volume adjustment is not admitted.
bool CheckSettings(const MakeWaveSettings& settings, std::string& message);

/// The three sources of one row, kept by the run's cache, and the shape's peak. An absent
/// source points at an empty one.
struct RowSources {
    const SampleSource* shape = &kAbsentSource;
    const SampleSource* amplitudeModulation = &kAbsentSource;
    const SampleSource* frequencyModulation = &kAbsentSource;
    std::uint16_t shapePeak = 0;
    static const SampleSource kAbsentSource;
};

/// The last row up to `last` that names each source, so that a source's buffer can be freed
/// as soon as no later row needs it.
std::unordered_map<std::string, int> LastRowNaming(const ToneTable& table, int last);

/// Loads the named sources of `row` through `cache` into `sources`, adding a warning for each
/// named file that gives no samples. False when a cancel came while they were read.
bool LoadRowSources(const ToneTable& table, int row, const MakeWaveProgress& progress,
                    SampleSourceCache& cache, RowSources& sources,
                    std::vector<SourceWarning>& warnings);

/// Adds a warning for each source named in `row` whose format is not 16-bit PCM, with the
/// format in words as its reason.
void AddFormatWarnings(const ToneTable& table, int row, std::vector<SourceWarning>& warnings);

/// Frees the sources that no row after `row` names (`lastRow` from LastRowNaming).
void ReleaseRowSources(const ToneTable& table, int row,
                       const std::unordered_map<std::string, int>& lastRow,
                       SampleSourceCache& cache);

/// The voice of `row` over `sources`; the arrays (kHarmonicCount each) are filled here and,
/// like the sources, must outlive the voice.
VoiceParams RowVoice(const ToneTable& table, int row, const MakeWaveSettings& settings,
                     const RowSources& sources, std::vector<double>& frequencies,
                     std::vector<double>& amplitudes, std::vector<double>& phases);

}  // namespace brimsol

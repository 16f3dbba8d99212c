// The values a render of a tone table takes and gives, shared by the Make Wave File job, the
// render into memory and their callers: the settings, the progress and cancel hooks, the
// result with its warnings, and the words of those warnings. Nothing here renders.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/SampleRules.h"
#include "wave/SampleFormat.h"

namespace brimsol {

/// How the voices' contributions become samples: rounded and saturated into 16 bits after
/// every partial (classic), or summed in a double per sample and rounded once (precise).
enum class SoundMix { Classic, Precise };

struct MakeWaveSettings {
    double duration = 1.0;             // seconds, 0.001 to 1000
    std::int32_t harmonicN = 1;        // 1 to 100
    double volumeAdjust = 1.0;         // any number
    std::uint32_t sampleRate = 96000;  // Hz, 8000 to 384000
    SampleFormat format = SampleFormat::Pcm16;
    SoundMix mix = SoundMix::Classic;
    bool dither = false;  // TPDF dither; the precise mix into 16 or 24 bits only
    std::uint32_t ditherSeed = 1;
    double fadeInMs = 0.0;  // milliseconds, 0 to 1000000; cut to the sound
    double fadeOutMs = 0.0;
    FadeShape fadeShape = FadeShape::RaisedCosine;
    /// Replace an output file that has other hard links; they keep the old contents. Off, such
    /// a file is refused with a message and left as it is.
    bool replaceLinkedFile = false;
    /// Not -1: write the wave file into this open, empty file without a name (a scratch file
    /// for standard output) instead of replacing the output path, which then only names it in
    /// messages. The descriptor stays the caller's.
    int outputDescriptor = -1;
};

/// A named source that gave no samples.
struct SourceWarning {
    int row = 0;
    int column = 0;  // kColWaveFile, kColAmModulation or kColFmModulation
    std::string file;
    std::string reason;  // e.g. "No such file or directory", "not a RIFF WAVE file"
};

struct MakeWaveResult {
    enum class Status { Written, Cancelled, Failed };
    Status status = Status::Failed;
    std::string message;  // for Failed: names the path and the reason
    /// The samples of the output: the sound's length for a file, the samples asked for (at
    /// most the sound's length) for a render into memory.
    std::uint32_t sampleCount = 0;
    std::vector<SourceWarning> warnings;
    /// Named sources whose format chunk says something other than 16-bit PCM: they are read
    /// as 16-bit samples all the same. `reason` is what the chunk says ("24-bit PCM").
    std::vector<SourceWarning> formatWarnings;
};

/// What a render into memory gives: the same as the file's result, status Written once every
/// sample asked for is rendered.
using MemoryRenderResult = MakeWaveResult;

struct MakeWaveProgress {
    /// Called between blocks with the fraction done, 0 to 1; may be empty. Runs on the
    /// job's thread.
    std::function<void(double)> report;
    /// When set and true, the job stops at the next block and writes nothing.
    const std::atomic<bool>* cancel = nullptr;
};

/// The words of a source that gave no samples, the same in both programs: row 1, column
/// "AM modulation": cannot read "am.wav": No such file or directory
std::string DescribeSourceWarning(const SourceWarning& warning);

/// The words of a format warning, the same in both programs: row 1, column "Wave file name":
/// "s24.wav" is 24-bit PCM; read as 16-bit samples
std::string DescribeFormatWarning(const SourceWarning& warning);

/// trunc(duration * 96000 + 0.5).
std::uint32_t SampleCountForDuration(double duration);

/// True when `settings` render exactly as the classic mix at 96000 Hz into 16 bits without
/// fades: the settings of every table before the sound settings.
bool IsPlainSound(const MakeWaveSettings& settings);

}  // namespace brimsol

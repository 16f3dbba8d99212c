/*
 * Builds the words of the two kinds of source warning, turns a duration into a sample count at the
 * render rate, and tests whether settings leave the sound exactly as a table without sound
 * settings renders it.
 */
#include "job/JobTypes.h"

#include "files/MessageText.h"
#include "render/MixBuffer.h"
#include "table/ToneTable.h"

namespace brimsol {

namespace {

// row 1, column "AM modulation":
std::string Where(const SourceWarning& warning) {
    // The prefix shared by both warnings, with the column's words from the table's header.
    return "row " + std::to_string(warning.row) + ", column \"" +
           ToneTable::HeaderText(warning.column) + "\": ";
}

std::string Quoted(const std::string& file) {
    return "\"" + MessageText(file) + "\"";
}

}  // namespace

std::string DescribeSourceWarning(const SourceWarning& warning) {
    return Where(warning) + "cannot read " + Quoted(warning.file) + ": " + warning.reason;
}

std::string DescribeFormatWarning(const SourceWarning& warning) {
    return Where(warning) + Quoted(warning.file) + " is " + warning.reason +
           "; read as 16-bit samples";
}

// Rounds to the nearest sample at the render rate: 0.001 s gives 96.5, stored as 96; 1000 s gives
// 96000000.
std::uint32_t SampleCountForDuration(double duration) {
    const double count = duration * static_cast<double>(kSampleRate) + 0.5;
    // Only the admitted durations (0.001 to 1000) reach the job; anything else is clamped
    // rather than converted out of range.
    if (!(count >= 0.0)) return 0;
    if (count >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(count);
}

bool IsPlainSound(const MakeWaveSettings& settings) {
    // A fade counts as off unless it is above 0 ms, so a fade of 0 leaves the sound plain.
    return settings.sampleRate == kSampleRate && settings.format == SampleFormat::Pcm16 &&
           settings.mix == SoundMix::Classic && !settings.dither && !(settings.fadeInMs > 0.0) &&
           !(settings.fadeOutMs > 0.0);
}

}  // namespace brimsol

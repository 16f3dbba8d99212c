// The settings that a table file keeps beside its voices: the duration, the harmonic number N,
// the volume adjustment, whether the written file is played, and the sound settings (rate,
// format, mix, dither, fades). In the file each is one
// record before the header record: its name, then its value ("Duration (in seconds),2.5").
// Values stay text here, as the fields of the dialog hold them; their checks belong to the
// programs that use them.
#pragma once

#include <optional>
#include <string>

namespace brimsol {

inline constexpr char kSettingDuration[] = "Duration (in seconds)";
inline constexpr char kSettingHarmonicN[] = "Main Freq starts at harmonic N";
inline constexpr char kSettingVolumeAdjust[] = "Volume Adjust";
inline constexpr char kSettingPlayWaveFile[] = "Play Wave File";
// The sound settings, each written only when it differs from its default.
inline constexpr char kSettingSampleRate[] = "Sample rate (Hz)";
inline constexpr char kSettingSampleFormat[] = "Sample format";
inline constexpr char kSettingMix[] = "Mix";
inline constexpr char kSettingDither[] = "Dither";
inline constexpr char kSettingDitherSeed[] = "Dither seed";
inline constexpr char kSettingFadeIn[] = "Fade in (ms)";
inline constexpr char kSettingFadeOut[] = "Fade out (ms)";
inline constexpr char kSettingFadeShape[] = "Fade shape";

struct TableSettings {
    /// Each is empty when the file does not give it; the program's default then applies.
    std::optional<std::string> duration;
    std::optional<std::string> harmonicN;
    std::optional<std::string> volumeAdjust;
    std::optional<bool> playWaveFile;
    std::optional<std::string> sampleRate{};
    std::optional<std::string> sampleFormat{};
    std::optional<std::string> mix{};
    std::optional<std::string> dither{};
    std::optional<std::string> ditherSeed{};
    std::optional<std::string> fadeIn{};
    std::optional<std::string> fadeOut{};
    std::optional<std::string> fadeShape{};

    bool operator==(const TableSettings&) const = default;
};

/// The value of a "Play Wave File" record: yes/no, true/false, on/off or 1/0, ASCII case and
/// surrounding spaces ignored; nothing for any other text.
std::optional<bool> ReadSwitchText(const std::string& text);

}  // namespace brimsol

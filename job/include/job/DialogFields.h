// Reading and checking the three fields of the dialog (duration, harmonic number N, volume
// adjustment), shared by the desktop dialog and the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brimsol {

inline constexpr char kMsgEnterNumber[] = "Please enter a number.";
inline constexpr char kMsgEnterInteger[] = "Please enter an integer.";

/// Ranges of the duration (seconds, inclusive) and of the harmonic number N (inclusive).
inline constexpr double kMinDuration = 0.001;
inline constexpr double kMaxDuration = 1000.0;
inline constexpr std::int32_t kMinHarmonicN = 1;
inline constexpr std::int32_t kMaxHarmonicN = 100;

/// The number at the start of `text` (leading white space skipped, the rest ignored), or
/// nothing when the text does not begin with a number: optional sign, digits with at most
/// one '.', optional exponent. "inf", "nan", hex and numbers beyond the double range are not
/// numbers here.
std::optional<double> ReadFieldNumber(const std::string& text);
/// The decimal integer at the start of `text` (white space skipped, optional sign, digits;
/// "3.7" gives 3), or nothing; one beyond the 32-bit range is not an integer.
std::optional<std::int32_t> ReadFieldInteger(const std::string& text);

/// Ranges of the sound settings (inclusive): the sample rate in Hz, a fade in milliseconds,
/// the dither seed.
inline constexpr std::uint32_t kMinSampleRate = 8000;
inline constexpr std::uint32_t kMaxSampleRate = 384000;
inline constexpr double kMaxFadeMs = 1000000.0;
inline constexpr std::uint32_t kMaxDitherSeed = 4294967295u;

/// "Please enter a number between 0.001 and 1000."
std::string NumberRangeMessage(double low, double high);
/// "Please enter an integer between 1 and 100."
std::string IntegerRangeMessage(std::int32_t low, std::int32_t high);

struct FieldCheck {
    bool ok = false;
    double number = 0;  // the value read
    std::int32_t integer = 0;
    std::string message;  // the message to show when !ok
};

/// Duration: a number, 0.001 to 1000.
FieldCheck CheckDurationField(const std::string& text);
/// Harmonic number N: an integer, 1 to 100.
FieldCheck CheckHarmonicNField(const std::string& text);
/// Volume adjustment: any number.
FieldCheck CheckVolumeAdjustField(const std::string& text);

/// The sound settings. A rate and a seed are whole decimal integers and nothing else
/// (surrounding white space aside): `integer` holds the rate, `number` the seed. A fade is a
/// number as the duration is, in `number`. A named value is one of its names in any ASCII
/// letter case (surrounding white space aside), its index in `integer`: the formats "16-bit"
/// (also "16"), "24-bit" ("24"), "32-bit float" ("float"); the mixes "classic", "precise";
/// the dithers "none", "TPDF"; the fade shapes "raised cosine" ("cosine"), "linear".
FieldCheck CheckSampleRateField(const std::string& text);
FieldCheck CheckDitherSeedField(const std::string& text);
FieldCheck CheckFadeField(const std::string& text);
FieldCheck CheckSampleFormatField(const std::string& text);
FieldCheck CheckMixField(const std::string& text);
FieldCheck CheckDitherField(const std::string& text);
FieldCheck CheckFadeShapeField(const std::string& text);

/// "%.*g" with 15 significant digits: 1.0 shows as "1".
std::string FormatFieldNumber(double value);

/// The warning about a field's or an option's `text` whose number is followed by other text
/// that the check drops ("1,5" is read as 1): "\"1,5\" is read as 1", with `readAs` the
/// value as read and the text quoted as messages quote it. Empty when nothing but white
/// space follows the number.
std::string IgnoredTextWarning(const std::string& text, const std::string& readAs);

}  // namespace brimsol

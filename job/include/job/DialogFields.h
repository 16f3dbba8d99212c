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

/// "%.*g" with 15 significant digits: 1.0 shows as "1".
std::string FormatFieldNumber(double value);

/// The warning about a field's or an option's `text` whose number is followed by other text
/// that the check drops ("1,5" is read as 1): "\"1,5\" is read as 1", with `readAs` the
/// value as read and the text quoted as messages quote it. Empty when nothing but white
/// space follows the number.
std::string IgnoredTextWarning(const std::string& text, const std::string& readAs);

}  // namespace brimsol

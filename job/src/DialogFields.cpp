// Field reading as the dialog's data exchange does it: white space skipped, the number at the
// start taken, whatever follows ignored.
#include "job/DialogFields.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "files/MessageText.h"
#include "table/NumberScan.h"

namespace brimsol {

namespace {

// Used by FormatFieldNumber, so the range messages show 0.001 as "0.001" and 1000000 as "1000000",
// with no exponent or trailing zeros.
constexpr int kFieldDigits = 15;  // significant digits of "%.*g" in the fields

// Only spaces and tabs are stripped, from both ends; the view points into `text`, which must
// outlive it.
std::string_view TrimmedView(const std::string& text) {
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
    return view;
}

// The whole text as a decimal integer from 0 to `high`, or nothing.
std::optional<std::uint64_t> ReadWholeInteger(const std::string& text, std::uint64_t high) {
    // After trimming, any sign, '.', inner space or other character rejects the text; leading
    // zeros are allowed, so "008000" gives 8000.
    const std::string_view view = TrimmedView(text);
    if (view.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : view) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after every digit keeps `value` at most `high` before the next multiply, so the
        // 64-bit sum cannot overflow however long the text is: "384001" with high 384000 fails at
        // its last digit.
        if (value > high) return std::nullopt;
    }
    return value;
}

// Equal lengths are required, so a prefix never matches; only ASCII A to Z are folded to lower
// case, so "tpdf" matches "TPDF".
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The spellings of one named value, the first as messages name it.
struct NamedValue {
    std::initializer_list<const char*> spellings;
};

// The index of the value that `text` spells, or the message that lists the values.
FieldCheck CheckNamed(const std::string& text, std::initializer_list<NamedValue> values) {
    // The index counts values, not spellings: "24" and "24-bit" both give 1, held in both
    // `integer` and `number`. Empty or blank text matches nothing and gets the message.
    FieldCheck check;
    const std::string_view view = TrimmedView(text);
    std::int32_t index = 0;
    std::string list;
    for (const NamedValue& value : values) {
        for (const char* spelling : value.spellings) {
            if (SameLetters(view, spelling)) {
                check.ok = true;
                check.integer = index;
                check.number = index;
                return check;
            }
        }
        // Only the first spelling of each value is listed, with ", " between values and " or "
        // before the last: the formats give "Please enter 16-bit, 24-bit or 32-bit float." and the
        // mixes "Please enter classic or precise."
        const std::size_t last = values.size() - 1;
        list += index == 0 ? "" : (static_cast<std::size_t>(index) == last ? " or " : ", ");
        list += *value.spellings.begin();
        ++index;
    }
    check.message = "Please enter " + list + ".";
    return check;
}

}  // namespace

std::optional<double> ReadFieldNumber(const std::string& text) {
    // Only the scanned prefix is converted: "  2.5kg" gives 2.5.
    const std::string_view view = std::string_view(text).substr(CountLeadingSpace(text));
    const std::size_t length = ScanDecimalPrefix(view);
    if (length == 0) return std::nullopt;
    const double value = DecimalToDouble(view.substr(0, length));
    // A text whose number overflows a double ("1e999") names no number the fields can hold.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ReadFieldInteger(const std::string& text) {
    std::string_view view = std::string_view(text).substr(CountLeadingSpace(text));
    bool negative = false;
    if (!view.empty() && (view[0] == '+' || view[0] == '-')) {
        negative = view[0] == '-';
        view.remove_prefix(1);
    }
    // The sign must be followed at once by a digit, so "+" and "- 3" are not integers.
    if (view.empty() || view[0] < '0' || view[0] > '9') return std::nullopt;
    // Accumulate as a negative number so that INT32_MIN itself fits.
    std::int64_t value = 0;
    // The limit is 2147483648, the size of INT32_MIN, so "-2147483648" fits; "2147483648" without
    // a minus is rejected below.
    constexpr std::int64_t kLimit =
        -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    for (char c : view) {
        // Reading stops at the first non-digit: "3.7" gives 3 and "12abc" gives 12.
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit sum from overflowing on a long run of digits.
        if (value > kLimit) return std::nullopt;  // beyond the 32-bit range: not an integer
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string FormatFieldNumber(double value) {
    // to_chars in general format with a precision is "%.*g" without the locale's decimal point.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, kFieldDigits);
    // On a conversion error the text is empty.
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

std::string NumberRangeMessage(double low, double high) {
    return "Please enter a number between " + FormatFieldNumber(low) + " and " +
           FormatFieldNumber(high) + ".";
}

std::string IntegerRangeMessage(std::int32_t low, std::int32_t high) {
    return "Please enter an integer between " + std::to_string(low) + " and " +
           std::to_string(high) + ".";
}

// Any finite number passes, zero and negatives included; only text that does not begin with a
// number fails.
FieldCheck CheckVolumeAdjustField(const std::string& text) {
    FieldCheck check;
    const std::optional<double> value = ReadFieldNumber(text);
    if (!value) {
        check.message = kMsgEnterNumber;
        return check;
    }
    check.number = *value;
    check.ok = true;
    return check;
}

FieldCheck CheckDurationField(const std::string& text) {
    // A number first, as the volume adjustment; then the range.
    FieldCheck check = CheckVolumeAdjustField(text);
    // Written as a negated range test, so any value that is not inside 0.001 to 1000 gets the
    // range message, while text that is no number keeps "Please enter a number."
    if (check.ok && !(check.number >= kMinDuration && check.number <= kMaxDuration)) {
        check.ok = false;
        check.message = NumberRangeMessage(kMinDuration, kMaxDuration);
    }
    return check;
}

FieldCheck CheckHarmonicNField(const std::string& text) {
    FieldCheck check;
    const std::optional<std::int32_t> value = ReadFieldInteger(text);
    if (!value) {
        check.message = kMsgEnterInteger;
        return check;
    }
    check.integer = *value;
    check.number = *value;
    // Out of range, `integer` and `number` still hold the value read, with `ok` false: "0" gives
    // the message for 1 to 100.
    if (*value < kMinHarmonicN || *value > kMaxHarmonicN) {
        check.message = IntegerRangeMessage(kMinHarmonicN, kMaxHarmonicN);
        return check;
    }
    check.ok = true;
    return check;
}

FieldCheck CheckSampleRateField(const std::string& text) {
    FieldCheck check;
    const std::optional<std::uint64_t> value = ReadWholeInteger(text, kMaxSampleRate);
    // Unlike the duration, text that is no integer and a rate below 8000 both get the range
    // message, and trailing text fails too: "44100.0" and "44100 Hz" are refused.
    if (!value || *value < kMinSampleRate) {
        check.message = IntegerRangeMessage(kMinSampleRate, kMaxSampleRate);
        return check;
    }
    check.integer = static_cast<std::int32_t>(*value);
    check.number = static_cast<double>(*value);
    check.ok = true;
    return check;
}

FieldCheck CheckDitherSeedField(const std::string& text) {
    FieldCheck check;
    const std::optional<std::uint64_t> value = ReadWholeInteger(text, kMaxDitherSeed);
    if (!value) {
        check.message =
            "Please enter an integer between 0 and " + std::to_string(kMaxDitherSeed) + ".";
        return check;
    }
    // Only `number` holds the seed: a double holds every value up to 4294967295 exactly, which
    // `integer` could not.
    check.number = static_cast<double>(*value);
    check.ok = true;
    return check;
}

FieldCheck CheckFadeField(const std::string& text) {
    FieldCheck check = CheckVolumeAdjustField(text);
    if (check.ok && !(check.number >= 0.0 && check.number <= kMaxFadeMs)) {
        check.ok = false;
        check.message = NumberRangeMessage(0.0, kMaxFadeMs);
    }
    return check;
}

FieldCheck CheckSampleFormatField(const std::string& text) {
    return CheckNamed(text, {{{"16-bit", "16"}}, {{"24-bit", "24"}}, {{"32-bit float", "float"}}});
}

FieldCheck CheckMixField(const std::string& text) {
    return CheckNamed(text, {{{"classic"}}, {{"precise"}}});
}

FieldCheck CheckDitherField(const std::string& text) {
    return CheckNamed(text, {{{"none"}}, {{"TPDF"}}});
}

FieldCheck CheckFadeShapeField(const std::string& text) {
    return CheckNamed(text, {{{"raised cosine", "cosine"}}, {{"linear"}}});
}

std::string IgnoredTextWarning(const std::string& text, const std::string& readAs) {
    const std::size_t space = CountLeadingSpace(text);
    const std::size_t number = ScanDecimalPrefix(std::string_view(text).substr(space));
    const std::string rest = text.substr(space + number);
    // Warns only when something other than leading space follows the number: "1,5" leaves ",5" and
    // gives the warning, while "2  " leaves only spaces and gives an empty text.
    if (rest.size() <= CountLeadingSpace(rest)) return {};
    return "\"" + MessageText(text) + "\" is read as " + readAs;
}

}  // namespace brimsol

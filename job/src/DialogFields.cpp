// Field reading as the dialog's data exchange does it: white space skipped, the number at the
// start taken, whatever follows ignored.
#include "job/DialogFields.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "files/MessageText.h"
#include "table/NumberScan.h"

namespace brimsol {

namespace {

constexpr int kFieldDigits = 15;  // significant digits of "%.*g" in the fields

}  // namespace

std::optional<double> ReadFieldNumber(const std::string& text) {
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
    if (view.empty() || view[0] < '0' || view[0] > '9') return std::nullopt;
    // Accumulate as a negative number so that INT32_MIN itself fits.
    std::int64_t value = 0;
    constexpr std::int64_t kLimit =
        -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    for (char c : view) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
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
    if (*value < kMinHarmonicN || *value > kMaxHarmonicN) {
        check.message = IntegerRangeMessage(kMinHarmonicN, kMaxHarmonicN);
        return check;
    }
    check.ok = true;
    return check;
}

std::string IgnoredTextWarning(const std::string& text, const std::string& readAs) {
    const std::size_t space = CountLeadingSpace(text);
    const std::size_t number = ScanDecimalPrefix(std::string_view(text).substr(space));
    const std::string rest = text.substr(space + number);
    if (rest.size() <= CountLeadingSpace(rest)) return {};
    return "\"" + MessageText(text) + "\" is read as " + readAs;
}

}  // namespace brimsol

#include "design/Units.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>

#include "render/MixBuffer.h"
#include "table/NumberScan.h"
#include "table/NumberText.h"
#include "table/ToneTable.h"

namespace brimsol {

namespace {

constexpr double kFullScaleAmplitude = kFullScale;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
// U+2212 MINUS SIGN in UTF-8, as a desktop's formatted "-inf" or "-6 dB" may carry it.
constexpr std::string_view kUnicodeMinus = "\xE2\x88\x92";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = CountLeadingSpace(text);
    text.remove_prefix(first);
    while (!text.empty() && CountLeadingSpace(text.substr(text.size() - 1)) == 1)
        text.remove_suffix(1);
    return text;
}

// A whole text that is one number in the form ScanDecimalPrefix takes ("-6.5", "1e1"), a
// leading Unicode minus read as '-'.
bool ReadWholeNumber(std::string_view text, double& value) {
    std::string digits;
    if (text.substr(0, kUnicodeMinus.size()) == kUnicodeMinus) {
        digits = "-";
        text.remove_prefix(kUnicodeMinus.size());
    }
    digits += text;
    const std::size_t length = ScanDecimalPrefix(digits);
    if (length == 0 || length != digits.size()) return false;
    value = DecimalToDouble(digits);
    return std::isfinite(value);
}

bool IsMinusInfinityText(std::string_view text) {
    if (text.substr(0, kUnicodeMinus.size()) == kUnicodeMinus) {
        text.remove_prefix(kUnicodeMinus.size());
    } else if (!text.empty() && text[0] == '-') {
        text.remove_prefix(1);
    } else {
        return false;
    }
    if (text.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if ((text[i] | 0x20) != "inf"[i]) return false;
    }
    return true;
}

TypedCell Refused(std::string error) {
    TypedCell cell;
    cell.error = std::move(error);
    return cell;
}

// The stored text of `value` when the column takes it.
TypedCell Stored(int column, double value, const std::string& typed, const char* unit) {
    const std::string text = FormatShortestNumber(value);
    if (!ToneTable::IsCellWellFormed(column, text)) {
        return Refused("\"" + typed + "\" " + unit + " is " + text + ": " +
                       ToneTable::CellRule(column) + ".");
    }
    TypedCell cell;
    cell.ok = true;
    cell.text = text;
    return cell;
}

// An empty text empties the cell where the column takes an empty cell (every number column
// but Main Frequency).
TypedCell Emptied(int column) {
    if (!ToneTable::IsCellWellFormed(column, std::string()))
        return Refused(ToneTable::CellRule(column) + ".");
    TypedCell cell;
    cell.ok = true;
    return cell;
}

}  // namespace

double AmplitudeToDbfs(double amplitude) {
    if (!(amplitude > 0.0)) return kMinusInfinity;
    return 20.0 * std::log10(amplitude / kFullScaleAmplitude);
}

double DbfsToAmplitude(double dbfs) {
    if (dbfs == kMinusInfinity) return 0.0;
    return kFullScaleAmplitude * std::pow(10.0, dbfs / 20.0);
}

double AmplitudeCellToDbfs(const std::string& cell) {
    return AmplitudeToDbfs(NumberFromText(cell));
}

double DegreesToRadians(double degrees) {
    // The quotient first: a whole number of right angles is then exact (360 gives 2 pi as a
    // double, which the phase columns take).
    return degrees / 180.0 * std::numbers::pi;
}

double RadiansToDegrees(double radians) {
    return radians / std::numbers::pi * 180.0;
}

double PhaseCellToDegrees(const std::string& cell) {
    return RadiansToDegrees(NumberFromText(cell));
}

std::string FormatUnitValue(double value, int decimals) {
    if (value == kMinusInfinity) return "-inf";
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string shown = text;
    // -0.004 rounds to "-0.00": a level of 0.
    if (shown[0] == '-' && shown.find_first_not_of("-0.") == std::string::npos) shown.erase(0, 1);
    return shown;
}

TypedCell AmplitudeCellFromDbfsText(int column, const std::string& typed) {
    const std::string_view text = Trimmed(typed);
    if (text.empty()) return Emptied(column);
    if (IsMinusInfinityText(text)) return Stored(column, 0.0, typed, "dBFS");
    double dbfs = 0.0;
    if (!ReadWholeNumber(text, dbfs))
        return Refused("\"" + typed +
                       "\" is not a level in dBFS (a number such as -6.5, or -inf).");
    return Stored(column, DbfsToAmplitude(dbfs), typed, "dBFS");
}

TypedCell PhaseCellFromDegreesText(int column, const std::string& typed) {
    const std::string_view text = Trimmed(typed);
    if (text.empty()) return Emptied(column);
    double degrees = 0.0;
    if (!ReadWholeNumber(text, degrees))
        return Refused("\"" + typed + "\" is not an angle in degrees (a number such as 90).");
    return Stored(column, DegreesToRadians(degrees), typed, "degrees");
}

}  // namespace brimsol

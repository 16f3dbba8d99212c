#include "table/NumberText.h"

#include <charconv>
#include <cmath>

namespace brimsol {

std::string FormatShortestNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0.0) return "0";  // -0.0 too: a sign would fail every number cell
    // Fixed notation without a precision is the shortest text that reads back exactly. The
    // longest is a denormal: "0." and 323 zeros before its 17 digits, or 309 digits above 1.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

}  // namespace brimsol

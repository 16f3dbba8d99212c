// Locale-independent reading of the numbers that cells and fields hold. Every conversion
// goes through strtod_l in the "C" locale on an extracted prefix, so the result is the
// correctly rounded double of exactly the digits that were accepted, whatever the user's
// regional settings ('.' is always the decimal point).
#pragma once

#include <cstddef>
#include <string_view>

namespace brimsol {

/// Length of the longest prefix of `text` made of digits with at most one '.', and whether
/// that prefix holds a digit.
struct PlainPrefix {
    std::size_t length = 0;
    bool hasDigit = false;
};
PlainPrefix ScanPlainPrefix(std::string_view text);

/// Length of the longest prefix of `text` of the form: optional sign, digits with at most one
/// '.' (at least one digit), optional exponent (e or E, optional sign, at least one digit).
/// 0 when there is none. No white space is skipped here; "inf", "nan" and hex are not numbers.
std::size_t ScanDecimalPrefix(std::string_view text);

/// Number of leading white-space characters (space, \t, \n, \v, \f, \r).
std::size_t CountLeadingSpace(std::string_view text);

/// The double value of `digits`, which must be a prefix found by one of the scanners above
/// (non-empty). Overflow gives +-infinity, underflow a denormal or zero.
double DecimalToDouble(std::string_view digits);

}  // namespace brimsol

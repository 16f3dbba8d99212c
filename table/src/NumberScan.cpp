#include "table/NumberScan.h"

#include <locale.h>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace brimsol {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One "C" locale for the life of the process; newlocale is thread-safe and this is built
// once on first use.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

PlainPrefix ScanPlainPrefix(std::string_view text) {
    PlainPrefix result;
    bool seenPoint = false;
    for (char c : text) {
        if (IsDigit(c)) {
            result.hasDigit = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        ++result.length;
    }
    return result;
}

std::size_t ScanDecimalPrefix(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const PlainPrefix mantissa = ScanPlainPrefix(text.substr(i));
    if (!mantissa.hasDigit) return 0;
    i += mantissa.length;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t digitsStart = j;
        while (j < text.size() && IsDigit(text[j])) ++j;
        if (j > digitsStart) i = j;  // an exponent without digits is not part of the number
    }
    return i;
}

std::size_t CountLeadingSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f' || text[i] == '\r')) {
        ++i;
    }
    return i;
}

namespace {

constexpr std::size_t kExactDigits = 15;  // every integer below 10^15 is a double exactly

// Digits with at most one '.', no sign or exponent, at most kExactDigits digits: the value as
// N / 10^k, N the digits read as an integer and k the count after the point. N < 10^15 < 2^53
// and 10^k (k <= 15 <= 22) are doubles exactly, so the one division is the correctly rounded
// quotient of the exact decimal value, the same double strtod gives (the fast path of
// Clinger's algorithm). False, leaving `value` alone, for any other text.
bool ShortDecimalToDouble(std::string_view digits, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t n = 0;
    std::size_t count = 0;
    std::size_t afterPoint = 0;
    bool point = false;
    for (const char c : digits) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++count > kExactDigits) return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (point) ++afterPoint;
    }
    if (count == 0) return false;
    value = static_cast<double>(n) / kPowersOfTen[afterPoint];
    return true;
}

}  // namespace

double DecimalToDouble(std::string_view digits) {
    if (digits.empty()) return 0.0;
    double value = 0.0;
    if (ShortDecimalToDouble(digits, value)) return value;
    const std::string copy(digits);  // strtod_l needs a terminated string
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(0)) return std::strtod(copy.c_str(), nullptr);
    return strtod_l(copy.c_str(), nullptr, locale);
}

}  // namespace brimsol

#include "table/NumberScan.h"

#include <locale.h>
#include <clocale>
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

double DecimalToDouble(std::string_view digits) {
    if (digits.empty()) return 0.0;
    const std::string copy(digits);  // strtod_l needs a terminated string
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(0)) return std::strtod(copy.c_str(), nullptr);
    return strtod_l(copy.c_str(), nullptr, locale);
}

}  // namespace brimsol

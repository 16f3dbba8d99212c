#include "files/MessageText.h"

#include <algorithm>
#include <vector>

namespace brimsol {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kCut = "...";

// Length of the valid UTF-8 sequence at `text[i]` (shortest form, no surrogates, at most
// U+10FFFF), or 0 when the byte there does not start one. `codePoint` gets its value.
std::size_t Utf8Length(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(k) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

// Characters that must not reach a terminal or a text view as they are: controls, and the
// directional marks and overrides that make shown text differ from its bytes.
bool IsUnsafe(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true;
    if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)) return true;
    if (c >= 0x2066 && c <= 0x2069) return true;
    return c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

// One shown character: `length` bytes of the text from `start`, shown as they are or, when
// `escaped`, as one \xNN per byte.
struct Unit {
    std::size_t start = 0;
    std::size_t length = 0;
    bool escaped = false;
};

Unit UnitAt(std::string_view text, std::size_t i) {
    char32_t codePoint = 0;
    const std::size_t length = Utf8Length(text, i, codePoint);
    if (length == 0) return Unit{i, 1, true};
    return Unit{i, length, IsUnsafe(codePoint)};
}

// An escaped unit of several bytes is several shown characters.
std::size_t Width(const Unit& unit) {
    return unit.escaped ? unit.length : 1;
}

void Append(std::string& out, std::string_view text, const Unit& unit) {
    if (!unit.escaped) {
        out += text.substr(unit.start, unit.length);
        return;
    }
    for (std::size_t k = 0; k < unit.length; ++k) {
        const auto byte = static_cast<unsigned char>(text[unit.start + k]);
        out += "\\x";
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0xF]);
    }
}

}  // namespace

std::string MessageText(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    std::size_t i = 0;
    std::size_t shown = 0;
    // The whole text when it fits; stops at the first unit that does not.
    std::vector<Unit> head;
    while (i < text.size()) {
        const Unit unit = UnitAt(text, i);
        if (shown + Width(unit) > maxCharacters) break;
        head.push_back(unit);
        shown += Width(unit);
        i += unit.length;
    }
    if (i >= text.size() || maxCharacters <= kCut.size()) {
        for (const Unit& unit : head) Append(out, text, unit);
        return out;
    }

    const std::size_t headBudget = (maxCharacters - kCut.size()) / 2;
    const std::size_t tailBudget = maxCharacters - kCut.size() - headBudget;
    shown = 0;
    std::size_t headEnd = 0;
    for (const Unit& unit : head) {
        if (shown + Width(unit) > headBudget) break;
        Append(out, text, unit);
        shown += Width(unit);
        headEnd = unit.start + unit.length;
    }
    out += kCut;

    // The tail: units are read again from a point a little before the end. A byte that is not
    // a UTF-8 continuation byte always begins a unit, and so does one with three continuation
    // bytes before it, so reading from there splits the tail exactly as reading from the start.
    std::size_t from = text.size() > 4 * tailBudget ? text.size() - 4 * tailBudget : 0;
    from = std::max(from, headEnd);
    const auto isContinuation = [&text](std::size_t k) {
        return (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
    };
    std::size_t start = from;
    for (int back = 0; back < 3 && start > headEnd && isContinuation(start); ++back) --start;
    if (start != headEnd && isContinuation(start)) start = from;
    from = start;
    std::vector<Unit> tail;
    for (std::size_t k = from; k < text.size();) {
        const Unit unit = UnitAt(text, k);
        tail.push_back(unit);
        k += unit.length;
    }
    std::size_t first = tail.size();
    shown = 0;
    while (first > 0 && shown + Width(tail[first - 1]) <= tailBudget) {
        --first;
        shown += Width(tail[first]);
    }
    for (std::size_t k = first; k < tail.size(); ++k) Append(out, text, tail[k]);
    return out;
}

}  // namespace brimsol

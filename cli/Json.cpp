#include "Json.h"

#include <cstdint>
#include <cstdio>

namespace brimsol {

namespace {

constexpr unsigned char kDelete = 0x7f;
constexpr unsigned kEscapedByteBase = 0xdc00;  // the low surrogates that stand for bytes

void AppendUnicodeEscape(std::string& out, unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    out += text;
}

// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when none starts there:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII. Leads
    // above 0xf4 would pass U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (byte(k) & 0x3fu);
    }
    // E0 80 80 decodes to 0 in three bytes, which is below 0x800, so it is overlong and rejected.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    // ED A0 80 decodes to 0xd800, which is rejected as a surrogate.
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (overlong || surrogate || code > 0x10ffff) return 0;
    return length;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = Utf8Length(bytes, at);
        if (length == 0) {
            AppendUnicodeEscape(out, kEscapedByteBase + c);
            ++at;
            continue;
        }
        if (length > 1) {
            out.append(bytes.substr(at, length));
            at += length;
            continue;
        }
        ++at;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == kDelete) {
                    AppendUnicodeEscape(out, c);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace brimsol

#include "sources/SourceFormat.h"

#include <cstdio>

#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol {

namespace {

constexpr std::uint16_t kFormatIeeeFloat = 3;        // WAVE_FORMAT_IEEE_FLOAT
constexpr std::uint16_t kFormatALaw = 6;             // WAVE_FORMAT_ALAW
constexpr std::uint16_t kFormatMuLaw = 7;            // WAVE_FORMAT_MULAW
constexpr std::uint16_t kFormatExtensible = 0xFFFE;  // WAVE_FORMAT_EXTENSIBLE
// In an extensible record: cbSize at 16, then valid bits (2), channel mask (4) and the
// sub-format GUID, whose first two bytes are the plain format tag.
constexpr std::size_t kSubFormatOffset = 24;

std::uint16_t Load16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::optional<std::string> DescribeUnusualFormat(const std::uint8_t* record, std::size_t size) {
    if (record == nullptr || size < 16) return std::nullopt;
    std::uint16_t tag = Load16(record);
    const std::uint16_t bits = Load16(record + 14);
    if (tag == kFormatExtensible && size >= kSubFormatOffset + 2) {
        tag = Load16(record + kSubFormatOffset);
    }
    const std::string width = std::to_string(bits) + "-bit ";
    switch (tag) {
        case kWaveFormatPcm:
            if (bits == 16) return std::nullopt;
            return width + "PCM";
        case kFormatIeeeFloat:
            return width + "float";
        case kFormatALaw:
            return width + "A-law";
        case kFormatMuLaw:
            return width + "mu-law";
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(tag));
            return width + "audio in format " + hex;
        }
    }
}

std::optional<std::string> DescribeUnusualSourceFormat(const std::string& name) {
    if (name.empty()) return std::nullopt;
    CRiffWaveFile wave;
    wave.OpenWave(name.c_str(), &kOutputWaveFormat, kWaveModeRead);
    // A file without a data chunk still has its format read; one without a format chunk has
    // no copy and gets the loader's own warning.
    const std::optional<std::string> described =
        DescribeUnusualFormat(wave.FormatCopy(), wave.FormatCopySize());
    wave.CloseWave();
    return described;
}

}  // namespace brimsol

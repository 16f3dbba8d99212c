/*
 * Describes and converts the three sample formats the wave code supports: 16-bit PCM, 24-bit PCM
 * and 32-bit float, all mono. MakeOutputFormat builds the header record for writing. It uses the
 * extensible form with a sub-format GUID for 24-bit, which StoreSubFormatGuid writes and
 * SubFormatTag reads back. The Encode and Decode functions translate between sample arrays and
 * little-endian bytes, 2, 3 or 4 bytes per sample.
 */
#include "wave/SampleFormat.h"

#include <bit>
#include <cstring>
#include <limits>

#include "LittleEndian.h"

namespace brimsol {

namespace {

// The GUID's fields after the leading 32-bit tag: -0000-0010-8000-00AA00389B71, in file order
// (Data2 and Data3 little-endian, Data4 as bytes).
constexpr std::uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                        0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::uint16_t kPcm24ValidBits = 24;

}  // namespace

std::string_view SampleFormatName(SampleFormat format) {
    switch (format) {
        case SampleFormat::Pcm16:
            return "16-bit";
        case SampleFormat::Pcm24:
            return "24-bit";
        case SampleFormat::Float32:
            return "32-bit float";
    }
    // Reached only for values outside the enum.
    return "16-bit";
}

// nAvgBytesPerSec is rate × bytes per sample and must fit in 32 bits. For 4-byte floats,
// 1073741823 is the largest rate that passes.
bool FitsWaveRate(std::uint32_t sampleRate, SampleFormat format) {
    return sampleRate > 0 &&
           sampleRate <= std::numeric_limits<std::uint32_t>::max() / BytesPerSample(format);
}

WaveFormatRecord MakeOutputFormat(std::uint32_t sampleRate, SampleFormat format) {
    WaveFormatRecord record{};
    const std::uint16_t bytes = BytesPerSample(format);
    record.format.nChannels = 1;
    record.format.nSamplesPerSec = sampleRate;
    // This product fits in 32 bits only when FitsWaveRate holds for the same arguments.
    record.format.nAvgBytesPerSec = sampleRate * bytes;
    record.format.nBlockAlign = bytes;
    record.format.wBitsPerSample = static_cast<std::uint16_t>(8 * bytes);
    switch (format) {
        case SampleFormat::Pcm16:
            record.format.wFormatTag = kWaveFormatPcm;
            break;
        case SampleFormat::Pcm24:
            record.format.wFormatTag = kWaveFormatExtensible;
            record.format.cbSize = kExtensibleExtraBytes;
            // The extra bytes follow cbSize: valid bits at 0, channel mask at 2 and the GUID at 6.
            // The reader finds the GUID at the same place, 18 + 6 bytes into the record.
            le::Store16(record.extra + 0, kPcm24ValidBits);
            le::Store32(record.extra + 2, kSpeakerFrontCenter);
            StoreSubFormatGuid(record.extra + 6, kWaveFormatPcm);
            break;
        case SampleFormat::Float32:
            // Float needs no extra bytes, so cbSize stays 0.
            record.format.wFormatTag = kWaveFormatIeeeFloat;
            break;
    }
    return record;
}

void StoreSubFormatGuid(std::uint8_t* p, std::uint16_t tag) {
    le::Store32(p, tag);
    std::memcpy(p + 4, kGuidTail, sizeof kGuidTail);
}

// Inverse of StoreSubFormatGuid. It returns 0 when the first field does not fit in 16 bits or the
// fixed tail differs.
std::uint16_t SubFormatTag(const std::uint8_t* guid) {
    const std::uint32_t data1 = le::Load32(guid);
    if (data1 > 0xFFFF || std::memcmp(guid + 4, kGuidTail, sizeof kGuidTail) != 0) {
        return 0;
    }
    return static_cast<std::uint16_t>(data1);
}

void EncodePcm16(const std::int16_t* samples, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        le::Store16(out + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
}

void EncodePcm24(const std::int32_t* samples, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        // Keeps the low 24 bits of the two's-complement value. For example, -1 becomes FF FF FF.
        const auto v = static_cast<std::uint32_t>(samples[i]);
        out[3 * i + 0] = static_cast<std::uint8_t>(v);
        out[3 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(v >> 16);
    }
}

void EncodeFloat32(const float* samples, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        le::Store32(out + 4 * i, std::bit_cast<std::uint32_t>(samples[i]));
    }
}

void DecodePcm16(const std::uint8_t* bytes, std::size_t count, std::int16_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::int16_t>(le::Load16(bytes + 2 * i));
    }
}

void DecodePcm24(const std::uint8_t* bytes, std::size_t count, std::int32_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(bytes[3 * i]) |
                                (static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8) |
                                (static_cast<std::uint32_t>(bytes[3 * i + 2]) << 16);
        // Bit 23 is the sign: subtracting 2^24 from values at or above 2^23 sign-extends.
        out[i] = static_cast<std::int32_t>(v) - ((v & 0x800000u) != 0 ? 0x1000000 : 0);
    }
}

void DecodeFloat32(const std::uint8_t* bytes, std::size_t count, float* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = std::bit_cast<float>(le::Load32(bytes + 4 * i));
    }
}

}  // namespace brimsol

// The sample formats of output files, their "fmt " records and the bytes of their samples.
// Every output file is mono. Integers in files are little-endian. Full scale is 32767 for
// 16-bit samples, 8388607 for 24-bit ones and 1.0 for float ones, whose samples may lie
// beyond +-1.0 (a float file keeps what a 16-bit one would have clamped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wave/WaveTypes.h"

namespace brimsol {

/// How an output file stores each sample.
enum class SampleFormat {
    Pcm16,    // signed 16-bit integers, WAVE_FORMAT_PCM
    Pcm24,    // signed 24-bit integers in 3 bytes, WAVE_FORMAT_EXTENSIBLE with the PCM sub-format
    Float32,  // IEEE 754 single precision, WAVE_FORMAT_IEEE_FLOAT
};

inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;        // WAVE_FORMAT_IEEE_FLOAT
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;  // WAVE_FORMAT_EXTENSIBLE
/// cbSize of WAVE_FORMAT_EXTENSIBLE: valid bits (2), channel mask (4), sub-format GUID (16).
inline constexpr std::uint16_t kExtensibleExtraBytes = 22;
/// The channel mask of a mono file: SPEAKER_FRONT_CENTER.
inline constexpr std::uint32_t kSpeakerFrontCenter = 4;
/// The largest and smallest 24-bit samples.
inline constexpr std::int32_t kPcm24Max = 8388607;
inline constexpr std::int32_t kPcm24Min = -8388608;

/// Bytes that one sample takes in the data chunk (also the block align of a mono file).
constexpr std::uint16_t BytesPerSample(SampleFormat format) {
    switch (format) {
        case SampleFormat::Pcm16:
            return 2;
        case SampleFormat::Pcm24:
            return 3;
        case SampleFormat::Float32:
            return 4;
    }
    return 2;
}

/// The format's name as the user reads it: "16-bit", "24-bit" or "32-bit float".
std::string_view SampleFormatName(SampleFormat format);

/// A "fmt " record in WAVEFORMATEX layout followed by room for cbSize extra bytes, the layout
/// that CRiffWaveFile::WriteWaveHeader takes.
struct WaveFormatRecord {
    WaveFormatEx format;
    // WAVE_FORMAT_EXTENSIBLE only, little-endian: valid bits, channel mask, sub-format GUID.
    std::uint8_t extra[kExtensibleExtraBytes];
};
static_assert(offsetof(WaveFormatRecord, extra) == sizeof(WaveFormatEx),
              "the extra bytes must follow the record where the writer looks for them");

/// The record of a mono output file at `sampleRate` samples per second:
/// - Pcm16: kOutputWaveFormat at that rate (PCM, 2R bytes per second, block 2, 16 bits);
/// - Pcm24: WAVE_FORMAT_EXTENSIBLE, 3R bytes per second, block 3, 24 bits, cbSize 22, 24 valid
///   bits, channel mask 4, the PCM sub-format GUID (a 40-byte "fmt " chunk);
/// - Float32: WAVE_FORMAT_IEEE_FLOAT, 4R bytes per second, block 4, 32 bits, cbSize 0 (an
///   18-byte "fmt " chunk).
/// The rate must keep the bytes per second within 32 bits (see FitsWaveRate).
WaveFormatRecord MakeOutputFormat(std::uint32_t sampleRate, SampleFormat format);

/// True when a mono file of `format` can state `sampleRate`: above 0, and its bytes per second
/// fit the 32-bit field.
bool FitsWaveRate(std::uint32_t sampleRate, SampleFormat format);

/// The 16 bytes of the sub-format GUID {TAG-0000-0010-8000-00AA00389B71} of a plain format tag
/// (KSDATAFORMAT_SUBTYPE_PCM for 1, ..._IEEE_FLOAT for 3), as they lie in the file.
void StoreSubFormatGuid(std::uint8_t* p, std::uint16_t tag);
/// The plain format tag of a sub-format GUID of that form, or 0 when the GUID has another form.
std::uint16_t SubFormatTag(const std::uint8_t* guid);

/// Sample bytes, little-endian: `count` samples to BytesPerSample(format) * count bytes.
/// 24-bit values must lie in [kPcm24Min, kPcm24Max]; their low 24 bits are stored.
void EncodePcm16(const std::int16_t* samples, std::size_t count, std::uint8_t* out);
void EncodePcm24(const std::int32_t* samples, std::size_t count, std::uint8_t* out);
void EncodeFloat32(const float* samples, std::size_t count, std::uint8_t* out);
/// The samples of `count` * BytesPerSample bytes; 24-bit ones sign-extended.
void DecodePcm16(const std::uint8_t* bytes, std::size_t count, std::int16_t* out);
void DecodePcm24(const std::uint8_t* bytes, std::size_t count, std::int32_t* out);
void DecodeFloat32(const std::uint8_t* bytes, std::size_t count, float* out);

}  // namespace brimsol

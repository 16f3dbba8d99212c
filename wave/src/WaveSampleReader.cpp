/*
 * Loads a whole mono wave file into memory as decoded samples. ReadWaveSamples opens the file
 * through CRiffWaveFile and checks its format record with FormatOf. It then reads the data chunk
 * in pieces and decodes only whole samples, carrying a cut sample's bytes over to the next piece.
 * WaveSamples keeps one vector per format, and only the vector matching its format is filled.
 */
#include "wave/WaveSampleReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "LittleEndian.h"
#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol {

namespace {

constexpr std::size_t kFormatRecordBytes = 18;  // WAVEFORMATEX with cbSize
// In an extensible record, after cbSize: valid bits (2), channel mask (4), then the GUID.
constexpr std::size_t kSubFormatOffset = kFormatRecordBytes + 6;

// Always returns false, so checks can write "return Unsupported(...)".
bool Unsupported(WaveError& error, std::string what) {
    error.kind = WaveErrorKind::UnsupportedFormat;
    error.message = std::move(what);
    return false;
}

std::string TagText(std::uint16_t tag) {
    char hex[8];
    // "0x" plus four hex digits plus the terminator is 7 bytes, which fits the 8-byte buffer.
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(tag));
    return hex;
}

// The sample format that the file's record states, or false with the reason.
bool FormatOf(const CRiffWaveFile& file, SampleFormat& format, WaveError& error) {
    const WaveFormatEx record = file.FormatRecord();
    std::uint16_t tag = record.wFormatTag;
    if (tag == kWaveFormatExtensible) {
        if (record.cbSize < kExtensibleExtraBytes ||
            file.FormatCopySize() < kFormatRecordBytes + kExtensibleExtraBytes) {
            return Unsupported(error, "an extensible format without its sub-format");
        }
        // The offset points past valid bits and channel mask. The size check above guarantees the
        // 16 GUID bytes are inside the copy.
        tag = SubFormatTag(file.FormatCopy() + kSubFormatOffset);
        if (tag == 0) {
            return Unsupported(error, "an extensible format of an unknown sub-format");
        }
    }
    const std::string bits = std::to_string(record.wBitsPerSample) + "-bit ";
    if (tag == kWaveFormatPcm && record.wBitsPerSample == 16) {
        format = SampleFormat::Pcm16;
    } else if (tag == kWaveFormatPcm && record.wBitsPerSample == 24) {
        format = SampleFormat::Pcm24;
    } else if (tag == kWaveFormatIeeeFloat && record.wBitsPerSample == 32) {
        format = SampleFormat::Float32;
    } else if (tag == kWaveFormatPcm) {
        return Unsupported(error, bits + "PCM");
    } else if (tag == kWaveFormatIeeeFloat) {
        return Unsupported(error, bits + "float");
    } else {
        return Unsupported(error, "format " + TagText(tag));
    }
    if (record.nChannels != 1) {
        return Unsupported(error, std::to_string(record.nChannels) + " channels");
    }
    if (record.nBlockAlign != BytesPerSample(format)) {
        return Unsupported(error, "a block align of " + std::to_string(record.nBlockAlign));
    }
    if (record.nSamplesPerSec == 0) {
        return Unsupported(error, "a sample rate of 0");
    }
    return true;
}

// Appends the samples of `bytes` (a whole number of samples) to the vector of `format`.
void AppendSamples(WaveSamples& out, const std::uint8_t* bytes, std::size_t count) {
    switch (out.format) {
        case SampleFormat::Pcm16: {
            const std::size_t at = out.pcm16.size();
            // Grows the vector first, then decodes straight into the new tail.
            out.pcm16.resize(at + count);
            DecodePcm16(bytes, count, out.pcm16.data() + at);
            break;
        }
        case SampleFormat::Pcm24: {
            const std::size_t at = out.pcm24.size();
            out.pcm24.resize(at + count);
            DecodePcm24(bytes, count, out.pcm24.data() + at);
            break;
        }
        case SampleFormat::Float32: {
            const std::size_t at = out.float32.size();
            out.float32.resize(at + count);
            DecodeFloat32(bytes, count, out.float32.data() + at);
            break;
        }
    }
}

void Reserve(WaveSamples& out, std::size_t count) {
    switch (out.format) {
        case SampleFormat::Pcm16:
            out.pcm16.reserve(count);
            break;
        case SampleFormat::Pcm24:
            out.pcm24.reserve(count);
            break;
        case SampleFormat::Float32:
            out.float32.reserve(count);
            break;
    }
}

}  // namespace

std::size_t WaveSamples::Count() const {
    switch (format) {
        case SampleFormat::Pcm16:
            return pcm16.size();
        case SampleFormat::Pcm24:
            return pcm24.size();
        case SampleFormat::Float32:
            return float32.size();
    }
    return 0;
}

// Returns the raw stored value without scaling. i must be below Count, since the vectors are
// indexed unchecked.
double WaveSamples::Value(std::size_t i) const {
    switch (format) {
        case SampleFormat::Pcm16:
            return pcm16[i];
        case SampleFormat::Pcm24:
            return pcm24[i];
        case SampleFormat::Float32:
            return float32[i];
    }
    return 0.0;
}

bool ReadWaveSamples(const std::string& path, WaveSamples& out, WaveError& error) {
    // Both outputs are reset, so a failure never leaves partial samples or an old error behind.
    out = WaveSamples{};
    error = WaveError{};
    CRiffWaveFile file;
    if (!Succeeded(file.OpenWave(path.c_str(), nullptr, kWaveModeRead))) {
        error = file.LastError();
        return false;
    }
    SampleFormat format = SampleFormat::Pcm16;
    if (!FormatOf(file, format, error)) {
        return false;
    }
    out.format = format;
    out.sampleRate = file.FormatRecord().nSamplesPerSec;
    const std::size_t bytesPerSample = BytesPerSample(format);

    // A data chunk may claim more bytes than the file holds (the read then fails): reserve no
    // more than the file's length allows.
    std::error_code ec;
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, ec);
    const std::uintmax_t claimed = file.RemainingDataBytes();
    // If the file size cannot be read, the cap is 0 and nothing is reserved. The vector then grows
    // as samples arrive.
    Reserve(out, static_cast<std::size_t>(std::min(claimed, ec ? 0 : fileBytes) / bytesPerSample));

    // Reads come in pieces of kMaxWaveReadBytes, which need not be whole samples of 3 bytes:
    // the bytes of a cut sample wait at the front of the block for the next piece.
    std::vector<std::uint8_t> block(kMaxWaveReadBytes + bytesPerSample);
    std::size_t pending = 0;
    for (;;) {
        std::uint32_t got = 0;
        if (!Succeeded(file.ReadDataBytes(block.data() + pending, &got))) {
            error = file.LastError();
            // A failed read discards everything decoded so far.
            out = WaveSamples{};
            return false;
        }
        // The data chunk is exhausted. Trailing bytes that never made a whole sample are dropped.
        if (got == 0) break;
        const std::size_t have = pending + got;
        const std::size_t whole = have / bytesPerSample;
        AppendSamples(out, block.data(), whole);
        // For example, with 3-byte samples, pending 0 and got 1000: 333 samples are decoded, and 1
        // byte moves to the front.
        pending = have - whole * bytesPerSample;
        std::memmove(block.data(), block.data() + whole * bytesPerSample, pending);
    }
    return true;
}

}  // namespace brimsol

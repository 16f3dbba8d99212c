// Status codes, format record and limits shared by the wave file object and its callers.
// Integers in files are little-endian; sizes are bytes.
#pragma once

#include <cstdint>

namespace brimsol {

/// Status code of the wave file object: negative values are failures.
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

/// True for S_OK and every other non-negative status.
constexpr bool Succeeded(HRESULT hr) {
    return hr >= 0;
}

inline constexpr std::int32_t kWaveModeRead = 1;
inline constexpr std::int32_t kWaveModeWrite = 2;

/// The most data bytes that one read returns; also the size of a sample source's buffer.
inline constexpr std::uint32_t kMaxWaveReadBytes = 2000000;

/// WAVEFORMATEX: the first 16 bytes are the "fmt " chunk of a PCM file, cbSize follows.
struct WaveFormatEx {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
    std::uint16_t cbSize;
};

inline constexpr std::uint16_t kWaveFormatPcm = 1;  // WAVE_FORMAT_PCM

/// The format of every output file: PCM, mono, 96000 Hz, 16 bits. The rate is the renderer's
/// kSampleRate; the job checks at compile time that the two agree.
inline constexpr WaveFormatEx kOutputWaveFormat{kWaveFormatPcm, 1, 96000, 192000, 2, 16, 0};

}  // namespace brimsol

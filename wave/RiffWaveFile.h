// CRiffWaveFile: reads and writes RIFF WAVE files through the buffered chunk layer
// (ChunkFile). One object serves one file at a time, in read or write mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "wave/ChunkFile.h"
#include "wave/WaveError.h"
#include "wave/WaveTypes.h"

namespace brimsol {

class CRiffWaveFile {
public:
    /// A new object holds no file, no format copy and mode 0.
    CRiffWaveFile();
    /// Closes the file (result ignored) and releases the format copy.
    ~CRiffWaveFile();
    CRiffWaveFile(const CRiffWaveFile&) = delete;
    CRiffWaveFile& operator=(const CRiffWaveFile&) = delete;

    /// Read mode: opens `name`, checks RIFF/"WAVE", "fmt " (>= 16 bytes) and "data", and
    /// stands at the first data byte. Write mode (any mode but kWaveModeRead): creates or
    /// truncates `name` and writes the 56-byte header from `format`.
    HRESULT OpenWave(const char* name, const WaveFormatEx* format, std::int32_t mode);
    /// Step of OpenWave in read mode: parses the RIFF and "fmt " chunks into the format copy.
    HRESULT ParseWaveHeader();
    /// Step of OpenWave: finds "data" (read mode) or creates it (write mode).
    HRESULT EnterDataChunk();
    /// Copies min(remaining data bytes, kMaxWaveReadBytes) bytes into `buffer`, which must
    /// hold kMaxWaveReadBytes bytes. On failure *bytesRead is 0.
    HRESULT ReadDataBytes(std::uint8_t* buffer, std::uint32_t* bytesRead);
    /// Step of OpenWave in write mode: "RIFF"/"WAVE", "fmt ", "fact" chunks.
    HRESULT WriteWaveHeader(const WaveFormatEx* format);
    /// Appends `length` bytes to the data chunk; *written counts the bytes stored.
    HRESULT WriteDataBytes(std::uint32_t length, const std::uint8_t* data, std::uint32_t* written);
    /// Write mode: fixes the chunk sizes and the fact value and closes. Read mode: closes.
    HRESULT CloseWave();

    /// Why the last failing operation failed; kind None after success.
    const WaveError& LastError() const { return m_lastError; }

    /// The format record parsed by the last open for reading (18 + cbSize bytes), or null.
    const std::uint8_t* FormatCopy() const;
    std::size_t FormatCopySize() const;
    /// Data bytes not yet read (read mode).
    std::uint32_t RemainingDataBytes() const;
    bool IsOpen() const;

private:
    // Fields in the order of the design: formatCopy, fileHandle, subChunk, riffChunk,
    // bufferInfo, openMode, resourceCopy.
    WaveError m_lastError;
};

}  // namespace brimsol

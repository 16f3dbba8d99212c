// CRiffWaveFile: reads and writes RIFF WAVE files through the buffered chunk layer
// (ChunkFile). One object serves one file at a time, in read or write mode.
//
// Failures that leave the file open, and what happens next:
// - OpenWave fails at entering the data chunk (no "data" chunk, a failed seek, or the data chunk
//   header or buffer cannot be made): the file stays open. ReadDataBytes and WriteDataBytes then
//   return E_FAIL with a count of 0 and touch neither the file nor the caller's buffer beyond
//   clearing the count; CloseWave closes the file (E_FAIL in write mode, with the first reason).
// - CloseWave in write mode fails part way: the file stays open and LastError() holds the reason.
//   WriteDataBytes then returns E_FAIL without writing; the next CloseWave (or destruction) only
//   releases the descriptor, writing out what is buffered, and reports E_FAIL with that reason.
// - Closing the descriptor itself fails (a buffered write refused, e.g. a full disk): the
//   descriptor is released anyway and CloseWave returns E_FAIL with the system's text.
// - OpenWave on an object that still holds a file first releases that file as it stands.
// Destruction always releases the descriptor.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
    /// Write mode on `fd`, an empty file open for reading and writing that the caller keeps
    /// open and closes: as OpenWave in write mode, and CloseWave leaves the descriptor open.
    HRESULT OpenWaveDescriptor(int fd, const WaveFormatEx* format);
    /// Step of OpenWave in read mode: parses the RIFF and "fmt " chunks into the format copy.
    HRESULT ParseWaveHeader();
    /// Step of OpenWave: finds "data" (read mode) or creates it (write mode).
    HRESULT EnterDataChunk();
    /// Copies min(remaining data bytes, kMaxWaveReadBytes) bytes into `buffer`, which must
    /// hold kMaxWaveReadBytes bytes. On failure *bytesRead is 0.
    HRESULT ReadDataBytes(std::uint8_t* buffer, std::uint32_t* bytesRead);
    /// Step of OpenWave in write mode: "RIFF"/"WAVE", "fmt ", "fact" chunks. A PCM record
    /// (wFormatTag 1) gives 16 bytes of "fmt "; any other gives 18 + cbSize bytes, whose cbSize
    /// extra bytes the caller places in memory right after the record (at byte
    /// sizeof(WaveFormatEx) of it, e.g. as a struct member that follows it).
    HRESULT WriteWaveHeader(const WaveFormatEx* format);
    /// Appends `length` bytes to the data chunk; *written counts the bytes stored.
    HRESULT WriteDataBytes(std::uint32_t length, const std::uint8_t* data, std::uint32_t* written);
    /// Write mode: fixes the chunk sizes and the fact value and closes. Read mode: closes.
    HRESULT CloseWave();
    /// Write mode: the value that CloseWave puts into the "fact" chunk, 0 unless set after the
    /// open (a 16-bit PCM file keeps 0; other formats state their sample count there).
    void SetFinishedFactValue(std::uint32_t value) { m_factWhenFinished = value; }

    /// Files opened for reading from now on stop their chunk searches with kind Cancelled
    /// soon after `cancel` (may be null) is set. The flag must outlive the object's files.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    /// Why the last failing operation failed; kind None after success.
    const WaveError& LastError() const { return m_lastError; }

    /// The format record parsed by the last open for reading (18 + cbSize bytes), or null.
    const std::uint8_t* FormatCopy() const;
    std::size_t FormatCopySize() const;
    /// The first 18 bytes of the format copy as a record; all zero when there is no copy.
    WaveFormatEx FormatRecord() const;
    /// Data bytes not yet read (read mode).
    std::uint32_t RemainingDataBytes() const;
    bool IsOpen() const;

private:
    // The two halves of OpenWave, after the state is reset.
    HRESULT OpenForReading(const char* name);
    HRESULT OpenForWriting(const char* name, const WaveFormatEx* format);
    // Writes the header into a file that was just opened for writing.
    HRESULT StartWriting(std::unique_ptr<ChunkFile> file, const WaveFormatEx* format);
    HRESULT Succeed();
    HRESULT Fail(HRESULT result, WaveErrorKind kind, std::string message = {});
    // A failure of the chunk layer: the system's text when it gave one, else `structural`.
    HRESULT FailChunk(int chunkResult, WaveErrorKind structural);
    // Write mode: remembers why the file can no longer be finished, and reports it.
    HRESULT Break(HRESULT result);
    // Write mode: the reason why the data chunk cannot take bytes or be finished.
    HRESULT FailUnwritable();
    int HandBackDataBuffer();
    void ReleaseFile();

    // Fields in the order of the design: formatCopy, fileHandle, subChunk, riffChunk,
    // bufferInfo, openMode.
    std::unique_ptr<std::uint8_t[]> m_formatCopy;  // 18 + cbSize bytes, WAVEFORMATEX layout
    std::unique_ptr<ChunkFile> m_fileHandle;       // null: no file open
    ChunkInfo m_subChunk;
    ChunkInfo m_riffChunk;
    ChunkBufferInfo m_bufferInfo;
    std::int32_t m_openMode = 0;

    std::size_t m_formatCopySize = 0;
    bool m_inDataChunk = false;  // EnterDataChunk succeeded on the open file
    bool m_broken = false;       // write mode: the file can no longer be finished
    std::uint32_t m_factWhenFinished = 0;
    WaveError m_brokenReason;
    WaveError m_lastError;
    const std::atomic<bool>* m_cancel = nullptr;
};

}  // namespace brimsol

/*
 * Reads and writes RIFF WAVE files on top of ChunkFile's chunk descend, ascend and buffer calls.
 * OpenWave or OpenWaveDescriptor reset the per-file state, then do one of two things: parse the
 * RIFF header and "fmt " chunk into a byte copy of the format record, or write the RIFF, "fmt "
 * and placeholder "fact" chunks. Both paths then enter the "data" chunk. Reads take bytes out of
 * the data chunk through ChunkFile's I/O buffer. Writes fill the buffer described by m_bufferInfo
 * until CloseWave hands it back, fixes the chunk sizes and rewrites the fact value. Calls that can
 * fail record their outcome in m_lastError, and a failed write step sets m_broken so later writes
 * and the close repeat that reason.
 */
#include "wave/RiffWaveFile.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <utility>

namespace brimsol {

namespace {

constexpr FourCC kFourCCWave = MakeFourCC("WAVE");
constexpr FourCC kFourCCFmt = MakeFourCC("fmt ");
constexpr FourCC kFourCCFact = MakeFourCC("fact");
constexpr FourCC kFourCCData = MakeFourCC("data");

constexpr std::uint32_t kPcmFormatBytes = 16;   // wFormatTag .. wBitsPerSample
constexpr std::size_t kFormatRecordBytes = 18;  // WAVEFORMATEX with cbSize
// Written into the fact chunk by WriteWaveHeader. CloseWave later overwrites it with
// m_factWhenFinished.
constexpr std::uint32_t kFactWhileWriting = 0xFFFFFFFF;

// The record in WAVEFORMATEX layout, little-endian.
void StoreFormatRecord(std::uint8_t* p, const WaveFormatEx& f) {
    le::Store16(p + 0, f.wFormatTag);
    le::Store16(p + 2, f.nChannels);
    le::Store32(p + 4, f.nSamplesPerSec);
    le::Store32(p + 8, f.nAvgBytesPerSec);
    le::Store16(p + 12, f.nBlockAlign);
    le::Store16(p + 14, f.wBitsPerSample);
    le::Store16(p + 16, f.cbSize);
}

}  // namespace

CRiffWaveFile::CRiffWaveFile() = default;

// If the caller never closed a file being written, this finishes it. If an earlier CloseWave broke
// the object and kept the handle, this call takes the broken path and releases it.
CRiffWaveFile::~CRiffWaveFile() {
    CloseWave();
    m_formatCopy.reset();
    m_formatCopySize = 0;
    ReleaseFile();  // every path of CloseWave releases it already; this is the last guard
}

// Clears the last error so that LastError reflects only the most recent call.
HRESULT CRiffWaveFile::Succeed() {
    m_lastError = WaveError{};
    return S_OK;
}

// Records the kind and message and passes the result through, so callers can write "return
// Fail(...)".
HRESULT CRiffWaveFile::Fail(HRESULT result, WaveErrorKind kind, std::string message) {
    m_lastError.kind = kind;
    m_lastError.message = std::move(message);
    return result;
}

// Picks the error kind from a ChunkFile result. A cancel always reports Cancelled. A missing
// chunk, or a failure with no OS text, reports the caller's structural kind with an empty message,
// which WaveError::Describe turns into its fixed text. Any other failure reports System with the
// OS text.
HRESULT CRiffWaveFile::FailChunk(int chunkResult, WaveErrorKind structural) {
    // The text is taken before any decision, while the handle still holds the error of the failed
    // call.
    const std::string text = m_fileHandle ? m_fileHandle->ErrorText() : std::string();
    if (chunkResult == kChunkErrCancelled) {
        return Fail(E_FAIL, WaveErrorKind::Cancelled);
    }
    if (chunkResult == kChunkErrChunkNotFound || text.empty()) {
        return Fail(E_FAIL, structural);
    }
    return Fail(E_FAIL, WaveErrorKind::System, text);
}

// Snapshots the current m_lastError as the broken reason. FailUnwritable then replays it on every
// later write and on the close.
HRESULT CRiffWaveFile::Break(HRESULT result) {
    m_broken = true;
    m_brokenReason = m_lastError;
    return result;
}

int CRiffWaveFile::HandBackDataBuffer() {
    // While the data chunk is being written the position lives in m_bufferInfo; a step that
    // writes chunks directly must first give the buffer back, or it would write at a stale place.
    if (m_openMode == kWaveModeRead || !m_inDataChunk || !m_fileHandle) {
        return kChunkOk;
    }
    m_bufferInfo.dwFlags |= kChunkDirty;
    const int result = m_fileHandle->SetInfo(m_bufferInfo, 0);
    if (result == kChunkOk) {
        // After the buffer is handed back the data chunk is no longer writable through
        // m_bufferInfo. EnterDataChunk must run again before WriteDataBytes.
        m_inDataChunk = false;
    }
    return result;
}

// Prefers the saved broken reason. The generic message is used only when nothing broke and the
// data chunk simply is not open.
HRESULT CRiffWaveFile::FailUnwritable() {
    if (m_brokenReason.kind != WaveErrorKind::None) {
        m_lastError = m_brokenReason;
        return E_FAIL;
    }
    return Fail(E_FAIL, WaveErrorKind::InvalidArgument, "no data chunk is open for writing");
}

// Closes the ChunkFile if open, drops it and forgets the data-chunk buffer. m_lastError and the
// format copy are left untouched.
void CRiffWaveFile::ReleaseFile() {
    if (m_fileHandle) {
        if (m_fileHandle->IsOpen()) {
            m_fileHandle->Close();
        }
        m_fileHandle.reset();
    }
    m_inDataChunk = false;
    m_bufferInfo = ChunkBufferInfo{};
}

// Resets broken state, fact value and chunk descriptors before either path, so nothing from the
// previous file leaks into this one.
HRESULT CRiffWaveFile::OpenWave(const char* name, const WaveFormatEx* format, std::int32_t mode) {
    if (m_fileHandle) {
        ReleaseFile();
    }
    m_broken = false;
    m_brokenReason = WaveError{};
    m_factWhenFinished = 0;
    m_subChunk = ChunkInfo{};
    m_riffChunk = ChunkInfo{};
    m_openMode = mode;
    // Every mode but kWaveModeRead writes.
    return mode == kWaveModeRead ? OpenForReading(name) : OpenForWriting(name, format);
}

HRESULT CRiffWaveFile::OpenForReading(const char* name) {
    if (name == nullptr) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument, "no file name given");
    }
    m_formatCopy.reset();
    m_formatCopySize = 0;

    // Allocation uses nothrow so an out-of-memory case becomes an error result instead of an
    // exception.
    std::unique_ptr<ChunkFile> file(new (std::nothrow) ChunkFile);
    if (!file) {
        return Fail(E_FAIL, WaveErrorKind::System, std::strerror(ENOMEM));
    }
    if (file->OpenForReading(name) != kChunkOk) {
        return Fail(E_FAIL, WaveErrorKind::System, file->ErrorText());
    }
    // The cancel flag is passed on before parsing, so a cancel during the header search reports
    // Cancelled through FailChunk.
    file->SetCancelFlag(m_cancel);
    m_fileHandle = std::move(file);

    const HRESULT parsed = ParseWaveHeader();
    if (!Succeeded(parsed)) {
        // Only a header failure releases the file. If EnterDataChunk fails, the handle stays open
        // with m_inDataChunk false: ReadDataBytes then reports NoDataChunk and CloseWave releases
        // it.
        ReleaseFile();
        return parsed;
    }
    return EnterDataChunk();
}

HRESULT CRiffWaveFile::OpenForWriting(const char* name, const WaveFormatEx* format) {
    if (name == nullptr || format == nullptr) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument,
                    name == nullptr ? "no file name given" : "no format given");
    }
    std::unique_ptr<ChunkFile> file(new (std::nothrow) ChunkFile);
    if (!file) {
        return Fail(E_FAIL, WaveErrorKind::System, std::strerror(ENOMEM));
    }
    if (file->OpenForCreating(name) != kChunkOk) {
        return Fail(E_FAIL, WaveErrorKind::System, file->ErrorText());
    }
    return StartWriting(std::move(file), format);
}

// Same as the write path of OpenWave, but on an already open descriptor. The mode is always
// kWaveModeWrite.
HRESULT CRiffWaveFile::OpenWaveDescriptor(int fd, const WaveFormatEx* format) {
    if (m_fileHandle) {
        ReleaseFile();
    }
    m_broken = false;
    m_brokenReason = WaveError{};
    m_factWhenFinished = 0;
    m_subChunk = ChunkInfo{};
    m_riffChunk = ChunkInfo{};
    m_openMode = kWaveModeWrite;
    if (format == nullptr) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument, "no format given");
    }
    std::unique_ptr<ChunkFile> file(new (std::nothrow) ChunkFile);
    if (!file) {
        return Fail(E_FAIL, WaveErrorKind::System, std::strerror(ENOMEM));
    }
    if (file->OpenDescriptor(fd) != kChunkOk) {
        return Fail(E_FAIL, WaveErrorKind::System, file->ErrorText());
    }
    return StartWriting(std::move(file), format);
}

// Takes ownership of the freshly opened file, writes the header chunks and opens the data chunk
// for writing.
HRESULT CRiffWaveFile::StartWriting(std::unique_ptr<ChunkFile> file, const WaveFormatEx* format) {
    m_fileHandle = std::move(file);

    const HRESULT header = WriteWaveHeader(format);
    if (!Succeeded(header)) {
        // The header's error is kept across the release so the caller sees why the header failed.
        const WaveError reason = m_lastError;
        ReleaseFile();  // what was written so far stays in the file
        m_lastError = reason;
        return header;
    }
    return EnterDataChunk();
}

// Finds RIFF/WAVE, then "fmt " within it. The format record is rebuilt in WAVEFORMATEX layout: 16
// fixed bytes, a 2-byte cbSize, then cbSize extra bytes. The copy is published only after every
// read and the ascent succeed, so a failed parse leaves FormatCopy null.
HRESULT CRiffWaveFile::ParseWaveHeader() {
    m_formatCopy.reset();
    m_formatCopySize = 0;
    if (!m_fileHandle) {
        return Fail(E_FAIL, WaveErrorKind::NotOpen);
    }
    ChunkFile& file = *m_fileHandle;
    if (HandBackDataBuffer() != kChunkOk) {
        return FailChunk(kChunkErrInvalidParam, WaveErrorKind::System);
    }

    // No parent and no flags: descends into whatever chunk starts at the current position, which
    // must be RIFF with form type WAVE.
    int result = file.Descend(m_riffChunk, nullptr, 0);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::NotRiffWave);
    }
    if (m_riffChunk.ckid != kFourCCRiff || m_riffChunk.fccType != kFourCCWave) {
        return Fail(E_FAIL, WaveErrorKind::NotRiffWave);
    }

    ChunkInfo formatChunk;
    formatChunk.ckid = kFourCCFmt;
    result = file.Descend(formatChunk, &m_riffChunk, kChunkFindChunk);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::NoFormatChunk);
    }
    // A fmt chunk shorter than the 16 fixed fields cannot hold a usable record.
    if (formatChunk.cksize < kPcmFormatBytes) {
        return Fail(E_FAIL, WaveErrorKind::NoFormatChunk);
    }

    std::uint8_t head[kPcmFormatBytes];
    std::int64_t n = file.Read(head, sizeof head);
    if (n != static_cast<std::int64_t>(sizeof head)) {
        // A short read (n >= 0) is treated as a structural NoFormatChunk. Only a negative result
        // is a read error that may carry OS text.
        return FailChunk(n < 0 ? kChunkErrCannotRead : kChunkErrChunkNotFound,
                         WaveErrorKind::NoFormatChunk);
    }

    std::uint16_t extraSize = 0;
    // PCM records have no cbSize on disk, so their copy gets cbSize 0.
    if (le::Load16(head) != kWaveFormatPcm) {
        // The extra size follows the 16 bytes whatever the chunk's size says.
        std::uint8_t extra[2];
        n = file.Read(extra, sizeof extra);
        if (n != static_cast<std::int64_t>(sizeof extra)) {
            return FailChunk(n < 0 ? kChunkErrCannotRead : kChunkErrChunkNotFound,
                             WaveErrorKind::NoFormatChunk);
        }
        extraSize = le::Load16(extra);
    }
    // For example, cbSize 22 gives a 40-byte copy, and plain PCM gives 18 bytes.
    const std::size_t copySize = kFormatRecordBytes + extraSize;
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[copySize]);
    if (!copy) {
        return Fail(E_FAIL, WaveErrorKind::System, std::strerror(ENOMEM));
    }
    std::memcpy(copy.get(), head, sizeof head);
    le::Store16(copy.get() + kPcmFormatBytes, extraSize);
    if (extraSize != 0) {
        n = file.Read(copy.get() + kFormatRecordBytes, extraSize);
        if (n != static_cast<std::int64_t>(extraSize)) {
            return FailChunk(n < 0 ? kChunkErrCannotRead : kChunkErrChunkNotFound,
                             WaveErrorKind::NoFormatChunk);
        }
    }

    // Ascending out of the fmt chunk leaves the file positioned for the later data-chunk search,
    // whatever bytes of the chunk were not read.
    result = file.Ascend(formatChunk, 0);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::NoFormatChunk);
    }
    m_formatCopy = std::move(copy);
    m_formatCopySize = copySize;
    return Succeed();
}

// Read mode searches for the data chunk among RIFF's subchunks. Write mode creates an empty data
// chunk and takes over ChunkFile's buffer into m_bufferInfo so that WriteDataBytes can fill it
// directly.
HRESULT CRiffWaveFile::EnterDataChunk() {
    if (!m_fileHandle) {
        return Fail(CO_E_NOTINITIALIZED, WaveErrorKind::NotOpen);
    }
    ChunkFile& file = *m_fileHandle;

    if (m_openMode == kWaveModeRead) {
        m_inDataChunk = false;
        // dwDataOffset points at the RIFF payload, which starts with the 4-byte form type. Adding
        // 4 restarts the search at the first subchunk, so the data chunk is found wherever it sits
        // relative to fmt.
        if (file.Seek(static_cast<std::int64_t>(m_riffChunk.dwDataOffset) + 4, SEEK_SET) == -1) {
            return FailChunk(kChunkErrCannotSeek, WaveErrorKind::NoDataChunk);
        }
        m_subChunk.ckid = kFourCCData;
        const int result = file.Descend(m_subChunk, &m_riffChunk, kChunkFindChunk);
        if (result != kChunkOk) {
            return FailChunk(result, WaveErrorKind::NoDataChunk);
        }
        m_inDataChunk = true;
        return Succeed();
    }

    // Any buffer still held is returned before a new chunk is created, so the chunk is not written
    // at a stale position.
    int result = HandBackDataBuffer();
    m_inDataChunk = false;
    m_subChunk.ckid = kFourCCData;
    m_subChunk.cksize = 0;
    if (result == kChunkOk) {
        result = file.CreateChunk(m_subChunk, 0);
    }
    if (result == kChunkOk) {
        result = file.GetInfo(m_bufferInfo, 0);
    }
    // A failure here leaves no writable data chunk, so the object is marked broken.
    if (result != kChunkOk) {
        FailChunk(result, WaveErrorKind::System);
        return Break(E_FAIL);
    }
    m_inDataChunk = true;
    return Succeed();
}

// Returns up to kMaxWaveReadBytes per call from the remaining data-chunk bytes. A call that
// returns 0 bytes with success means the chunk is exhausted, which is how ReadWaveSamples stops.
// The buffer must hold kMaxWaveReadBytes bytes.
HRESULT CRiffWaveFile::ReadDataBytes(std::uint8_t* buffer, std::uint32_t* bytesRead) {
    if (!m_fileHandle) {
        return Fail(CO_E_NOTINITIALIZED, WaveErrorKind::NotOpen);
    }
    if (buffer == nullptr || bytesRead == nullptr) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument, "no buffer given");
    }
    *bytesRead = 0;
    if (m_openMode != kWaveModeRead) {
        return Fail(E_FAIL, WaveErrorKind::InvalidArgument, "the file is open for writing");
    }
    if (!m_inDataChunk) {
        return Fail(E_FAIL, WaveErrorKind::NoDataChunk);
    }
    ChunkFile& file = *m_fileHandle;
    // A local copy of the buffer state is fetched here and handed back by SetInfo at the end of
    // every successful call.
    ChunkBufferInfo info;
    if (file.GetInfo(info, 0) != kChunkOk) {
        return FailChunk(kChunkErrInvalidParam, WaveErrorKind::System);
    }

    const std::uint32_t n = std::min(m_subChunk.cksize, kMaxWaveReadBytes);
    // The remaining count drops before the copy. For example, with 10 bytes left and a larger
    // limit, this call returns 10 and the next returns 0.
    m_subChunk.cksize -= n;
    std::uint32_t copied = 0;
    while (copied < n) {
        if (info.pchNext == info.pchEndRead) {
            if (file.Advance(info, kChunkAdvanceRead) != kChunkOk) {
                return FailChunk(kChunkErrCannotRead, WaveErrorKind::System);
            }
            // Advancing produced no bytes: the file ended before the chunk's stated size did.
            if (info.pchNext == info.pchEndRead) {
                return Fail(E_FAIL, WaveErrorKind::DataPastEnd);
            }
        }
        const auto available = static_cast<std::size_t>(info.pchEndRead - info.pchNext);
        const auto step = static_cast<std::uint32_t>(std::min<std::size_t>(available, n - copied));
        std::memcpy(buffer + copied, info.pchNext, step);
        info.pchNext += step;
        copied += step;
    }
    if (file.SetInfo(info, 0) != kChunkOk) {
        return FailChunk(kChunkErrInvalidParam, WaveErrorKind::System);
    }
    *bytesRead = n;
    return Succeed();
}

// Writes RIFF/WAVE, then "fmt " (16 bytes for PCM, otherwise 18 plus cbSize extra bytes), then a
// 4-byte fact chunk holding kFactWhileWriting. All sizes are left to the Ascend calls.
HRESULT CRiffWaveFile::WriteWaveHeader(const WaveFormatEx* format) {
    if (!m_fileHandle) {
        return Fail(CO_E_NOTINITIALIZED, WaveErrorKind::NotOpen);
    }
    if (format == nullptr) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument, "no format given");
    }
    ChunkFile& file = *m_fileHandle;
    if (HandBackDataBuffer() != kChunkOk) {
        return FailChunk(kChunkErrInvalidParam, WaveErrorKind::System);
    }

    m_riffChunk.fccType = kFourCCWave;
    m_riffChunk.cksize = 0;
    int result = file.CreateChunk(m_riffChunk, kChunkCreateRiff);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::System);
    }

    m_subChunk.ckid = kFourCCFmt;
    m_subChunk.cksize = kPcmFormatBytes;
    result = file.CreateChunk(m_subChunk, 0);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::System);
    }
    std::uint8_t record[kFormatRecordBytes];
    StoreFormatRecord(record, *format);
    if (format->wFormatTag == kWaveFormatPcm) {
        if (file.Write(record, kPcmFormatBytes) != kPcmFormatBytes) {
            return FailChunk(kChunkErrCannotWrite, WaveErrorKind::System);
        }
    } else {
        // The extra bytes are taken from memory directly after the WaveFormatEx struct, as in
        // WaveFormatRecord, whose extra array follows its format member.
        const auto* extra = reinterpret_cast<const std::uint8_t*>(format) + sizeof(WaveFormatEx);
        if (file.Write(record, sizeof record) != static_cast<std::int64_t>(sizeof record) ||
            file.Write(extra, format->cbSize) != static_cast<std::int64_t>(format->cbSize)) {
            return FailChunk(kChunkErrCannotWrite, WaveErrorKind::System);
        }
    }
    result = file.Ascend(m_subChunk, 0);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::System);
    }

    ChunkInfo factChunk;
    factChunk.ckid = kFourCCFact;
    factChunk.cksize = 0;
    result = file.CreateChunk(factChunk, 0);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::System);
    }
    std::uint8_t fact[4];
    le::Store32(fact, kFactWhileWriting);
    if (file.Write(fact, sizeof fact) != static_cast<std::int64_t>(sizeof fact)) {
        return FailChunk(kChunkErrCannotWrite, WaveErrorKind::System);
    }
    result = file.Ascend(factChunk, 0);
    if (result != kChunkOk) {
        return FailChunk(result, WaveErrorKind::System);
    }
    return Succeed();
}

// Copies data into the held buffer, asking ChunkFile to flush and advance whenever the buffer is
// full. A length of 0 succeeds without touching the file.
HRESULT CRiffWaveFile::WriteDataBytes(std::uint32_t length, const std::uint8_t* data,
                                      std::uint32_t* written) {
    if (!m_fileHandle) {
        return Fail(CO_E_NOTINITIALIZED, WaveErrorKind::NotOpen);
    }
    if (written == nullptr || data == nullptr) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument, "no data given");
    }
    *written = 0;
    if (m_openMode == kWaveModeRead) {
        return Fail(E_FAIL, WaveErrorKind::InvalidArgument, "the file is open for reading");
    }
    if (m_broken || !m_inDataChunk) {
        return FailUnwritable();
    }
    ChunkFile& file = *m_fileHandle;
    std::uint32_t stored = 0;
    while (stored < length) {
        if (m_bufferInfo.pchNext == m_bufferInfo.pchEndWrite) {
            // Marking the buffer dirty before advancing makes ChunkFile write its contents out.
            m_bufferInfo.dwFlags |= kChunkDirty;
            if (file.Advance(m_bufferInfo, kChunkAdvanceWrite) != kChunkOk) {
                return FailChunk(kChunkErrCannotWrite, WaveErrorKind::System);
            }
        }
        const auto space =
            static_cast<std::size_t>(m_bufferInfo.pchEndWrite - m_bufferInfo.pchNext);
        const auto step = static_cast<std::uint32_t>(std::min<std::size_t>(space, length - stored));
        std::memcpy(m_bufferInfo.pchNext, data + stored, step);
        m_bufferInfo.pchNext += step;
        stored += step;
        *written = stored;
    }
    return Succeed();
}

HRESULT CRiffWaveFile::CloseWave() {
    // A reader has nothing to finish. This succeeds even when no file is open.
    if (m_openMode == kWaveModeRead) {
        ReleaseFile();
        return Succeed();
    }

    if (!m_fileHandle) {
        return Fail(CO_E_NOTINITIALIZED, WaveErrorKind::NotOpen);
    }
    ChunkFile& file = *m_fileHandle;
    if (m_broken || !m_inDataChunk) {
        // The file cannot be finished any more: release it as it stands.
        ReleaseFile();
        const HRESULT result = FailUnwritable();
        // Clearing m_broken lets the next open start fresh. The file is already released, so the
        // reason is reported only once from here.
        m_broken = false;
        return result;
    }

    // The held buffer is handed back, dirty, so the last bytes reach the file before the sizes are
    // fixed.
    m_bufferInfo.dwFlags |= kChunkDirty;
    int result = file.SetInfo(m_bufferInfo, 0);
    if (result != kChunkOk) {
        FailChunk(result, WaveErrorKind::System);
        return Break(E_FAIL);
    }
    result = file.Ascend(m_subChunk, 0);  // the "data" size becomes n, a pad byte after odd n
    if (result == kChunkOk) {
        result = file.Ascend(m_riffChunk, 0);  // the RIFF size becomes the file length less 8
    }
    if (result != kChunkOk) {
        FailChunk(result, WaveErrorKind::System);
        return Break(E_FAIL);
    }
    // The header is re-entered from the start to find the fact chunk and overwrite its 4 bytes.
    // These fact steps are not checked, so a file without a fact chunk still closes.
    file.Seek(0, SEEK_SET);
    result = file.Descend(m_riffChunk, nullptr, 0);
    if (result != kChunkOk) {
        FailChunk(result, WaveErrorKind::NotRiffWave);
        return Break(E_FAIL);
    }
    m_subChunk.ckid = kFourCCFact;
    if (file.Descend(m_subChunk, &m_riffChunk, kChunkFindChunk) == kChunkOk) {
        std::uint8_t fact[4];
        le::Store32(fact, m_factWhenFinished);
        file.Write(fact, sizeof fact);
        file.Ascend(m_subChunk, 0);
    }
    result = file.Ascend(m_riffChunk, 0);
    if (result != kChunkOk) {
        FailChunk(result, WaveErrorKind::System);
        return Break(E_FAIL);
    }

    result = file.Close();
    // The error text is taken before the handle is destroyed.
    const std::string text = file.ErrorText();
    m_fileHandle.reset();
    m_inDataChunk = false;
    m_bufferInfo = ChunkBufferInfo{};
    if (result != kChunkOk) {
        return Fail(E_FAIL, WaveErrorKind::System,
                    text.empty() ? std::string("the file could not be written") : text);
    }
    return Succeed();
}

const std::uint8_t* CRiffWaveFile::FormatCopy() const {
    return m_formatCopy.get();
}

std::size_t CRiffWaveFile::FormatCopySize() const {
    return m_formatCopySize;
}

// Decodes the 18-byte head of the copy. A zero-filled record comes back when there is no copy, as
// after a write-mode open or a failed parse.
WaveFormatEx CRiffWaveFile::FormatRecord() const {
    WaveFormatEx record{};
    if (m_formatCopy && m_formatCopySize >= kFormatRecordBytes) {
        const std::uint8_t* p = m_formatCopy.get();
        record.wFormatTag = le::Load16(p + 0);
        record.nChannels = le::Load16(p + 2);
        record.nSamplesPerSec = le::Load32(p + 4);
        record.nAvgBytesPerSec = le::Load32(p + 8);
        record.nBlockAlign = le::Load16(p + 12);
        record.wBitsPerSample = le::Load16(p + 14);
        record.cbSize = le::Load16(p + 16);
    }
    return record;
}

// Reports 0 in write mode and when no data chunk was entered.
std::uint32_t CRiffWaveFile::RemainingDataBytes() const {
    return m_openMode == kWaveModeRead && m_inDataChunk ? m_subChunk.cksize : 0;
}

bool CRiffWaveFile::IsOpen() const {
    return m_fileHandle != nullptr;
}

}  // namespace brimsol

// ChunkFile: a buffered, chunk-structured file on a POSIX file descriptor (or over a block of
// memory), for reading and writing RIFF files.
//
// Conventions: offsets are bytes from the start of the file; integers in chunk headers are
// little-endian unsigned 32-bit; a chunk id or form type is a four-character code with its first
// character in the lowest byte ("RIFF" is 0x46464952). A chunk's data of odd size is followed by
// one pad byte that its size does not count.
//
// Every operation that can fail returns kChunkOk (0) or one of the kChunkErr codes; when the
// operating system refused, ErrorText() holds its text (strerror), otherwise it is empty.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace brimsol {

using FourCC = std::uint32_t;

/// The four-character code of `text` (exactly four characters), first character lowest.
constexpr FourCC MakeFourCC(const char (&text)[5]) {
    return static_cast<FourCC>(static_cast<unsigned char>(text[0])) |
           (static_cast<FourCC>(static_cast<unsigned char>(text[1])) << 8) |
           (static_cast<FourCC>(static_cast<unsigned char>(text[2])) << 16) |
           (static_cast<FourCC>(static_cast<unsigned char>(text[3])) << 24);
}

inline constexpr FourCC kFourCCRiff = MakeFourCC("RIFF");
inline constexpr FourCC kFourCCList = MakeFourCC("LIST");

/// One chunk's header as the layer reports it (layout of the multimedia layer's MMCKINFO).
struct ChunkInfo {
    std::uint32_t ckid = 0;          // chunk id
    std::uint32_t cksize = 0;        // size of the data: no 8-byte header, no pad byte
    std::uint32_t fccType = 0;       // form type ("RIFF" and "LIST" chunks only)
    std::uint32_t dwDataOffset = 0;  // file offset of the data; of the form type for RIFF/LIST
    std::uint32_t dwFlags = 0;       // kChunkDirty: made by CreateChunk, Ascend fixes its size
};

/// The layer's I/O buffer as handed out by GetInfo. A caller reads bytes from [pchNext,
/// pchEndRead) or stores bytes into [pchNext, pchEndWrite), moves pchNext on, sets kChunkDirty in
/// dwFlags after storing, and gives the record back with Advance or SetInfo. Every other member
/// belongs to the layer.
struct ChunkBufferInfo {
    std::uint32_t dwFlags = 0;
    std::uint8_t* pchBuffer = nullptr;    // start of the buffer
    std::uint8_t* pchNext = nullptr;      // next byte to read or store
    std::uint8_t* pchEndRead = nullptr;   // end of the bytes that the buffer holds
    std::uint8_t* pchEndWrite = nullptr;  // end of the storable part (pchBuffer when read only)
    std::int64_t lBufOffset = 0;          // file offset of pchBuffer[0]
    std::size_t cchBuffer = 0;            // size of the buffer
};

// Flags.
inline constexpr std::uint32_t kChunkDirty = 0x10000000;   // buffer or chunk record changed
inline constexpr std::uint32_t kChunkFindChunk = 0x0010;   // Descend: search for ckid
inline constexpr std::uint32_t kChunkCreateRiff = 0x0020;  // CreateChunk: a "RIFF" form
inline constexpr std::uint32_t kChunkAdvanceRead = 0;      // Advance: refill from the file
inline constexpr std::uint32_t kChunkAdvanceWrite = 1;     // Advance: write the buffer out

// Results.
inline constexpr int kChunkOk = 0;
inline constexpr int kChunkErrCannotOpen = 1;     // open refused (see ErrorText)
inline constexpr int kChunkErrCannotRead = 2;     // read refused (see ErrorText)
inline constexpr int kChunkErrCannotWrite = 3;    // write refused, or the file is read only
inline constexpr int kChunkErrCannotSeek = 4;     // seek refused or to a negative offset
inline constexpr int kChunkErrChunkNotFound = 5;  // no such chunk, or its header is cut short
inline constexpr int kChunkErrOutOfMemory = 6;    // the buffer could not be allocated
inline constexpr int kChunkErrInvalidParam = 7;   // bad argument, or a stale buffer record
inline constexpr int kChunkErrNotOpen = 8;        // the file is not open
inline constexpr int kChunkErrCannotClose = 9;    // close refused (see ErrorText)
inline constexpr int kChunkErrCancelled = 10;     // the cancel flag was set during a search

class ChunkFile {
public:
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

    /// Buffer size of files opened from now on without a size of their own (tests make it small
    /// to cross buffer boundaries cheaply). 0 restores kDefaultBufferSize.
    static void SetDefaultBufferSize(std::size_t bytes);
    static std::size_t DefaultBufferSize();

    ChunkFile() = default;
    /// Closes the file if it is still open; the result is lost.
    ~ChunkFile();
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;

    /// Opens an existing file for buffered reading. `bufferBytes` 0 takes DefaultBufferSize().
    int OpenForReading(const char* path, std::size_t bufferBytes = 0);
    /// Creates `path`, or truncates an existing file, open for reading and writing.
    int OpenForCreating(const char* path, std::size_t bufferBytes = 0);
    /// Writes (and reads) through `fd`, an empty file open for reading and writing that the
    /// caller keeps: Close writes out what is buffered but leaves the descriptor open.
    int OpenDescriptor(int fd, std::size_t bufferBytes = 0);
    /// Reads `size` bytes at `data` as a file. The block is not copied: it must outlive the open
    /// file. Writing is refused.
    int OpenMemory(const std::uint8_t* data, std::size_t size, std::size_t bufferBytes = 0);

    bool IsOpen() const { return m_open; }
    /// While `cancel` (may be null) is set, a chunk search (Descend with kChunkFindChunk) stops
    /// within a few thousand chunks with kChunkErrCancelled. The flag must outlive the file.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    /// The operating system's text for the last failure that it reported, else empty.
    const std::string& ErrorText() const { return m_errorText; }

    /// Reads up to `count` bytes; returns the number read (short at the end of the file) or -1.
    std::int64_t Read(void* destination, std::size_t count);
    /// Writes `count` bytes; returns the number written (all of them) or -1.
    std::int64_t Write(const void* source, std::size_t count);
    /// Moves to `offset` from SEEK_SET, SEEK_CUR or SEEK_END; returns the new position or -1.
    std::int64_t Seek(std::int64_t offset, int origin);
    /// The current position.
    std::int64_t Tell() const;

    /// Writes a chunk header at the current position: "RIFF", cksize, fccType with
    /// kChunkCreateRiff, else ckid, cksize. Fills dwDataOffset, marks the record kChunkDirty and
    /// stands at the start of the data (after the form type of a RIFF chunk).
    int CreateChunk(ChunkInfo& chunk, std::uint32_t flags);
    /// Reads the chunk header at the current position into `chunk` and enters the chunk (after
    /// the form type of a "RIFF" or "LIST" chunk). With kChunkFindChunk, steps from the current
    /// position over chunks (size plus pad byte) until one with chunk.ckid, never past the end of
    /// `parent` (when given) nor the end of the file. `chunk` changes only on success.
    int Descend(ChunkInfo& chunk, const ChunkInfo* parent, std::uint32_t flags);
    /// Leaves `chunk`. A created chunk (kChunkDirty) gets its size field rewritten with the bytes
    /// from dwDataOffset to the current position and a zero pad byte after odd data; a descended
    /// one is left by moving past its data and pad byte. Stands after the chunk either way.
    int Ascend(ChunkInfo& chunk, std::uint32_t flags);

    /// Hands out the buffer state. Direct Read/Write/Seek calls are not to be mixed with a
    /// handed-out record: give it back first.
    int GetInfo(ChunkBufferInfo& info, std::uint32_t flags);
    /// Takes the record back (and the stored bytes, when it carries kChunkDirty), then either
    /// refills the buffer from the current position (kChunkAdvanceRead; at the end of the file
    /// pchNext stays equal to pchEndRead) or writes the filled part out and hands back an empty
    /// buffer (kChunkAdvanceWrite). `info` is updated.
    int Advance(ChunkBufferInfo& info, std::uint32_t flags);
    /// Takes the record back; the position becomes pchNext.
    int SetInfo(const ChunkBufferInfo& info, std::uint32_t flags);

    /// Writes out what is buffered and closes. The file is released even when that fails; the
    /// result reports a failing write or close.
    int Close();

private:
    int Fail(int code, int osError);
    int FailCode(int code);
    int OpenCommon(std::size_t bufferBytes);
    int Flush();
    int Refill();
    int TakeBack(const ChunkBufferInfo& info);
    void FillInfo(ChunkBufferInfo& info) const;
    std::int64_t RawRead(std::int64_t offset, std::uint8_t* destination, std::size_t count);
    int ReadHeader(std::int64_t position, ChunkInfo& chunk, bool& complete);

    bool m_open = false;
    bool m_writable = false;
    int m_fd = -1;
    bool m_ownsFd = true;                    // false for a descriptor given to OpenDescriptor
    const std::uint8_t* m_memory = nullptr;  // the block of an in-memory file, else null
    std::size_t m_memorySize = 0;

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::int64_t m_bufOffset = 0;  // file offset of m_buffer[0]
    std::size_t m_next = 0;        // current position within the buffer
    std::size_t m_endRead = 0;     // bytes of the buffer that are valid
    bool m_dirty = false;          // [0, m_endRead) holds bytes not yet written out

    std::string m_errorText;
    const std::atomic<bool>* m_cancel = nullptr;
};

}  // namespace brimsol

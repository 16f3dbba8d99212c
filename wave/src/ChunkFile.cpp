/*
 * Buffered random-access file over a POSIX descriptor or a block of memory, with RIFF chunk
 * navigation built on it. One buffer is a window of the file: it starts at offset m_bufOffset,
 * holds m_endRead valid bytes and has a cursor at m_next. Read refills the window, Write fills it
 * and marks it dirty, and Flush writes it back before the window moves. Descend reads chunk
 * headers, CreateChunk writes one with a provisional size, and a later Ascend patches that size,
 * so a created chunk's data must be written between the two calls. GetInfo, Advance and SetInfo
 * lend the buffer to a caller and take its cursor back; failures return a kChunkErr code and keep
 * the errno text in m_errorText.
 */
#include "wave/ChunkFile.h"

#include "LittleEndian.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace brimsol {

namespace {

// The upper bound on any buffer, 2^30 = 1073741824 bytes. It applies both to the default size and
// to a size asked for in a single open.
constexpr std::size_t kLargestBuffer = std::size_t{1} << 30;
// Chunks a search steps over between two looks at the cancel flag: a few microseconds.
constexpr std::uint32_t kChunksBetweenCancelChecks = 4096;
// Shared by every ChunkFile that opens with bufferBytes 0. OpenCommon reads it at open time, so a
// change affects only files opened afterwards.
std::size_t g_defaultBufferSize = ChunkFile::kDefaultBufferSize;

// Where the chunk after one whose data starts at `dataOffset` begins: chunk data is padded to
// an even length, and the pad byte is not counted in cksize.
std::int64_t NextChunkStart(std::int64_t dataOffset, std::uint32_t cksize) {
    // Example: data at offset 12 with cksize 5 gives 12 + 5 + 1 = 18; with cksize 4 it gives 16.
    return dataOffset + static_cast<std::int64_t>(cksize) + (cksize & 1);
}

// Pointer order without comparing pointers into different objects.
bool InRange(const std::uint8_t* p, const std::uint8_t* first, const std::uint8_t* last) {
    // Comparing the addresses as integers keeps the check defined even when `p` points into some
    // other allocation.
    const auto value = reinterpret_cast<std::uintptr_t>(p);
    return value >= reinterpret_cast<std::uintptr_t>(first) &&
           value <= reinterpret_cast<std::uintptr_t>(last);
}

}  // namespace

void ChunkFile::SetDefaultBufferSize(std::size_t bytes) {
    // Passing 0 restores kDefaultBufferSize; any request above kLargestBuffer is cut down to it.
    g_defaultBufferSize = bytes == 0 ? kDefaultBufferSize : std::min(bytes, kLargestBuffer);
}

std::size_t ChunkFile::DefaultBufferSize() {
    return g_defaultBufferSize;
}

ChunkFile::~ChunkFile() {
    // Close's result is dropped here, so a flush failure during destruction goes unreported; call
    // Close directly to see it.
    if (m_open) {
        Close();
    }
}

int ChunkFile::Fail(int code, int osError) {
    // An osError of 0 clears the text, so it never describes an earlier failure.
    m_errorText = osError != 0 ? std::strerror(osError) : "";
    return code;
}

int ChunkFile::FailCode(int code) {
    return Fail(code, 0);
}

int ChunkFile::OpenCommon(std::size_t bufferBytes) {
    std::size_t size = bufferBytes == 0 ? g_defaultBufferSize : bufferBytes;
    size = std::min(size, kLargestBuffer);
    // The nothrow form turns an allocation failure into kChunkErrOutOfMemory instead of an
    // exception.
    m_buffer.reset(new (std::nothrow) std::uint8_t[size]);
    if (!m_buffer) {
        return Fail(kChunkErrOutOfMemory, ENOMEM);
    }
    // The window starts empty at offset 0, so the first Read refills from the start of the file
    // and the first Write lands at offset 0.
    m_capacity = size;
    m_bufOffset = 0;
    m_next = 0;
    m_endRead = 0;
    m_dirty = false;
    m_open = true;
    m_errorText.clear();
    return kChunkOk;
}

int ChunkFile::OpenForReading(const char* path, std::size_t bufferBytes) {
    if (m_open || path == nullptr) {
        return Fail(kChunkErrInvalidParam, EINVAL);
    }
    // Non-blocking, so that a name that turns out to be a FIFO or a terminal fails or reads
    // what is there instead of waiting forever; regular files are not affected.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return Fail(kChunkErrCannotOpen, errno);
    }
    m_fd = fd;
    m_writable = false;
    // When the buffer cannot be allocated, the descriptor that was just opened is closed again,
    // and m_open stays false.
    const int result = OpenCommon(bufferBytes);
    if (result != kChunkOk) {
        ::close(m_fd);
        m_fd = -1;
    }
    return result;
}

int ChunkFile::OpenForCreating(const char* path, std::size_t bufferBytes) {
    if (m_open || path == nullptr) {
        return Fail(kChunkErrInvalidParam, EINVAL);
    }
    // O_TRUNC drops any existing contents. The 0666 mode is still reduced by the process umask.
    const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Fail(kChunkErrCannotOpen, errno);
    }
    m_fd = fd;
    m_writable = true;
    const int result = OpenCommon(bufferBytes);
    if (result != kChunkOk) {
        ::close(m_fd);
        m_fd = -1;
    }
    return result;
}

// The position starts at 0 whatever the descriptor's own offset is, because every access seeks
// explicitly. m_fd is set only on success, and m_ownsFd false keeps Close from closing the
// caller's descriptor.
int ChunkFile::OpenDescriptor(int fd, std::size_t bufferBytes) {
    if (m_open || fd < 0) {
        return Fail(kChunkErrInvalidParam, EINVAL);
    }
    const int result = OpenCommon(bufferBytes);
    if (result == kChunkOk) {
        m_fd = fd;
        m_ownsFd = false;
        m_writable = true;
    }
    return result;
}

// The bytes are referenced, not copied, so they must outlive the open. An m_fd of -1 is what sends
// RawRead and Seek down their memory paths.
int ChunkFile::OpenMemory(const std::uint8_t* data, std::size_t size, std::size_t bufferBytes) {
    if (m_open || (data == nullptr && size != 0)) {
        return Fail(kChunkErrInvalidParam, EINVAL);
    }
    m_fd = -1;
    m_memory = data;
    m_memorySize = size;
    m_writable = false;
    return OpenCommon(bufferBytes);
}

// Returns the number of bytes read, 0 at or past the end, or -1 with errno set. Memory example:
// size 10, offset 8, count 5 gives 2 bytes.
std::int64_t ChunkFile::RawRead(std::int64_t offset, std::uint8_t* destination, std::size_t count) {
    if (m_fd < 0) {
        if (offset < 0 || static_cast<std::uint64_t>(offset) >= m_memorySize) {
            return 0;
        }
        const std::size_t n = std::min(count, m_memorySize - static_cast<std::size_t>(offset));
        std::memcpy(destination, m_memory + offset, n);
        return static_cast<std::int64_t>(n);
    }
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        return -1;
    }
    std::size_t total = 0;
    // read may return fewer bytes than asked, so the loop continues until `count` is reached or
    // read returns 0 at end of file. EINTR is retried; any other error, EAGAIN from a non-blocking
    // descriptor included, fails.
    while (total < count) {
        const ssize_t n = ::read(m_fd, destination + total, count - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(total);
}

// Writes the whole window [0, m_endRead) back at m_bufOffset, not only the changed bytes. A write
// that returns 0 is reported as ENOSPC so that the loop cannot spin.
int ChunkFile::Flush() {
    if (!m_dirty) {
        return kChunkOk;
    }
    // A memory-backed or read-only file cannot hold dirty bytes unless through a caller's buffer
    // record, and this rejects flushing them.
    if (!m_writable || m_fd < 0) {
        return Fail(kChunkErrCannotWrite, EBADF);
    }
    if (::lseek(m_fd, static_cast<off_t>(m_bufOffset), SEEK_SET) < 0) {
        return Fail(kChunkErrCannotSeek, errno);
    }
    std::size_t done = 0;
    while (done < m_endRead) {
        const ssize_t n = ::write(m_fd, m_buffer.get() + done, m_endRead - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(kChunkErrCannotWrite, errno);
        }
        if (n == 0) {
            return Fail(kChunkErrCannotWrite, ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
    m_dirty = false;
    return kChunkOk;
}

// Moves the window so that it begins at the cursor. Example: a window at 0 with m_next 4096 is
// reloaded from offset 4096. Flushing first keeps buffered writes from being dropped by the
// reload.
int ChunkFile::Refill() {
    const int flushed = Flush();
    if (flushed != kChunkOk) {
        return flushed;
    }
    m_bufOffset += static_cast<std::int64_t>(m_next);
    m_next = 0;
    m_endRead = 0;
    const std::int64_t n = RawRead(m_bufOffset, m_buffer.get(), m_capacity);
    if (n < 0) {
        return Fail(kChunkErrCannotRead, errno);
    }
    // An m_endRead of 0 after a refill is how Read detects end of file.
    m_endRead = static_cast<std::size_t>(n);
    return kChunkOk;
}

// Returns fewer than `count` bytes only at end of file, or -1 on failure. On failure, bytes
// already copied into `destination` are not reported.
std::int64_t ChunkFile::Read(void* destination, std::size_t count) {
    if (!m_open) {
        FailCode(kChunkErrNotOpen);
        return -1;
    }
    // A null destination with a count of 0 is allowed and returns 0.
    if (destination == nullptr && count != 0) {
        FailCode(kChunkErrInvalidParam);
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t total = 0;
    while (total < count) {
        if (m_next == m_endRead) {
            if (Refill() != kChunkOk) {
                return -1;
            }
            if (m_endRead == 0) {
                break;  // end of the file
            }
        }
        const std::size_t n = std::min(count - total, m_endRead - m_next);
        std::memcpy(out + total, m_buffer.get() + m_next, n);
        m_next += n;
        total += n;
    }
    return static_cast<std::int64_t>(total);
}

// Bytes are copied into the window at the cursor, overwriting any buffered bytes there. m_endRead
// grows only when the cursor passes it, so later bytes already read stay in place and are written
// back by Flush.
std::int64_t ChunkFile::Write(const void* source, std::size_t count) {
    if (!m_open) {
        FailCode(kChunkErrNotOpen);
        return -1;
    }
    if (!m_writable) {
        Fail(kChunkErrCannotWrite, EBADF);
        return -1;
    }
    if (source == nullptr && count != 0) {
        FailCode(kChunkErrInvalidParam);
        return -1;
    }
    const auto* in = static_cast<const std::uint8_t*>(source);
    std::size_t total = 0;
    while (total < count) {
        // When the window is full, it is flushed and a new empty window starts at the cursor, with
        // nothing read in.
        if (m_next == m_capacity) {
            if (Flush() != kChunkOk) {
                return -1;
            }
            m_bufOffset += static_cast<std::int64_t>(m_next);
            m_next = 0;
            m_endRead = 0;
        }
        const std::size_t n = std::min(count - total, m_capacity - m_next);
        std::memcpy(m_buffer.get() + m_next, in + total, n);
        m_next += n;
        m_endRead = std::max(m_endRead, m_next);
        m_dirty = true;
        total += n;
    }
    return static_cast<std::int64_t>(total);
}

// This is the logical position, so it counts buffered bytes that have not been flushed yet.
std::int64_t ChunkFile::Tell() const {
    return m_bufOffset + static_cast<std::int64_t>(m_next);
}

// A target inside the window, or at its end, only moves the cursor, with no I/O and no flush. Any
// other target flushes and leaves an empty window at the target, for the next Read to fill.
std::int64_t ChunkFile::Seek(std::int64_t offset, int origin) {
    if (!m_open) {
        FailCode(kChunkErrNotOpen);
        return -1;
    }
    std::int64_t base = 0;
    switch (origin) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = Tell();
            break;
        case SEEK_END:
            if (m_fd < 0) {
                base = static_cast<std::int64_t>(m_memorySize);
            } else {
                // The end of the file may lie before buffered bytes that have not been flushed, so
                // the larger of the two offsets is used.
                const off_t end = ::lseek(m_fd, 0, SEEK_END);
                if (end < 0) {
                    Fail(kChunkErrCannotSeek, errno);
                    return -1;
                }
                base =
                    std::max<std::int64_t>(end, m_bufOffset + static_cast<std::int64_t>(m_endRead));
            }
            break;
        default:
            Fail(kChunkErrInvalidParam, EINVAL);
            return -1;
    }
    // The overflow check is done before the addition, and a negative result is refused.
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) ||
        base + offset < 0) {
        Fail(kChunkErrCannotSeek, EINVAL);
        return -1;
    }
    const std::int64_t target = base + offset;
    if (target >= m_bufOffset && target <= m_bufOffset + static_cast<std::int64_t>(m_endRead)) {
        m_next = static_cast<std::size_t>(target - m_bufOffset);
        return target;
    }
    if (Flush() != kChunkOk) {
        return -1;
    }
    m_bufOffset = target;
    m_next = 0;
    m_endRead = 0;
    return target;
}

// Writes the header at the current position with the caller's cksize, usually a provisional value,
// and marks the chunk dirty so that Ascend rewrites the size. For kChunkCreateRiff the ckid is
// forced to RIFF and the form type follows, and the form type counts as data. Example: at offset
// 0, dwDataOffset is 8 and the form type lies at 8..11.
int ChunkFile::CreateChunk(ChunkInfo& chunk, std::uint32_t flags) {
    if (!m_open) {
        return FailCode(kChunkErrNotOpen);
    }
    const std::int64_t position = Tell();
    // dwDataOffset is a 32-bit field, so the data start position + 8 must fit in it.
    if (position + 8 > std::numeric_limits<std::uint32_t>::max()) {
        return Fail(kChunkErrInvalidParam, EFBIG);  // RIFF offsets are 32-bit
    }
    std::uint8_t header[12];
    std::size_t headerSize = 8;
    if ((flags & kChunkCreateRiff) != 0) {
        chunk.ckid = kFourCCRiff;
        le::Store32(header + 8, chunk.fccType);
        headerSize = 12;
    }
    le::Store32(header, chunk.ckid);
    le::Store32(header + 4, chunk.cksize);
    if (Write(header, headerSize) != static_cast<std::int64_t>(headerSize)) {
        return kChunkErrCannotWrite;
    }
    chunk.dwDataOffset = static_cast<std::uint32_t>(position + 8);
    chunk.dwFlags = kChunkDirty;
    return kChunkOk;
}

// complete stays false when the file ends inside the 8 bytes; Descend treats that as not found,
// not as a read error.
int ChunkFile::ReadHeader(std::int64_t position, ChunkInfo& chunk, bool& complete) {
    complete = false;
    if (Seek(position, SEEK_SET) < 0) {
        return kChunkErrCannotSeek;
    }
    std::uint8_t header[8];
    const std::int64_t n = Read(header, sizeof header);
    if (n < 0) {
        return kChunkErrCannotRead;
    }
    if (n == static_cast<std::int64_t>(sizeof header)) {
        chunk.ckid = le::Load32(header);
        chunk.cksize = le::Load32(header + 4);
        complete = true;
    }
    return kChunkOk;
}

// Reads the header at the current position; with kChunkFindChunk it steps over siblings until
// one's ckid matches chunk.ckid, staying within the parent's data when a parent is given. On
// success the cursor sits after the header, or after the form type for RIFF and LIST. On failure
// `chunk` is left untouched.
int ChunkFile::Descend(ChunkInfo& chunk, const ChunkInfo* parent, std::uint32_t flags) {
    if (!m_open) {
        return FailCode(kChunkErrNotOpen);
    }
    const std::int64_t limit = parent != nullptr ? static_cast<std::int64_t>(parent->dwDataOffset) +
                                                       static_cast<std::int64_t>(parent->cksize)
                                                 : std::numeric_limits<std::int64_t>::max();
    const bool search = (flags & kChunkFindChunk) != 0;
    std::int64_t position = Tell();
    ChunkInfo found;
    for (std::uint32_t steps = 1;; ++steps) {
        // A header must end by the limit. With a limit of 100, a header at position 92 passes and
        // one at 93 fails.
        if (position > limit - 8 || position + 8 > std::numeric_limits<std::uint32_t>::max()) {
            return FailCode(kChunkErrChunkNotFound);
        }
        // steps starts at 1, so the cancel flag is checked at steps 4096, 8192 and so on.
        if (steps % kChunksBetweenCancelChecks == 0 && m_cancel != nullptr &&
            m_cancel->load(std::memory_order_relaxed)) {
            return FailCode(kChunkErrCancelled);
        }
        const std::int64_t inBuffer = position - m_bufOffset;
        // Setting m_next directly here has the same effect as seeking to position + 8 after
        // reading the header.
        if (inBuffer >= 0 && inBuffer + 8 <= static_cast<std::int64_t>(m_endRead)) {
            // The header is in the buffer already: a run of small chunks costs no call each.
            const std::uint8_t* header = m_buffer.get() + inBuffer;
            found.ckid = le::Load32(header);
            found.cksize = le::Load32(header + 4);
            m_next = static_cast<std::size_t>(inBuffer + 8);
        } else {
            bool complete = false;
            const int result = ReadHeader(position, found, complete);
            if (result != kChunkOk) {
                return result;
            }
            if (!complete) {
                return FailCode(kChunkErrChunkNotFound);  // the file ends inside the header
            }
        }
        if (!search || found.ckid == chunk.ckid) {
            break;
        }
        position = NextChunkStart(position + 8, found.cksize);
    }
    found.dwDataOffset = static_cast<std::uint32_t>(position + 8);
    found.fccType = 0;
    found.dwFlags = 0;
    // RIFF and LIST chunks carry a 4-byte form type right after the header. dwDataOffset still
    // points at the form type, not past it.
    if (found.ckid == kFourCCRiff || found.ckid == kFourCCList) {
        std::uint8_t form[4];
        const std::int64_t n = Read(form, sizeof form);
        if (n < 0) {
            return kChunkErrCannotRead;
        }
        if (n != static_cast<std::int64_t>(sizeof form)) {
            return FailCode(kChunkErrChunkNotFound);
        }
        found.fccType = le::Load32(form);
    }
    chunk = found;
    m_errorText.clear();
    return kChunkOk;
}

// For a dirty chunk, the size is the current position minus the data start. It is written 4 bytes
// before the data start, the cursor returns to the end, and a zero pad byte follows an odd size.
// Example: data at 8 and the cursor at 13 give size 5, a pad byte at 13 and the cursor at 14. A
// clean chunk just seeks past its data and pad byte. `flags` is ignored.
int ChunkFile::Ascend(ChunkInfo& chunk, std::uint32_t /*flags*/) {
    if (!m_open) {
        return FailCode(kChunkErrNotOpen);
    }
    if ((chunk.dwFlags & kChunkDirty) != 0) {
        const std::int64_t end = Tell();
        const std::int64_t start = chunk.dwDataOffset;
        // A data start below 4 leaves no room for the size field in front of it.
        if (start < 4 || end < start) {
            return Fail(kChunkErrInvalidParam, EINVAL);
        }
        if (end - start > std::numeric_limits<std::uint32_t>::max()) {
            return Fail(kChunkErrInvalidParam, EFBIG);  // a RIFF size is 32-bit
        }
        const auto size = static_cast<std::uint32_t>(end - start);
        std::uint8_t field[4];
        le::Store32(field, size);
        if (Seek(start - 4, SEEK_SET) < 0) {
            return kChunkErrCannotSeek;
        }
        if (Write(field, sizeof field) != static_cast<std::int64_t>(sizeof field)) {
            return kChunkErrCannotWrite;
        }
        if (Seek(end, SEEK_SET) < 0) {
            return kChunkErrCannotSeek;
        }
        // The two differ exactly when the size is odd.
        if (NextChunkStart(start, size) != end) {
            const std::uint8_t pad = 0;
            if (Write(&pad, 1) != 1) {
                return kChunkErrCannotWrite;
            }
        }
        chunk.cksize = size;
        chunk.dwFlags &= ~kChunkDirty;
        return kChunkOk;
    }
    const std::int64_t end = NextChunkStart(chunk.dwDataOffset, chunk.cksize);
    if (Seek(end, SEEK_SET) < 0) {
        return kChunkErrCannotSeek;
    }
    return kChunkOk;
}

// The pointers lend out the internal buffer and stay valid only until the window moves or Close
// frees the buffer.
void ChunkFile::FillInfo(ChunkBufferInfo& info) const {
    std::uint8_t* base = m_buffer.get();
    info.dwFlags = m_dirty ? kChunkDirty : 0;
    info.pchBuffer = base;
    info.pchNext = base + m_next;
    info.pchEndRead = base + m_endRead;
    info.pchEndWrite = base + m_capacity;
    info.lBufOffset = m_bufOffset;
    info.cchBuffer = m_capacity;
}

// Accepts a record only from this same window. A dirty flag means the caller wrote bytes up to
// pchNext, so m_endRead grows to cover them; without it, the cursor must stay within the bytes
// that were read.
int ChunkFile::TakeBack(const ChunkBufferInfo& info) {
    std::uint8_t* base = m_buffer.get();
    if (info.pchBuffer != base || info.lBufOffset != m_bufOffset || info.cchBuffer != m_capacity ||
        !InRange(info.pchNext, base, base + m_capacity)) {
        return Fail(kChunkErrInvalidParam, EINVAL);  // a record of another buffer or file
    }
    const auto next = static_cast<std::size_t>(info.pchNext - base);
    if ((info.dwFlags & kChunkDirty) != 0) {
        if (!m_writable) {
            return Fail(kChunkErrCannotWrite, EBADF);
        }
        m_endRead = std::max(m_endRead, next);
        m_dirty = true;
    } else if (next > m_endRead) {
        return Fail(kChunkErrInvalidParam, EINVAL);  // past the bytes that the buffer holds
    }
    m_next = next;
    return kChunkOk;
}

int ChunkFile::GetInfo(ChunkBufferInfo& info, std::uint32_t /*flags*/) {
    if (!m_open) {
        return FailCode(kChunkErrNotOpen);
    }
    FillInfo(info);
    return kChunkOk;
}

// After taking the caller's cursor back, a write advance flushes and starts an empty window at the
// cursor, and a read advance refills from the cursor. `info` is refreshed even when that step
// fails.
int ChunkFile::Advance(ChunkBufferInfo& info, std::uint32_t flags) {
    if (!m_open) {
        return FailCode(kChunkErrNotOpen);
    }
    int result = TakeBack(info);
    if (result != kChunkOk) {
        return result;
    }
    if ((flags & kChunkAdvanceWrite) != 0) {
        if (!m_writable) {
            return Fail(kChunkErrCannotWrite, EBADF);
        }
        result = Flush();
        if (result == kChunkOk) {
            m_bufOffset += static_cast<std::int64_t>(m_next);
            m_next = 0;
            m_endRead = 0;
        }
    } else {
        result = Refill();
    }
    FillInfo(info);
    return result;
}

int ChunkFile::SetInfo(const ChunkBufferInfo& info, std::uint32_t /*flags*/) {
    if (!m_open) {
        return FailCode(kChunkErrNotOpen);
    }
    return TakeBack(info);
}

// Flushes, closes a descriptor the object owns, and resets every field so that the object can be
// opened again. A flush failure wins over a close failure, and the error text is that of the
// failure returned.
int ChunkFile::Close() {
    if (!m_open) {
        return FailCode(kChunkErrNotOpen);
    }
    int result = Flush();
    const std::string flushText = m_errorText;
    if (m_fd >= 0 && m_ownsFd) {
        // The descriptor is released even when close reports an error: retrying it is unsafe.
        if (::close(m_fd) != 0 && result == kChunkOk) {
            result = Fail(kChunkErrCannotClose, errno);
        }
    }
    if (result == kChunkOk) {
        m_errorText.clear();
    } else if (result != kChunkErrCannotClose) {
        m_errorText = flushText;
    }
    m_fd = -1;
    // Set back to true so that the next open by path owns its descriptor.
    m_ownsFd = true;
    m_memory = nullptr;
    m_memorySize = 0;
    m_buffer.reset();
    m_capacity = 0;
    m_bufOffset = 0;
    m_next = 0;
    m_endRead = 0;
    m_dirty = false;
    m_writable = false;
    m_open = false;
    return result;
}

}  // namespace brimsol

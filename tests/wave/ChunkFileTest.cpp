// The chunk layer on its own: memory files, the bounds of a chunk search, ascend with size and
// pad byte, the handed-out buffer state, and the reporting of system failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "WaveTestSupport.h"
#include "wave/ChunkFile.h"

namespace brimsol {
namespace {

using test::Bytes;
using test::RiffBuilder;

// A RIFF "TEST" form: an odd chunk "odd " (3 bytes + pad), "LIST"/"INFO" with one byte, "last".
Bytes SampleForm() {
    // The LIST payload is the form type "INFO" plus one byte, so its size is 5 and the builder
    // pads it to 6. The chunks lie at 12, 24 and 38, with data at 20, 32 and 46, and the whole
    // form is 50 bytes.
    Bytes list;
    test::PutText(list, "INFO");
    list.push_back(0x55);
    return RiffBuilder()
        .Chunk("odd ", Bytes{1, 2, 3})
        .Chunk("LIST", list)
        .Chunk("last", Bytes{9, 8, 7, 6})
        .Build("RIFF", "TEST");
}

TEST(ChunkFileMemory, AMemoryBlockReadsLikeAFileOfThoseBytes) {
    const Bytes form = SampleForm();
    // A buffer of 1 byte, one smaller than a chunk header, and one larger than the whole form all
    // have to give the same bytes. This shows that refills at any boundary are invisible to the
    // reader.
    for (std::size_t buffer : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
        SCOPED_TRACE(buffer);
        ChunkFile file;
        ASSERT_EQ(file.OpenMemory(form.data(), form.size(), buffer), kChunkOk);
        // The request is 10 bytes longer than the block, so a correct Read returns only the bytes
        // that exist: 50, not 60.
        Bytes all(form.size() + 10);
        EXPECT_EQ(file.Read(all.data(), all.size()), static_cast<std::int64_t>(form.size()));
        all.resize(form.size());
        EXPECT_EQ(all, form);
        EXPECT_EQ(file.Read(all.data(), 1), 0) << "at the end of the block";

        // Seeking 4 back from the end of the 50-byte form lands on 46, which is where the data of
        // "last" begins.
        EXPECT_EQ(file.Seek(-4, SEEK_END), static_cast<std::int64_t>(form.size() - 4));
        std::uint8_t tail[4];
        EXPECT_EQ(file.Read(tail, 4), 4);
        EXPECT_EQ(Bytes(tail, tail + 4), (Bytes{9, 8, 7, 6}));
        EXPECT_EQ(file.Close(), kChunkOk);
    }
}

// A memory file is read-only, and every path that could store bytes is refused. That covers a
// direct Write, handing back a dirty buffer record, advancing a record for writing, and creating a
// chunk.
TEST(ChunkFileMemory, AMemoryFileRefusesWritesAndStoredBuffers) {
    const Bytes form = SampleForm();
    ChunkFile file;
    ASSERT_EQ(file.OpenMemory(form.data(), form.size()), kChunkOk);
    const std::uint8_t byte = 1;
    EXPECT_EQ(file.Write(&byte, 1), -1);
    ChunkBufferInfo info;
    ASSERT_EQ(file.GetInfo(info, 0), kChunkOk);
    info.dwFlags |= kChunkDirty;
    EXPECT_EQ(file.SetInfo(info, 0), kChunkErrCannotWrite);
    EXPECT_EQ(file.Advance(info, kChunkAdvanceWrite), kChunkErrCannotWrite);
    ChunkInfo chunk;
    chunk.ckid = MakeFourCC("new ");
    EXPECT_EQ(file.CreateChunk(chunk, 0), kChunkErrCannotWrite);
}

TEST(ChunkFileMemory, BadBlocksAndSeeksAreRefusedWithoutHarm) {
    ChunkFile file;
    // A null block with a nonzero length is rejected and leaves the object closed. A null block
    // with length zero is accepted as an empty file.
    EXPECT_EQ(file.OpenMemory(nullptr, 10), kChunkErrInvalidParam);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.OpenMemory(nullptr, 0), kChunkOk);  // an empty file
    std::uint8_t byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 0);
    // A negative target is refused, but seeking beyond the end is allowed; a later Read there
    // simply returns 0 bytes.
    EXPECT_EQ(file.Seek(-1, SEEK_SET), -1);
    EXPECT_EQ(file.Seek(100, SEEK_SET), 100) << "a position past the end is allowed";
    EXPECT_EQ(file.Read(&byte, 1), 0);
    EXPECT_EQ(file.Seek(0, 99), -1) << "unknown origin";
    ChunkInfo chunk;
    // An empty file has no RIFF header to read, so a descend from the top reports not-found rather
    // than failing in some other way.
    EXPECT_EQ(file.Descend(chunk, nullptr, 0), kChunkErrChunkNotFound);
}

TEST(ChunkFileDescend, DescendReadsTheHeaderAtThePositionAndEntersTheChunk) {
    const Bytes form = SampleForm();
    ChunkFile file;
    ASSERT_EQ(file.OpenMemory(form.data(), form.size(), 4), kChunkOk);
    ChunkInfo riff;
    // With no parent and no flags, Descend reads the header at the current position. For a RIFF
    // chunk it also consumes the form type, so the position ends at 12.
    ASSERT_EQ(file.Descend(riff, nullptr, 0), kChunkOk);
    EXPECT_EQ(riff.ckid, kFourCCRiff);
    // The literal pins how four characters are packed: the first character goes in the lowest
    // byte.
    EXPECT_EQ(riff.ckid, 0x46464952u);
    EXPECT_EQ(riff.fccType, MakeFourCC("TEST"));
    EXPECT_EQ(riff.cksize, form.size() - 8);
    EXPECT_EQ(riff.dwDataOffset, 8u) << "a RIFF chunk's data offset is that of its form type";
    EXPECT_EQ(file.Tell(), 12);

    ChunkInfo odd;
    ASSERT_EQ(file.Descend(odd, &riff, 0), kChunkOk);
    EXPECT_EQ(odd.ckid, MakeFourCC("odd "));
    EXPECT_EQ(odd.cksize, 3u);
    EXPECT_EQ(odd.dwDataOffset, 20u);
    // The "odd " chunk's data runs from 20 to 23, and Ascend skips the pad byte as well, so the
    // position becomes 24.
    ASSERT_EQ(file.Ascend(odd, 0), kChunkOk);
    EXPECT_EQ(file.Tell(), 24) << "past the data and its pad byte";

    ChunkInfo list;
    ASSERT_EQ(file.Descend(list, &riff, 0), kChunkOk);
    EXPECT_EQ(list.ckid, kFourCCList);
    EXPECT_EQ(list.fccType, MakeFourCC("INFO"));
    EXPECT_EQ(list.cksize, 5u);
    EXPECT_EQ(list.dwDataOffset, 32u);
    EXPECT_EQ(file.Tell(), 36) << "after the form type";
    // LIST data starts at 32 and holds 5 bytes, ending at 37; with the pad, the next chunk starts
    // at 38.
    ASSERT_EQ(file.Ascend(list, 0), kChunkOk);
    EXPECT_EQ(file.Tell(), 38);
}

// Each case names a chunk to find with kChunkFindChunk inside the top-level RIFF. When the chunk
// is found, it gives the expected data offset and the position after the search.
struct SearchCase {
    const char* name;
    Bytes file;
    const char* wanted;
    bool found;
    std::uint32_t dataOffset;  // when found
    std::int64_t position;     // when found: after the header (and the form type of a LIST)
};

// GoogleTest looks up this overload by argument-dependent lookup, so that failure messages show
// the case name instead of a byte dump.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class ChunkFileSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ChunkFileSearch, ASearchStepsOverChunksInsideItsParentOnly) {
    const SearchCase& c = GetParam();
    // A 3-byte buffer is smaller than an 8-byte header, so every header read during the search
    // straddles refills.
    for (std::size_t buffer : {std::size_t{3}, std::size_t{ChunkFile::kDefaultBufferSize}}) {
        SCOPED_TRACE(buffer);
        ChunkFile file;
        ASSERT_EQ(file.OpenMemory(c.file.data(), c.file.size(), buffer), kChunkOk);
        ChunkInfo riff;
        ASSERT_EQ(file.Descend(riff, nullptr, 0), kChunkOk);
        ChunkInfo chunk;
        chunk.ckid = test::FourCCOf(c.wanted);
        // The size is set to a sentinel so that a failed search can be shown to leave the record
        // untouched.
        chunk.cksize = 0xDEADBEEF;
        const int result = file.Descend(chunk, &riff, kChunkFindChunk);
        if (c.found) {
            ASSERT_EQ(result, kChunkOk);
            EXPECT_EQ(chunk.dwDataOffset, c.dataOffset);
            EXPECT_EQ(file.Tell(), c.position);
        } else {
            EXPECT_EQ(result, kChunkErrChunkNotFound);
            EXPECT_EQ(chunk.cksize, 0xDEADBEEF) << "the record changes only on success";
            // Not finding a chunk is an ordinary outcome, not a system failure, so no error text
            // is recorded.
            EXPECT_TRUE(file.ErrorText().empty());
        }
    }
}

Bytes AfterParentEnd() {
    // The RIFF size covers only the first chunk; "late" follows outside it.
    Bytes inside = RiffBuilder().Chunk("one ", Bytes{1, 2}).Build("RIFF", "WAVE");
    // The outer RIFF header of the second form is dropped by skipping its first 12 bytes. Only its
    // "late" chunk is appended, and it sits past the end that the first RIFF size declares.
    Bytes outside = RiffBuilder().Chunk("late", Bytes{3, 4}).Build("RIFF", "WAVE");
    inside.insert(inside.end(), outside.begin() + 12, outside.end());
    return inside;
}

Bytes CutHeader() {
    Bytes b = RiffBuilder().Chunk("one ", Bytes{1, 2}).Build("RIFF", "WAVE", 100);
    // Only the four-byte id of "late" is written, so the search reaches the end of the file
    // partway through a header. It must report not-found rather than use a partial header.
    test::PutText(b, "late");  // header of 4 bytes only: the file ends inside it
    return b;
}

Bytes HugeChunkFirst() {
    // The first chunk claims more than the file: the search must stop, not wrap around.
    return RiffBuilder().ChunkClaiming("big ", 0xFFFFFFF0u, Bytes{1, 2, 3}).Build();
}

// The expected positions follow from the SampleForm layout. "odd " and "last" end right after
// their 8-byte headers, at 20 and 46. The LIST position, 36, also skips its 4-byte form type.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkFileSearch,
    ::testing::Values(
        SearchCase{"first_chunk", SampleForm(), "odd ", true, 20, 20},
        SearchCase{"after_an_odd_chunk_and_its_pad", SampleForm(), "LIST", true, 32, 36},
        SearchCase{"last_chunk", SampleForm(), "last", true, 46, 46},
        SearchCase{"missing_chunk", SampleForm(), "none", false, 0, 0},
        SearchCase{"chunk_after_the_parent_end", AfterParentEnd(), "late", false, 0, 0},
        SearchCase{"header_cut_by_the_end_of_the_file", CutHeader(), "late", false, 0, 0},
        SearchCase{"first_chunk_claims_more_than_the_file", HugeChunkFirst(), "data", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkFileAscend, AscendFromCreatedChunksRewritesSizesAndPadsOddData) {
    test::ScratchDir dir;
    const std::string path = dir.File("chunks.bin");
    {
        ChunkFile file;
        // A 5-byte buffer forces chunk headers and data to be written across several flushes.
        ASSERT_EQ(file.OpenForCreating(path.c_str(), 5), kChunkOk);
        ChunkInfo riff;
        riff.fccType = MakeFourCC("TEST");
        ASSERT_EQ(file.CreateChunk(riff, kChunkCreateRiff), kChunkOk);
        EXPECT_EQ(riff.ckid, kFourCCRiff);
        EXPECT_EQ(riff.dwDataOffset, 8u);
        // The new RIFF record is marked dirty, which tells Ascend to measure the chunk and write
        // its real size back into the header.
        EXPECT_NE(riff.dwFlags & kChunkDirty, 0u);

        ChunkInfo odd;
        odd.ckid = MakeFourCC("odd ");
        odd.cksize = 1000;  // wrong on purpose: the ascend measures
        ASSERT_EQ(file.CreateChunk(odd, 0), kChunkOk);
        EXPECT_EQ(odd.dwDataOffset, 20u);
        ASSERT_EQ(file.Write("abc", 3), 3);
        // Ascend measures the written data as 3 bytes and replaces the bogus 1000 with it. It then
        // writes a zero pad byte, bringing the position to 24.
        ASSERT_EQ(file.Ascend(odd, 0), kChunkOk);
        EXPECT_EQ(odd.cksize, 3u);
        EXPECT_EQ(file.Tell(), 24);

        ChunkInfo even;
        even.ckid = MakeFourCC("even");
        ASSERT_EQ(file.CreateChunk(even, 0), kChunkOk);
        ASSERT_EQ(file.Write("wxyz", 4), 4);
        ASSERT_EQ(file.Ascend(even, 0), kChunkOk);
        // The "even" chunk has its header at 24 and data from 32 to 36, and needs no pad.
        EXPECT_EQ(file.Tell(), 36);

        // The RIFF size is the end, 36, minus the data offset, 8, which gives 28.
        ASSERT_EQ(file.Ascend(riff, 0), kChunkOk);
        EXPECT_EQ(riff.cksize, 28u);
        EXPECT_EQ(file.Close(), kChunkOk);
    }
    Bytes expected;
    test::PutText(expected, "RIFF");
    test::PutLe32(expected, 28);
    test::PutText(expected, "TESTodd ");
    test::PutLe32(expected, 3);
    test::PutText(expected, "abc");
    expected.push_back(0);
    test::PutText(expected, "even");
    test::PutLe32(expected, 4);
    test::PutText(expected, "wxyz");
    EXPECT_EQ(test::ReadFileBytes(path), expected);
}

TEST(ChunkFileBuffer, AdvancingAReadRecordHandsOutTheWholeFileThenStops) {
    const Bytes data = test::Pattern(1001);
    for (std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(buffer);
        ChunkFile file;
        ASSERT_EQ(file.OpenMemory(data.data(), data.size(), buffer), kChunkOk);
        // Reading 3 bytes first makes the record start partway into a buffer, not at its
        // beginning.
        std::uint8_t first[3];
        ASSERT_EQ(file.Read(first, 3), 3);
        ChunkBufferInfo info;
        ASSERT_EQ(file.GetInfo(info, 0), kChunkOk);
        Bytes seen(first, first + 3);
        for (;;) {
            // When the handed-out bytes are used up, Advance refills the buffer. If it comes back
            // still empty, the file has ended; with 7-byte buffers that happens exactly at 1001,
            // which is 143 × 7.
            if (info.pchNext == info.pchEndRead) {
                ASSERT_EQ(file.Advance(info, kChunkAdvanceRead), kChunkOk);
                if (info.pchNext == info.pchEndRead) {
                    break;
                }
            }
            seen.push_back(*info.pchNext++);
        }
        EXPECT_EQ(seen, data);
        // Handing the record back moves the file position to the record's pchNext, so Tell reports
        // every byte consumed through the record.
        ASSERT_EQ(file.SetInfo(info, 0), kChunkOk);
        EXPECT_EQ(file.Tell(), 1001);
    }
}

TEST(ChunkFileBuffer, AWriteRecordStoresBytesThroughTheBufferInOrder) {
    test::ScratchDir dir;
    const std::string path = dir.File("stored.bin");
    const Bytes data = test::Pattern(50, 3);
    {
        ChunkFile file;
        ASSERT_EQ(file.OpenForCreating(path.c_str(), 8), kChunkOk);
        ASSERT_EQ(file.Write("head", 4), 4);
        ChunkBufferInfo info;
        ASSERT_EQ(file.GetInfo(info, 0), kChunkOk);
        for (std::uint8_t byte : data) {
            // The "head" bytes already occupy half of the 8-byte buffer, so the first refill
            // happens after 4 bytes of data. Setting kChunkDirty before Advance is what makes the
            // filled bytes get stored.
            if (info.pchNext == info.pchEndWrite) {
                info.dwFlags |= kChunkDirty;
                ASSERT_EQ(file.Advance(info, kChunkAdvanceWrite), kChunkOk);
                ASSERT_EQ(info.pchNext, info.pchBuffer) << "an empty buffer comes back";
            }
            *info.pchNext++ = byte;
        }
        // The final partial buffer is also marked dirty, so that SetInfo keeps those bytes. The
        // position becomes 54, which is 4 bytes of head plus 50 bytes of data.
        info.dwFlags |= kChunkDirty;
        ASSERT_EQ(file.SetInfo(info, 0), kChunkOk);
        EXPECT_EQ(file.Tell(), 54);
        ASSERT_EQ(file.Close(), kChunkOk);
    }
    Bytes expected{'h', 'e', 'a', 'd'};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(test::ReadFileBytes(path), expected);
}

TEST(ChunkFileBuffer, ARecordOfAnEarlierBufferIsRefused) {
    const Bytes data = test::Pattern(100);
    ChunkFile file;
    ASSERT_EQ(file.OpenMemory(data.data(), data.size(), 10), kChunkOk);
    std::uint8_t byte;
    ASSERT_EQ(file.Read(&byte, 1), 1);
    ChunkBufferInfo stale;
    ASSERT_EQ(file.GetInfo(stale, 0), kChunkOk);
    // The seek and the read move the buffer to a new region, so the record obtained earlier no
    // longer describes it.
    ASSERT_EQ(file.Seek(50, SEEK_SET), 50);  // moves the buffer
    ASSERT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(file.SetInfo(stale, 0), kChunkErrInvalidParam);
    EXPECT_EQ(file.Tell(), 51) << "the position is not taken from a stale record";

    ChunkBufferInfo info;
    ASSERT_EQ(file.GetInfo(info, 0), kChunkOk);
    // A record whose cursor lies beyond pchEndRead is refused, even when the record belongs to the
    // current buffer.
    info.pchNext = info.pchEndRead + 1;  // past the bytes the buffer holds
    EXPECT_EQ(file.SetInfo(info, 0), kChunkErrInvalidParam);
}

TEST(ChunkFileIo, OverwritingInsideAWrittenFileKeepsEveryOtherByte) {
    test::ScratchDir dir;
    const std::string path = dir.File("overwrite.bin");
    const Bytes data = test::Pattern(300, 5);
    ChunkFile file;
    ASSERT_EQ(file.OpenForCreating(path.c_str(), 16), kChunkOk);
    ASSERT_EQ(file.Write(data.data(), data.size()), 300);
    ASSERT_EQ(file.Seek(100, SEEK_SET), 100);
    ASSERT_EQ(file.Write("XY", 2), 2);
    // Overwriting two bytes in the middle does not move the end: the file stays 300 bytes long.
    // The contents are checked both through the buffer and on disk after Close.
    ASSERT_EQ(file.Seek(0, SEEK_END), 300);
    ASSERT_EQ(file.Seek(0, SEEK_SET), 0);
    Bytes back(300);
    ASSERT_EQ(file.Read(back.data(), back.size()), 300);
    Bytes expected = data;
    expected[100] = 'X';
    expected[101] = 'Y';
    EXPECT_EQ(back, expected);
    ASSERT_EQ(file.Close(), kChunkOk);
    EXPECT_EQ(test::ReadFileBytes(path), expected);
}

TEST(ChunkFileErrors, SystemFailuresCarryTheOperatingSystemsText) {
    test::ScratchDir dir;
    ChunkFile missing;
    EXPECT_EQ(missing.OpenForReading(dir.File("none.wav").c_str()), kChunkErrCannotOpen);
    // The text is the operating system's message for the failing call, so the expected strings
    // match the C library's wording.
    EXPECT_EQ(missing.ErrorText(), "No such file or directory");
    EXPECT_FALSE(missing.IsOpen());

    ChunkFile noFolder;
    EXPECT_EQ(noFolder.OpenForCreating(dir.File("no/such/folder.wav").c_str()),
              kChunkErrCannotOpen);
    EXPECT_EQ(noFolder.ErrorText(), "No such file or directory");

    ChunkFile folder;
    // Opening a directory for reading succeeds, and the failure shows up only on the first Read.
    ASSERT_EQ(folder.OpenForReading(dir.Path().c_str()), kChunkOk);
    std::uint8_t byte;
    EXPECT_EQ(folder.Read(&byte, 1), -1);
    EXPECT_EQ(folder.ErrorText(), "Is a directory");

    ChunkFile closed;
    EXPECT_EQ(closed.Close(), kChunkErrNotOpen);
    EXPECT_EQ(closed.Read(&byte, 1), -1);
    ChunkInfo chunk;
    EXPECT_EQ(closed.Descend(chunk, nullptr, 0), kChunkErrNotOpen);
    EXPECT_EQ(closed.Ascend(chunk, 0), kChunkErrNotOpen);
}

TEST(ChunkFileErrors, CloseReportsAWriteThatTheDiskRefuses) {
    ChunkFile file;
    ASSERT_EQ(file.OpenForCreating("/dev/full"), kChunkOk);
    // Four bytes fit in the default buffer, so Write succeeds. The refusal from "/dev/full"
    // appears only when Close flushes the buffer.
    ASSERT_EQ(file.Write("data", 4), 4);  // still in the buffer
    EXPECT_EQ(file.Close(), kChunkErrCannotWrite);
    EXPECT_EQ(file.ErrorText(), "No space left on device");
    EXPECT_FALSE(file.IsOpen()) << "the descriptor is released even so";
}

TEST(ChunkFileErrors, AFullBufferThatCannotBeWrittenOutFailsTheWrite) {
    ChunkFile file;
    ASSERT_EQ(file.OpenForCreating("/dev/full", 8), kChunkOk);
    const Bytes data = test::Pattern(20);
    // Twenty bytes overflow the 8-byte buffer, so Write must flush partway through. The failed
    // flush makes the whole Write return -1.
    EXPECT_EQ(file.Write(data.data(), data.size()), -1);
    EXPECT_EQ(file.ErrorText(), "No space left on device");
}

}  // namespace
}  // namespace brimsol

// Hostile and careless tables: what is not a table file, what is too big, what would take
// unbounded memory, and what a message may show of it.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempFolder.h"
#include "table/ToneTableCsv.h"

namespace brimsol {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// True when built with AddressSanitizer, whether GCC's __SANITIZE_ADDRESS__ or Clang's
// __has_feature detects it. The heap-measuring and address-space tests skip themselves in that
// case.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Joins the header texts of the first columns columns with commas, so the default gives the full
// header record.
std::string HeaderLine(int columns = kColumnCount) {
    std::string line;
    for (int c = 0; c < columns; ++c) line += (c ? "," : "") + ToneTable::HeaderText(c);
    return line;
}

// True when every byte is printable ASCII or part of UTF-8 text: no control byte at all.
bool HasNoControlBytes(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

struct NotATableCase {
    const char* name;
    std::string path;  // "FIFO" and "BIG" are made by the test
    std::string reason;
};

void PrintTo(const NotATableCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneTableFileLimits : public ::testing::TestWithParam<NotATableCase> {};

// Devices, a FIFO and an oversize file must be refused at once, because reading /dev/zero never
// ends and opening a FIFO with no writer can block. The reason comes after Cannot read file and
// the path.
TEST_P(ToneTableFileLimits, AFileThatIsNotABoundedRegularFileIsRefusedAtOnceNamingTheReason) {
    const NotATableCase& c = GetParam();
    test::TempFolder folder;
    std::string path = c.path;
    if (path == "FIFO") {
        path = folder.File("pipe.csv");
        // Creates the pipe with no process ever opening its write end.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (path == "BIG") {
        path = folder.File("big.csv");
        std::ofstream(path) << HeaderLine() << "\n";
        // A sparse file one byte over the limit: big to read, cheap to make.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxToneTableBytes) + 1), 0);
    }
    const CsvReadResult result = ReadToneTableCsv(path);
    EXPECT_FALSE(result.ok);
    // The size limit is reported as 64 MB, and no line number is given for any of these cases.
    EXPECT_EQ(result.error, "Cannot read file " + path + ": " + c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ToneTableFileLimits,
    ::testing::Values(NotATableCase{"an endless device", "/dev/zero", "not a regular file"},
                      NotATableCase{"a random device", "/dev/urandom", "not a regular file"},
                      NotATableCase{"a FIFO nobody writes", "FIFO", "not a regular file"},
                      NotATableCase{
                          "a file over the limit", "BIG",
                          "the file is larger than 64 MB, the most a tone table may hold"}),
    [](const auto& info) {
        // gtest parameter names may hold only letters, digits and underscores, so spaces become
        // underscores.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Text passed straight to the parser is held to the same byte limit as a file. One byte over, here
// all line feeds, is refused before any record is read, so the message has no line number.
TEST(ToneTableLimits, TextOverTheLimitIsRefusedByTheParserToo) {
    const CsvReadResult result =
        ParseToneTableCsv(std::string(kMaxToneTableBytes + 1, '\n'), "standard input");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "standard input: the file is larger than 64 MB, the most a tone table may hold");
}

struct MessageCase {
    const char* name;
    std::string text;
    std::string error;  // expected, or empty: only short and free of control bytes
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneTableMessages : public ::testing::TestWithParam<MessageCase> {};

// Every refused text must give a message under 400 bytes with no control byte. Cell bytes are
// shown escaped as \xNN, as the NUL and ESC cases show, and even a ten-megabyte cell must give a
// short message.
TEST_P(ToneTableMessages, QuoteCellsShortAndWithControlBytesEscaped) {
    const CsvReadResult result = ParseToneTableCsv(GetParam().text, "t.csv");
    ASSERT_FALSE(result.ok);
    // The substring keeps a failing message from flooding the test output.
    EXPECT_LT(result.error.size(), 400u) << result.error.substr(0, 400);
    EXPECT_TRUE(HasNoControlBytes(result.error)) << result.error;
    if (!GetParam().error.empty()) {
        EXPECT_EQ(result.error, GetParam().error);
    }
}

// An empty expected message checks only length and bytes. The column and cell counts, 5000001,
// show the size of the record still being told even though the record itself is not quoted.
INSTANTIATE_TEST_SUITE_P(
    Cells, ToneTableMessages,
    ::testing::Values(
        MessageCase{"a NUL byte in a file name",
                    "Wave file name\n" + std::string("sin\0e.wav", 9) + "\n",
                    "t.csv:2: row 1, column \"Wave file name\": \"sin\\x00e.wav\" is not accepted "
                    "(expected \"blank\", \"sine.wav\" or the name of an existing file)"},
        MessageCase{"a terminal escape in a cell",
                    "Wave file name,Main Volume\nsine.wav,\x1b[31m1\n",
                    "t.csv:2: row 1, column \"Main Volume\": \"\\x1b[31m1\" is not accepted "
                    "(expected digits with at most one point, from 0 to below 32767)"},
        MessageCase{"a ten megabyte cell", "Wave file name\n" + std::string(10'000'000, 'x') + "\n",
                    ""},
        MessageCase{
            "a wave file opened as a table",
            std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00", 24) +
                "\x80\xbb\x00\x00\n\x1b]0;x\x07",
            ""},
        MessageCase{"a header of millions of columns",
                    "Wave file name" + std::string(5'000'000, ',') + "\n",
                    "t.csv:1: the header has 5000001 columns; a table has at most 54"},
        MessageCase{"a row of millions of cells",
                    "Wave file name\nsine.wav" + std::string(5'000'000, ',') + "\n",
                    "t.csv:2: row 1 has 5000001 cells, more than the 1 columns of the header"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Heap bytes in use, as the allocator counts them.
std::size_t HeapInUse() {
    // uordblks is glibc's count of heap bytes now allocated and in use.
    return mallinfo2().uordblks;
}

TEST(ToneTableStorage, AMillionOneCellRowsTakeLittleMoreThanTheirText) {
    // The sanitizer's allocator does not keep these counts, so the measurement would mean nothing.
    if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator keeps its own counts";
    constexpr int kRows = 1'000'000;
    std::string text = "Wave file name\n";
    for (int row = 0; row < kRows; ++row) text += "blank\n";
    // Measured after the text is built, so only the parsed table is counted.
    const std::size_t before = HeapInUse();
    CsvReadResult result = ParseToneTableCsv(text, "t.csv");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.table.RowCount(), kRows + 1);
    const std::size_t used = HeapInUse() - before;
    // A one-cell row is a short string and a row start: about 40 bytes, against the 6 of
    // its line; room is left for the growth of the vectors.
    EXPECT_LT(used, std::size_t{100} * kRows) << used / kRows << " bytes per row";
    // The last row reads back, and its columns that were not given read as empty.
    EXPECT_EQ(result.table.CellText(kRows, kColWaveFile), "blank");
    EXPECT_EQ(result.table.CellText(kRows, kColMainVolume), "");
}

TEST(ToneTableStorage, CellsSetInAnyOrderReadBackAndCompareByText) {
    ToneTable table;
    // SetRowCount keeps rows 1 (sine.wav) and 2 (blank) of the start-up table and adds empty rows
    // 3 and 4. That is why row 1 reads sine.wav without being set.
    table.SetRowCount(5);
    table.SetCellText(3, PhaseColumn(kHarmonicCount), "1.5");
    table.SetCellText(2, kColMainVolume, "100");
    table.SetCellText(3, kColWaveFile, "sine.wav");
    table.SetCellText(1, HarmonicColumn(7), "7");
    EXPECT_EQ(table.CellText(3, PhaseColumn(kHarmonicCount)), "1.5");
    EXPECT_EQ(table.CellText(3, kColWaveFile), "sine.wav");
    EXPECT_EQ(table.CellText(2, kColMainVolume), "100");
    EXPECT_EQ(table.CellText(1, HarmonicColumn(7)), "7");
    EXPECT_EQ(table.CellText(1, kColWaveFile), "sine.wav");
    EXPECT_EQ(table.CellText(4, kColWaveFile), "");

    ToneTable same;
    same.SetRowCount(5);
    same.SetCellText(1, HarmonicColumn(7), "7");
    same.SetCellText(2, kColMainVolume, "100");
    same.SetCellText(3, kColWaveFile, "sine.wav");
    same.SetCellText(3, PhaseColumn(kHarmonicCount), "1.5");
    // Row 2 already holds blank in the first table, so setting it again changes nothing.
    same.SetCellText(2, kColWaveFile, "blank");
    same.SetCellText(4, kColMainFrequency, "5");
    // A cell set and then emptied must compare equal to a cell never set.
    same.SetCellText(4, kColMainFrequency, "");  // set and emptied again
    EXPECT_TRUE(table == same);
    table.SetRowCount(2);
    EXPECT_EQ(table.CellText(1, HarmonicColumn(7)), "7");
    // After shrinking to two rows, row 2 no longer exists, and reading past the last row gives an
    // empty text.
    EXPECT_EQ(table.CellText(2, kColMainVolume), "");
    table.SetRowCount(4);
    EXPECT_EQ(table.CellText(3, kColWaveFile), "") << "rows that come back are empty";
    EXPECT_FALSE(table == same);
}

// Run in a child under an address-space limit, so that the allocation failure is real.
TEST(ToneTableLimits, RunningOutOfMemoryWhileReadingGivesOutOfMemory) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    test::TempFolder folder;
    // Each row fills all 54 cells, with 1 in every column from Main Frequency on. About 40 MB of
    // such rows stays under the file size limit, so the read fails for memory, not for size.
    std::string text = HeaderLine() + "\n";
    std::string row = "sine.wav,1,,";
    for (int c = kColMainFrequency; c < kColumnCount; ++c) row += ",1";
    row += "\n";
    while (text.size() < 40'000'000) text += row;
    const std::string path = folder.Write("big.csv", text);
    text.clear();
    text.shrink_to_fit();

    // The child sends its result through the pipe, since assertions made in the forked child never
    // reach the parent.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        // The first field of /proc/self/statm is the process's total size in pages. The limit is
        // set to that plus 120 MB.
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        // Exit status 3 makes the parent's status check fail if the size cannot be read.
        if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) ::_exit(3);
        std::fclose(statm);
        // Room to read the file, not to store its 1.3 million rows of 54 cells.
        limit.rlim_cur = limit.rlim_max =
            pages * static_cast<unsigned long>(::sysconf(_SC_PAGESIZE)) + 120'000'000;
        ::setrlimit(RLIMIT_AS, &limit);
        const CsvReadResult result = ReadToneTableCsv(path);
        // A successful read sends "read", so the mismatch shows in the parent's check.
        const std::string error = result.ok ? std::string("read") : result.error;
        (void)!::write(channel[1], error.data(), error.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    // Reads until end of file. That only comes once the child exits, because the parent closed its
    // own write end first.
    std::string error;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit with status 0 means the reader returned an error message rather than aborting
    // on a failed allocation.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader aborted";
    EXPECT_EQ(error, "Out of memory.");
}

}  // namespace
}  // namespace brimsol

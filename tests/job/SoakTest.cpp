// A soak run: a few hundred renders of random tables through the job in one process, some
// of them cancelled or failing. The heap in use and the open descriptors at the end must be
// what they were after the first render: nothing accumulates from run to run.
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>

#include <atomic>
#include <random>
#include <string>

#include "job/MakeWaveJob.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"

namespace brimsol {
namespace {

constexpr int kRenders = 300;
// Heap that may differ between two moments for reasons of the allocator's own, e.g. a
// thread's cache: far less than one render's buffers (a 0.05 s render holds 9.6 KB of
// samples and 2 MB per named source).
constexpr std::size_t kHeapSlack = 256 * 1024;

int OpenDescriptors() {
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count;
}

ToneTable RandomTable(std::mt19937& random, const std::string& source) {
    std::uniform_int_distribution<int> rows(1, 12), percent(0, 99), harmonic(2, kHarmonicCount);
    std::uniform_real_distribution<double> frequency(20.0, 4000.0), volume(0.0, 20000.0);
    ToneTable table;
    const int count = rows(random);
    table.SetRowCount(count + 1);
    for (int row = 1; row <= count; ++row) {
        const int pick = percent(random);
        table.SetCellText(row, kColWaveFile,
                          pick < 10 ? "blank" : (pick < 30 ? source : "sine.wav"));
        table.SetCellText(row, kColMainFrequency, std::to_string(frequency(random)));
        table.SetCellText(row, kColMainVolume, std::to_string(volume(random)));
        table.SetCellText(row, HarmonicColumn(harmonic(random)), std::to_string(volume(random)));
        if (percent(random) < 20) table.SetCellText(row, kColAmModulation, source);
        if (percent(random) < 20) table.SetCellText(row, kColFmModulation, source);
        if (percent(random) < 5) table.SetCellText(row, kColFmModulation, "missing.wav");
    }
    return table;
}

TEST(Soak, HundredsOfRendersInOneProcessLeaveTheHeapAndDescriptorsAsAfterTheFirst) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own counts";
#endif
    test::TempFolder folder;
    test::Bytes data;
    for (int i = 0; i < 4000; ++i) test::PutLe16(data, static_cast<std::uint16_t>(i * 37));
    const std::string source = folder.File("source.wav");
    test::WriteFileBytes(source, test::PcmWaveBytes(data, 1, 96000, 16));

    std::mt19937 random(20261216);
    std::size_t heapAfterFirst = 0;
    int descriptorsAfterFirst = 0;
    int written = 0;
    for (int run = 0; run < kRenders; ++run) {
        std::atomic<bool> cancel{false};
        MakeWaveProgress progress;
        progress.cancel = &cancel;
        if (run % 10 == 7) {
            progress.report = [&cancel](double fraction) {
                if (fraction > 0.3) cancel.store(true);
            };
        }
        const std::string output =
            run % 25 == 13 ? folder.File("no/such/folder/out.wav") : folder.File("out.wav");
        const MakeWaveResult result =
            MakeWaveFile(RandomTable(random, source), MakeWaveSettings{0.05, 1 + run % 4, 1.0},
                         output, progress);
        written += result.status == MakeWaveResult::Status::Written;
        if (run == 0) {
            malloc_trim(0);
            heapAfterFirst = mallinfo2().uordblks;
            descriptorsAfterFirst = OpenDescriptors();
        }
    }
    malloc_trim(0);
    const std::size_t heapAtEnd = mallinfo2().uordblks;
    EXPECT_LE(heapAtEnd, heapAfterFirst + kHeapSlack)
        << "heap after the first render " << heapAfterFirst << ", at the end " << heapAtEnd;
    EXPECT_EQ(OpenDescriptors(), descriptorsAfterFirst);
    EXPECT_GT(written, kRenders / 2);
    RecordProperty("heap_after_first", static_cast<int>(heapAfterFirst));
    RecordProperty("heap_at_end", static_cast<int>(heapAtEnd));
}

}  // namespace
}  // namespace brimsol

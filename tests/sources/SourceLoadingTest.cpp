// The sources of a run: a file named in many rows is read once, a changed file is read
// again, and a cancel stops a load that walks a huge run of chunks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "sources/SampleSourceCache.h"
#include "sources/SampleSources.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"

namespace brimsol {
namespace {

std::string WriteWave(const test::TempFolder& folder, const std::string& name, int samples) {
    test::Bytes data;
    for (int i = 0; i < samples; ++i) test::PutLe16(data, static_cast<std::uint16_t>(i * 11));
    const std::string path = folder.File(name);
    test::WriteFileBytes(path, test::PcmWaveBytes(data, 1, 96000, 16));
    return path;
}

// A RIFF WAVE file whose "fmt " chunk comes after `bytes` of zeros: to a reader, hundreds of
// millions of empty chunks with id 0. Sparse, so it costs no disk.
std::string HugeRunOfEmptyChunks(const test::TempFolder& folder, off_t bytes) {
    const std::string path = folder.File("chunks.wav");
    {
        std::ofstream out(path, std::ios::binary);
        const char header[] = {'R',    'I',    'F', 'F', '\xf0', '\xff',
                               '\xff', '\xff', 'W', 'A', 'V',    'E'};
        out.write(header, sizeof header);
    }
    EXPECT_EQ(::truncate(path.c_str(), 12 + bytes), 0);
    return path;
}

TEST(SampleSourceCache, AFileNamedAgainIsReadOnceUntilItChanges) {
    test::TempFolder folder;
    const std::string path = WriteWave(folder, "a.wav", 100);
    SampleSourceCache cache;
    const SampleSource& first = cache.Load(path, nullptr, nullptr);
    const SampleSource& again = cache.Load(path, nullptr, nullptr);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(first.sampleCount, 100);
    EXPECT_EQ(cache.FilesRead(), 1);

    WriteWave(folder, "a.wav", 50);  // another size and modification time
    const SampleSource& changed = cache.Load(path, nullptr, nullptr);
    EXPECT_EQ(changed.sampleCount, 50);
    EXPECT_EQ(cache.FilesRead(), 2);

    WaveError problem;
    const SampleSource& missing = cache.Load(folder.File("missing.wav"), &problem, nullptr);
    EXPECT_TRUE(missing.IsPresent());
    EXPECT_EQ(missing.sampleCount, 0);
    EXPECT_EQ(problem.Describe(), "No such file or directory");
    cache.Release(path);
    cache.Load(path, nullptr, nullptr);
    EXPECT_EQ(cache.FilesRead(), 4);
}

TEST(SourceLoading, ASetCancelStopsTheWalkOverAHugeRunOfChunks) {
    test::TempFolder folder;
    const std::string path = HugeRunOfEmptyChunks(folder, off_t{3} << 30);
    const std::atomic<bool> cancel{true};
    WaveError problem;
    const SampleSource source = LoadSampleSource(path, &problem, &cancel);
    EXPECT_EQ(source.sampleCount, 0);
    EXPECT_EQ(problem.kind, WaveErrorKind::Cancelled);
}

// A cancel that comes while the file is being walked: the load returns long before the walk
// over 3 GiB of chunks could end (several seconds at the least on any machine).
TEST(SourceLoading, ACancelDuringTheWalkIsHonouredAtOnce) {
    test::TempFolder folder;
    const std::string path = HugeRunOfEmptyChunks(folder, off_t{3} << 30);
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelledAt = std::chrono::steady_clock::now();
        cancel.store(true);
    });
    WaveError problem;
    LoadSampleSource(path, &problem, &cancel);
    const auto returnedAt = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_EQ(problem.kind, WaveErrorKind::Cancelled);
    EXPECT_LT(returnedAt - cancelledAt, std::chrono::milliseconds(100));
}

TEST(SourceLoading, TheWalkOverManyEmptyChunksReachesTheEnd) {
    test::TempFolder folder;
    const std::string path = HugeRunOfEmptyChunks(folder, off_t{64} << 20);
    WaveError problem;
    const SampleSource source = LoadSampleSource(path, &problem);
    EXPECT_EQ(source.sampleCount, 0);
    EXPECT_EQ(problem.kind, WaveErrorKind::NoFormatChunk);
}

}  // namespace
}  // namespace brimsol

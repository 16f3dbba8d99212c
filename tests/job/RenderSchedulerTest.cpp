// The pool that shares the chunks of a voice among threads: every chunk once, each slot's
// chunks in rising order, a stop or a failure ends the work early and reaches the caller.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Processors.h"
#include "RenderScheduler.h"

namespace brimsol {
namespace {

// The parameter is the number of worker threads. Participants counts one more, so even with 0
// workers there is one participant and the chunks still run.
class RenderSchedulerWithWorkers : public ::testing::TestWithParam<unsigned> {};

TEST_P(RenderSchedulerWithWorkers, RunsEveryChunkOnceAndEachSlotInRisingOrder) {
    RenderScheduler scheduler(GetParam());
    EXPECT_EQ(scheduler.Participants(), GetParam() + 1);
    // 0 checks an empty run, 1 a single chunk, 7 an odd count, and 1000 a long run with many
    // chunks per slot.
    for (std::uint32_t count : {0u, 1u, 7u, 1000u}) {
        // One atomic counter per chunk, because tasks for different chunks run on different
        // threads.
        std::vector<std::atomic<int>> runs(count);
        // Chunks seen by each slot, indexed by slot number; at() throws for a slot outside 0 to
        // Participants() - 1.
        std::vector<std::vector<std::uint32_t>> bySlot(scheduler.Participants());
        std::mutex mutex;
        int idles = 0;
        scheduler.Run(
            count,
            [&](std::uint32_t chunk, unsigned slot) {
                runs[chunk].fetch_add(1);
                std::lock_guard<std::mutex> lock(mutex);
                bySlot.at(slot).push_back(chunk);
                // Returning true asks the scheduler to go on.
                return true;
            },
            [&] { ++idles; });
        // Every chunk ran exactly once: none was skipped and none was repeated.
        for (std::uint32_t chunk = 0; chunk < count; ++chunk) EXPECT_EQ(runs[chunk].load(), 1);
        for (const auto& chunks : bySlot) {
            // Chunks must strictly rise within a slot; no order is required across slots.
            for (std::size_t k = 1; k < chunks.size(); ++k) EXPECT_LT(chunks[k - 1], chunks[k]);
        }
    }
}

TEST_P(RenderSchedulerWithWorkers, StartsNoFurtherChunkOnceATaskAsksToStop) {
    RenderScheduler scheduler(GetParam());
    std::atomic<int> started{0};
    scheduler.Run(100000,
                  [&](std::uint32_t chunk, unsigned) {
                      started.fetch_add(1);
                      // Chunks 0 to 9 ask to go on; the first chunk from 10 up asks to stop.
                      return chunk < 10;
                  },
                  {});
    // The chunk that said stop, and at most one more on each other thread that had already
    // taken one.
    EXPECT_LE(started.load(), 11 + static_cast<int>(scheduler.Participants()));
}

// The throw at chunk 20 must reach the caller only after every thread has left its task. The 100
// microsecond sleep keeps other threads inside tasks when the throw happens, and inside must be
// back to 0 once Run ends by exception.
TEST_P(RenderSchedulerWithWorkers, HandsTheFirstFailureToTheCallerAfterEveryThreadStopped) {
    RenderScheduler scheduler(GetParam());
    std::atomic<int> inside{0};
    EXPECT_THROW(scheduler.Run(1000,
                               [&](std::uint32_t chunk, unsigned) {
                                   inside.fetch_add(1);
                                   std::this_thread::sleep_for(std::chrono::microseconds(100));
                                   inside.fetch_sub(1);
                                   if (chunk == 20) throw std::runtime_error("chunk failed");
                                   return true;
                               },
                               {}),
                 std::runtime_error);
    EXPECT_EQ(inside.load(), 0);
    // The pool is still usable afterwards.
    std::atomic<int> runs{0};
    // All 50 chunks run, so the thrown run left no stop or failure behind.
    scheduler.Run(50,
                  [&](std::uint32_t, unsigned) {
                      runs.fetch_add(1);
                      return true;
                  },
                  {});
    EXPECT_EQ(runs.load(), 50);
}

// The task never fails here. The idle callback throws, and Run must stop early and rethrow it,
// which fewer than 100000 runs shows.
TEST_P(RenderSchedulerWithWorkers, AFailingIdleCallStopsTheWorkAndReachesTheCaller) {
    RenderScheduler scheduler(GetParam());
    std::atomic<int> runs{0};
    EXPECT_THROW(scheduler.Run(
                     100000,
                     [&](std::uint32_t, unsigned) {
                         runs.fetch_add(1);
                         std::this_thread::sleep_for(std::chrono::microseconds(50));
                         return true;
                     },
                     [] { throw std::runtime_error("report failed"); }),
                 std::runtime_error);
    EXPECT_LT(runs.load(), 100000);
}

// Gives test names such as 3_workers.
INSTANTIATE_TEST_SUITE_P(Pools, RenderSchedulerWithWorkers, ::testing::Values(0u, 1u, 3u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return std::to_string(info.param) + "_workers";
                         });

TEST(RenderScheduler, TheSharedPoolHasAThreadForEveryProcessorOfTheAffinityMask) {
    // The pool is made once per process, so each mask is tried in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // UsableProcessors must equal the number of processors in this process's affinity mask, or 0
    // when sched_getaffinity fails.
    const unsigned usable = UsableProcessors();
    EXPECT_EQ(usable, static_cast<unsigned>([] {
                  cpu_set_t mask;
                  return sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 0;
              }()));
    for (const unsigned kept : {1u, 2u}) {
        // A mask larger than the processors available cannot be kept.
        if (kept > usable) continue;
        // In the child, exit code 100 marks a failed KeepFirstProcessors and lies outside the
        // expected codes 1 and 2. Otherwise the exit code is the shared pool's participant count,
        // which must equal the number of processors kept.
        EXPECT_EXIT(
            {
                if (!KeepFirstProcessors(kept)) std::_Exit(100);
                std::_Exit(static_cast<int>(RenderScheduler::Shared().Participants()));
            },
            ::testing::ExitedWithCode(static_cast<int>(kept)), "")
            << kept << " processors kept";
    }
}

}  // namespace
}  // namespace brimsol

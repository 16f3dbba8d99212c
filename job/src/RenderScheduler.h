// A fixed pool of worker threads that renders the chunks of one piece of work at a time,
// taken in order from a shared counter by the workers and the calling thread alike, so that
// every core is used whatever else runs on the machine.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brimsol {

class RenderScheduler {
public:
    /// The chunk task: renders chunk `chunk` on participant `slot` (0 to Participants() - 1;
    /// one slot is only ever used by one thread at a time, and takes its chunks in rising
    /// order). Returns false to stop: no chunk not yet started is started then.
    using ChunkTask = std::function<bool(std::uint32_t chunk, unsigned slot)>;

    /// Starts `workers` threads (fewer if the system gives fewer; none is fine).
    explicit RenderScheduler(unsigned workers);
    /// Stops and joins the workers.
    ~RenderScheduler();
    RenderScheduler(const RenderScheduler&) = delete;
    RenderScheduler& operator=(const RenderScheduler&) = delete;

    /// The pool shared by every job of the process, started at its first use: one worker
    /// fewer than the processors the process may run on (UsableProcessors), since the
    /// calling thread takes chunks too.
    static RenderScheduler& Shared();

    /// The worker threads plus the calling thread.
    unsigned Participants() const { return static_cast<unsigned>(m_threads.size()) + 1; }

    /// Runs `task` for chunks [0, count) on the workers and this thread, and returns when
    /// every started chunk is done. `idle` runs on this thread between its chunks and while
    /// it waits for the workers (at least every 50 ms); it may throw, which stops the work.
    /// The first exception of a task or of `idle` is rethrown here once all have stopped.
    /// Calls from several threads take turns.
    void Run(std::uint32_t count, const ChunkTask& task, const std::function<void()>& idle);

private:
    void WorkerLoop(unsigned slot);
    /// Runs `task` on chunks of run `generation` until none is left or the work stops.
    void Participate(unsigned slot, std::uint32_t generation, std::uint32_t count,
                     const ChunkTask& task);
    /// Takes the next chunk of run `generation`, if that run still has one.
    bool TakeChunk(std::uint32_t generation, std::uint32_t count, std::uint32_t& chunk);
    void Fail();

    std::vector<std::thread> m_threads;
    std::mutex m_runMutex;  // one Run at a time

    std::mutex m_mutex;  // guards what follows, up to m_next
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::uint64_t m_generation = 0;
    bool m_quit = false;
    unsigned m_busy = 0;  // workers inside a generation's work
    const ChunkTask* m_task = nullptr;
    std::uint32_t m_count = 0;
    std::exception_ptr m_failure;

    // The run's generation (its low 32 bits) in the high half, its next chunk in the low: a
    // worker that wakes late for a run that has ended cannot take a chunk of the next one,
    // which it did not join, nor judge it by the count of the last.
    std::atomic<std::uint64_t> m_next{0};
    std::atomic<bool> m_stop{false};
};

}  // namespace brimsol

#include "RenderScheduler.h"

#include "Processors.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace brimsol {

RenderScheduler::RenderScheduler(unsigned workers) {
    m_threads.reserve(workers);
    for (unsigned slot = 0; slot < workers; ++slot) {
        try {
            m_threads.emplace_back([this, slot] { WorkerLoop(slot); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones there are do the work
        }
    }
}

RenderScheduler::~RenderScheduler() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

RenderScheduler& RenderScheduler::Shared() {
    static RenderScheduler shared(UsableProcessors() - 1);
    return shared;
}

void RenderScheduler::Fail() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failure) m_failure = std::current_exception();
    m_stop.store(true);
}

bool RenderScheduler::TakeChunk(std::uint32_t generation, std::uint32_t count,
                                std::uint32_t& chunk) {
    std::uint64_t seen = m_next.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(seen >> 32) != generation) return false;
        const auto next = static_cast<std::uint32_t>(seen);
        if (next >= count) return false;
        if (m_next.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            chunk = next;
            return true;
        }
    }
}

void RenderScheduler::Participate(unsigned slot, std::uint32_t generation, std::uint32_t count,
                                  const ChunkTask& task) {
    try {
        std::uint32_t chunk = 0;
        while (!m_stop.load(std::memory_order_relaxed) && TakeChunk(generation, count, chunk)) {
            if (!task(chunk, slot)) m_stop.store(true);
        }
    } catch (...) {
        Fail();
    }
}

void RenderScheduler::WorkerLoop(unsigned slot) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
        if (m_quit) return;
        seen = m_generation;
        // A run that has ended has no task; one still running waits for this worker once it
        // is counted in, so its task stays alive while this worker uses it.
        const ChunkTask* task = m_task;
        if (task == nullptr) continue;
        const std::uint32_t count = m_count;
        ++m_busy;
        lock.unlock();
        Participate(slot, static_cast<std::uint32_t>(seen), count, *task);
        lock.lock();
        if (--m_busy == 0) m_finished.notify_all();
    }
}

void RenderScheduler::Run(std::uint32_t count, const ChunkTask& task,
                          const std::function<void()>& idle) {
    std::lock_guard<std::mutex> runLock(m_runMutex);
    const unsigned callerSlot = static_cast<unsigned>(m_threads.size());
    std::uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_task = &task;
        m_count = count;
        m_failure = nullptr;
        m_stop.store(false);
        generation = static_cast<std::uint32_t>(++m_generation);
        m_next.store(static_cast<std::uint64_t>(generation) << 32);
    }
    m_wake.notify_all();
    const auto finished = [&] {
        return m_busy == 0 && (m_stop.load() || static_cast<std::uint32_t>(m_next.load()) >= count);
    };

    // This thread takes chunks too, and runs `idle` between them.
    try {
        std::uint32_t chunk = 0;
        while (!m_stop.load(std::memory_order_relaxed) && TakeChunk(generation, count, chunk)) {
            if (!task(chunk, callerSlot)) m_stop.store(true);
            if (idle) idle();
        }
    } catch (...) {
        Fail();
    }

    // Wait for the workers inside; one that has not yet counted itself in finds no chunk
    // left (or the stop flag), or no task at all once this returns.
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!finished()) {
        m_finished.wait_for(lock, std::chrono::milliseconds(50));
        if (finished()) break;
        if (idle) {
            lock.unlock();
            try {
                idle();
            } catch (...) {
                lock.lock();
                if (!m_failure) m_failure = std::current_exception();
                m_stop.store(true);
                continue;
            }
            lock.lock();
        }
    }
    m_task = nullptr;
    std::exception_ptr failure = m_failure;
    m_failure = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace brimsol

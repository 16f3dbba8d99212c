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

void RenderScheduler::Participate(unsigned slot) {
    try {
        while (!m_stop.load(std::memory_order_relaxed)) {
            const std::uint32_t chunk = m_next.fetch_add(1, std::memory_order_acq_rel);
            if (chunk >= m_count) break;
            if (!(*m_task)(chunk, slot)) m_stop.store(true);
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failure) m_failure = std::current_exception();
        m_stop.store(true);
    }
}

void RenderScheduler::WorkerLoop(unsigned slot) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
        if (m_quit) return;
        seen = m_generation;
        ++m_busy;
        lock.unlock();
        Participate(slot);
        lock.lock();
        if (--m_busy == 0) m_finished.notify_all();
    }
}

void RenderScheduler::Run(std::uint32_t count, const ChunkTask& task,
                          const std::function<void()>& idle) {
    std::lock_guard<std::mutex> runLock(m_runMutex);
    const unsigned callerSlot = static_cast<unsigned>(m_threads.size());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_task = &task;
        m_count = count;
        m_failure = nullptr;
        m_next.store(0);
        m_stop.store(false);
        ++m_generation;
    }
    m_wake.notify_all();

    // This thread takes chunks too, and runs `idle` between them.
    try {
        while (!m_stop.load(std::memory_order_relaxed)) {
            const std::uint32_t chunk = m_next.fetch_add(1, std::memory_order_acq_rel);
            if (chunk >= count) break;
            if (!task(chunk, callerSlot)) m_stop.store(true);
            if (idle) idle();
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failure) m_failure = std::current_exception();
        m_stop.store(true);
    }

    // A worker that has not yet woken for this generation finds no chunk left (or the stop
    // flag) and leaves at once; wait for the ones inside.
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Workers that are still asleep have not counted themselves in; make sure every
        // worker has either passed through this generation or will find nothing to do.
        if (m_busy == 0 && (m_stop.load() || m_next.load() >= count)) break;
        m_finished.wait_for(lock, std::chrono::milliseconds(50));
        if (m_busy == 0 && (m_stop.load() || m_next.load() >= count)) break;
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

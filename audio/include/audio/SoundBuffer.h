// A sound held in memory for playback: int16 mono samples at 96 kHz. A renderer may still be
// filling it: the samples before ReadyCount() are final, the rest are not yet to be played.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace brimsol {

class SoundBuffer {
public:
    /// A sound of `count` samples of which none is final yet.
    explicit SoundBuffer(std::uint32_t count) : m_samples(count, 0) {}
    /// A finished sound.
    explicit SoundBuffer(std::vector<std::int16_t> samples)
            : m_samples(std::move(samples)),
              m_ready(static_cast<std::uint32_t>(m_samples.size())) {}

    std::uint32_t Length() const { return static_cast<std::uint32_t>(m_samples.size()); }
    const std::int16_t* Samples() const { return m_samples.data(); }
    /// For the one writer: the samples to fill, then MarkReady.
    std::int16_t* MutableSamples() { return m_samples.data(); }
    const std::vector<std::int16_t>& Vector() const { return m_samples; }

    /// The samples [0, ReadyCount()) are final; safe to read from any thread.
    std::uint32_t ReadyCount() const { return m_ready.load(std::memory_order_acquire); }
    /// The counter a writer advances (with release order) as samples become final.
    std::atomic<std::uint32_t>& ReadyCounter() { return m_ready; }
    bool IsComplete() const { return ReadyCount() >= Length(); }

private:
    std::vector<std::int16_t> m_samples;
    std::atomic<std::uint32_t> m_ready{0};
};

}  // namespace brimsol

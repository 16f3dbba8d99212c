// The one render of a table, front to back, into the caller's buffer: every sample the same
// as in the file of the Make Wave File job.
#include "job/MemoryRender.h"

#include <algorithm>

#include "TableRender.h"

namespace brimsol {

namespace {

constexpr std::uint32_t kBlockSamples = kSampleRate / 100;  // 10 ms: the first sound is quick

// The caller's samples, of which the first `count` are rendered; the count of final ones is
// published after every block.
class MemorySink final : public RenderSink {
public:
    MemorySink(std::int16_t* samples, std::uint32_t count, std::atomic<std::uint32_t>* ready)
            : m_samples(samples), m_count(count), m_ready(ready) {}

    bool Open(std::uint32_t sampleCount, MixBuffer& mix, std::uint32_t& count,
              std::string&) override {
        mix = MixBuffer{m_samples, sampleCount};
        count = std::min(m_count, sampleCount);
        return true;
    }

    void Ready(std::uint32_t samples) override {
        if (m_ready != nullptr) m_ready->store(samples, std::memory_order_release);
    }

    bool Finish(std::string&) override { return true; }

    std::string FailureMessage(const std::string& reason) const override { return reason; }

private:
    std::int16_t* m_samples;
    std::uint32_t m_count;
    std::atomic<std::uint32_t>* m_ready;
};

}  // namespace

MemoryRenderResult RenderToneTableInto(const ToneTable& table, const MakeWaveSettings& settings,
                                       std::int16_t* samples, std::uint32_t count,
                                       std::atomic<std::uint32_t>* ready,
                                       const MakeWaveProgress& progress,
                                       const std::string& tableFolder) {
    MemorySink sink(samples, count, ready);
    return RenderTable(table, settings, RenderPolicy{RenderBatching::FrontToBack, kBlockSamples},
                       sink, progress, tableFolder);
}

}  // namespace brimsol

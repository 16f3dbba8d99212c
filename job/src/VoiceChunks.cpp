#include "VoiceChunks.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "render/VoiceRenderer.h"

namespace brimsol {

// Many more chunks than threads, so that a thread slowed by other work hands its share to
// the others, and chunks long enough that positioning a renderer at each (Seek) costs little.
// Toward the end each chunk is a share of what is left (guided scheduling), so that the
// threads finish together instead of one waiting out another's last long chunk.
std::vector<std::uint32_t> ChunkStarts(std::uint32_t sampleCount, unsigned participants) {
    constexpr std::uint32_t kShortest = 4096;
    const unsigned threads = std::max(participants, 1u);
    const std::uint32_t longest =
        std::clamp<std::uint32_t>(sampleCount / (16 * threads), kShortest, kSampleRate);
    std::vector<std::uint32_t> starts;
    for (std::uint32_t at = 0; at < sampleCount;) {
        starts.push_back(at);
        const std::uint32_t left = sampleCount - at;
        const std::uint32_t size =
            std::clamp<std::uint32_t>(left / (2 * threads), kShortest, longest);
        at += std::min(size, left);
    }
    return starts;
}

bool RenderVoicesInChunks(RenderScheduler& scheduler, MixBuffer& mix,
                          const std::vector<const VoiceParams*>& voices, std::uint32_t blockSamples,
                          const std::function<bool()>& cancelled,
                          const std::function<void(std::uint64_t)>& report) {
    const std::uint32_t end = mix.sampleCount;
    const std::vector<std::uint32_t> starts = ChunkStarts(end, scheduler.Participants());
    const auto chunks = static_cast<std::uint32_t>(starts.size());
    blockSamples = std::max<std::uint32_t>(blockSamples, 1);
    // Each voice's tables (its shape as doubles, each shaped partial's scaled samples) are
    // made once, here, and shared by every thread's renderer of that voice.
    std::vector<std::unique_ptr<VoiceRenderer>> tables;
    tables.reserve(voices.size());
    for (const VoiceParams* voice : voices)
        tables.push_back(std::make_unique<VoiceRenderer>(mix, *voice));
    // Each thread's renderers on cache lines of their own: a renderer writes its position
    // and its kernels' arguments at every block.
    struct alignas(64) Slot {
        std::vector<std::unique_ptr<VoiceRenderer>> renderers;
        const VoiceRenderer* first = nullptr;  // the first made, whose block arrays all share
    };
    std::vector<Slot> slots(scheduler.Participants());
    std::atomic<bool> stopped{false};
    std::atomic<std::uint64_t> done{0};
    scheduler.Run(
        chunks,
        [&](std::uint32_t index, unsigned slot) {
            std::vector<std::unique_ptr<VoiceRenderer>>& renderers = slots[slot].renderers;
            if (renderers.empty()) renderers.resize(voices.size());
            const std::uint32_t begin = starts[index];
            const std::uint32_t stop = index + 1 < chunks ? starts[index + 1] : end;
            // Every voice over the chunk's samples, in order: each sample still sees the
            // voices one after another, as RenderVoice called on each in turn adds them.
            for (std::size_t v = 0; v < voices.size(); ++v) {
                std::unique_ptr<VoiceRenderer>& renderer = renderers[v];
                if (!renderer) {
                    const VoiceRenderer* first = slots[slot].first;
                    renderer = first == nullptr
                                   ? std::make_unique<VoiceRenderer>(*tables[v],
                                                                     VoiceRenderer::ShareTables{})
                                   : std::make_unique<VoiceRenderer>(
                                         *tables[v], VoiceRenderer::ShareTables{}, *first);
                    if (first == nullptr) slots[slot].first = renderer.get();
                }
                renderer->Seek(begin);
                while (renderer->Position() < stop) {
                    if (cancelled && cancelled()) {
                        stopped.store(true);
                        return false;
                    }
                    const std::uint32_t before = renderer->Position();
                    renderer->RenderTo(std::min(stop, before + blockSamples));
                    done.fetch_add(renderer->Position() - before);
                }
            }
            return true;
        },
        [&] {
            if (report) report(done.load());
        });
    // The workers may have taken every chunk while this thread was still waking them: the
    // samples they rendered are reported here at the latest.
    if (report && !stopped.load()) report(done.load());
    return !stopped.load();
}

bool RenderVoiceInChunks(RenderScheduler& scheduler, MixBuffer& mix, const VoiceParams& voice,
                         std::uint32_t blockSamples, const std::function<bool()>& cancelled,
                         const std::function<void(std::uint64_t)>& report) {
    return RenderVoicesInChunks(scheduler, mix, {&voice}, blockSamples, cancelled, report);
}

bool RenderExactInChunks(RenderScheduler& scheduler, const ExactTarget& target,
                         const std::vector<const VoiceParams*>& voices,
                         const std::function<bool()>& cancelled,
                         const std::function<void(std::uint64_t)>& report) {
    // Each chunk steps every partial's cycle state from sample 0 to its start, so the sound
    // is split into one chunk per thread: the stepping then costs about half as many steps
    // per sample as there are threads, a small part of a sine's cost.
    const std::uint32_t end = target.mix.sampleCount;
    const std::uint32_t participants = end == 0 ? 0 : scheduler.Participants();
    std::vector<std::uint32_t> starts;
    for (std::uint32_t c = 0; c < participants; ++c) {
        const auto at =
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(end) * c / participants);
        if (starts.empty() || at > starts.back()) starts.push_back(at);
    }
    const auto chunks = static_cast<std::uint32_t>(starts.size());
    std::atomic<bool> stopped{false};
    std::atomic<std::uint64_t> done{0};
    scheduler.Run(
        chunks,
        [&](std::uint32_t index, unsigned) {
            const std::uint32_t begin = starts[index];
            const std::uint32_t stop = index + 1 < chunks ? starts[index + 1] : end;
            MixBuffer mix = target.mix;
            for (const VoiceParams* voice : voices) {
                if (cancelled && cancelled()) {
                    stopped.store(true);
                    return false;
                }
                if (target.accumulators != nullptr) {
                    AccumulateVoiceRange(target.accumulators + begin, end, *voice, target.fades,
                                         begin, stop);
                } else {
                    RenderVoiceRange(mix, *voice, target.fades, begin, stop);
                }
                done.fetch_add(stop - begin);
            }
            return true;
        },
        [&] {
            if (report) report(done.load());
        });
    if (report && !stopped.load()) report(done.load());
    return !stopped.load();
}

}  // namespace brimsol

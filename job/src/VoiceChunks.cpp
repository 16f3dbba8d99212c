#include "VoiceChunks.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "render/VoiceRenderer.h"

namespace brimsol {

// Many more chunks than threads, so that a thread slowed by other work hands its share to
// the others, and chunks long enough that positioning a renderer at each (Seek) costs little.
std::uint32_t ChunkSamples(std::uint32_t sampleCount, unsigned participants) {
    const std::uint32_t even = sampleCount / (16 * std::max(participants, 1u));
    return std::clamp<std::uint32_t>(even, 4096, kSampleRate);
}

bool RenderVoiceInChunks(RenderScheduler& scheduler, MixBuffer& mix, const VoiceParams& voice,
                         std::uint32_t blockSamples, const std::function<bool()>& cancelled,
                         const std::function<void(std::uint64_t)>& report) {
    const std::uint32_t end = mix.sampleCount;
    const std::uint32_t chunk = ChunkSamples(end, scheduler.Participants());
    const auto chunks =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(end) + chunk - 1) / chunk);
    blockSamples = std::max<std::uint32_t>(blockSamples, 1);
    // Each thread's renderer on cache lines of its own: a renderer writes its position and
    // its kernels' arguments at every block.
    struct alignas(64) Slot {
        std::optional<VoiceRenderer> renderer;
    };
    std::vector<Slot> renderers(scheduler.Participants());
    // The voice's tables (its shape as doubles, each shaped partial's scaled samples) are
    // made once, here, and shared by every thread's renderer.
    const VoiceRenderer tables(mix, voice);
    std::atomic<bool> stopped{false};
    std::atomic<std::uint64_t> done{0};
    scheduler.Run(
        chunks,
        [&](std::uint32_t index, unsigned slot) {
            std::optional<VoiceRenderer>& renderer = renderers[slot].renderer;
            if (!renderer)
                renderer.emplace(tables, VoiceRenderer::ShareTables{});  // scratch of its own
            const std::uint32_t begin = index * chunk;
            const std::uint32_t stop = std::min(end, begin + chunk);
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
            return true;
        },
        [&] {
            if (report) report(done.load());
        });
    return !stopped.load();
}

}  // namespace brimsol

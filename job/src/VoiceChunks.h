// One voice rendered in chunks on a RenderScheduler: the work split of the Make Wave File
// job, also used by the benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "RenderScheduler.h"
#include "render/ExactVoice.h"
#include "render/MixBuffer.h"
#include "render/VoiceParams.h"

namespace brimsol {

/// Where the chunks of a buffer of `sampleCount` samples shared by `participants` threads
/// begin, in rising order from 0 (none for an empty buffer); each ends where the next
/// begins, the last at the buffer's end. They shrink toward the end.
std::vector<std::uint32_t> ChunkStarts(std::uint32_t sampleCount, unsigned participants);

/// Adds `voices` into `mix`, the same samples as RenderVoice called on each in turn: every
/// chunk adds all of them over its samples, one after another, so that many short voices
/// share the threads as one long one does. Otherwise as RenderVoiceInChunks; `report` counts
/// the samples of every voice. The voices and their sources must outlive the call.
bool RenderVoicesInChunks(RenderScheduler& scheduler, MixBuffer& mix,
                          const std::vector<const VoiceParams*>& voices, std::uint32_t blockSamples,
                          const std::function<bool()>& cancelled,
                          const std::function<void(std::uint64_t)>& report);

/// Adds `voice` into `mix`, the same samples as RenderVoice. Every thread of `scheduler`
/// takes chunks; each positions its own VoiceRenderer at the start of its chunk with Seek
/// and renders it in blocks of `blockSamples`, checking `cancelled` (may be empty) before
/// each. `report(done)` (may be empty) runs on the calling thread between its chunks, while
/// it waits, and once all are done, with the samples rendered so far. Returns false when
/// cancelled.
bool RenderVoiceInChunks(RenderScheduler& scheduler, MixBuffer& mix, const VoiceParams& voice,
                         std::uint32_t blockSamples, const std::function<bool()>& cancelled,
                         const std::function<void(std::uint64_t)>& report);

/// Where the straightforward render of RenderExactInChunks adds its voices: the classic mix's
/// samples (`accumulators` null) or the precise mix's accumulators, one per sample of `mix`.
struct ExactTarget {
    MixBuffer mix;
    double* accumulators = nullptr;
    SoundFades fades;
};

/// Adds `voices` into `target` by RenderVoiceRange (or AccumulateVoiceRange), chunk by chunk
/// on `scheduler`, every chunk adding the voices in order over its samples: the samples of
/// the straightforward renderer over the whole sound, for any split. Otherwise as
/// RenderVoicesInChunks; `cancelled` is checked before each voice of a chunk.
bool RenderExactInChunks(RenderScheduler& scheduler, const ExactTarget& target,
                         const std::vector<const VoiceParams*>& voices,
                         const std::function<bool()>& cancelled,
                         const std::function<void(std::uint64_t)>& report);

}  // namespace brimsol

// The one render of a tone table, under both the Make Wave File job and the render into
// memory: the settings' check, every used row as a voice with its sources and its warnings,
// and the mix, shared out by a batching policy and handed to a sink that owns the samples.
#pragma once

#include <cstdint>
#include <string>

#include "job/JobTypes.h"
#include "render/MixBuffer.h"
#include "table/ToneTable.h"

namespace brimsol {

/// How the voices are shared out over the sound and the threads. Each sample receives the
/// voices in row order, saturating after each, and VoiceRenderer gives the same samples over
/// any split of the range into chunks and blocks, so both give the samples of RenderVoice
/// called row after row.
enum class RenderBatching {
    /// Consecutive rows in batches, each batch over the whole sound in chunks shared out
    /// among the render pool's threads; a batch's sources are let go once it is done. The
    /// quickest way to the last sample; none is final before the last batch is done.
    RowBatches,
    /// Every row at once, all voices advancing together block by block from the start on the
    /// calling thread, so that the samples before a block's end are final when the block is
    /// done and the sink can hand them on. The sources stay loaded to the end.
    FrontToBack,
};

struct RenderPolicy {
    RenderBatching batching = RenderBatching::RowBatches;
    /// Samples between progress reports and cancel checks.
    std::uint32_t blockSamples = kSampleRate / 8;
};

/// Where the samples go. The sink owns them; the render only writes them between Open and
/// Finish.
class RenderSink {
public:
    virtual ~RenderSink() = default;
    /// Readies a sound of `sampleCount` samples: `mix` is set to a view of all of them, all
    /// zeros, and `count` to how many from the start are rendered (all of them under
    /// RowBatches). False with `message` when the output cannot be had; may throw
    /// std::bad_alloc.
    virtual bool Open(std::uint32_t sampleCount, MixBuffer& mix, std::uint32_t& count,
                      std::string& message) = 0;
    /// The precise mix's accumulators, one per sample of the sound, all 0, readied by Open
    /// for a sound of the precise mix; null for a sink that takes the classic mix only.
    virtual double* Accumulators() { return nullptr; }
    /// The first `samples` samples are final (after every block under FrontToBack).
    virtual void Ready(std::uint32_t samples) { static_cast<void>(samples); }
    /// Takes the finished samples; false with `message` when they cannot be kept.
    virtual bool Finish(std::string& message) = 0;
    /// The message of a failure that only `reason` ("unexpected failure") describes.
    virtual std::string FailureMessage(const std::string& reason) const = 0;
};

/// Renders every used row of `table` with `settings` into `sink` by `policy`, honouring
/// `progress` (a cancel stops at the next block; Finish is then not called). Relative wave
/// file names resolve against `tableFolder` (empty: the current folder); the warnings name
/// the cells' own texts. The result's sampleCount is the count the sink chose. The classic
/// mix without fades takes the fast renderer; the precise mix and the fades take the
/// straightforward one (under RowBatches only: FrontToBack refuses them). Never throws: an
/// allocation that fails gives "Out of memory.".
MakeWaveResult RenderTable(const ToneTable& table, const MakeWaveSettings& settings,
                           const RenderPolicy& policy, RenderSink& sink,
                           const MakeWaveProgress& progress, const std::string& tableFolder);

}  // namespace brimsol

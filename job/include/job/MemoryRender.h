// Rendering a tone table into memory, for listening and looking before anything is written:
// every used row at once, front to back, so that the samples before a block's end are final
// as soon as the block is done and a player can start on them while the rest is rendered.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "job/JobTypes.h"
#include "table/ToneTable.h"

namespace brimsol {

/// Renders the first `count` samples of the sound that MakeWaveFile would write for `table`
/// and `settings` into `samples`, which must hold `count` zeros; `count` may be less than the
/// sound's length (a preview of its start: modulation files are still stretched over the
/// whole duration, so the samples are exactly those of the file). After every block the
/// number of final samples is stored into `ready` (when given) with release order. Honours
/// `progress` and `tableFolder` as MakeWaveFile does, and gives the same warnings, format
/// warnings included; `sampleCount` of the result is the samples rendered. Never throws;
/// writes no file.
MemoryRenderResult RenderToneTableInto(const ToneTable& table, const MakeWaveSettings& settings,
                                       std::int16_t* samples, std::uint32_t count,
                                       std::atomic<std::uint32_t>* ready = nullptr,
                                       const MakeWaveProgress& progress = {},
                                       const std::string& tableFolder = {});

}  // namespace brimsol

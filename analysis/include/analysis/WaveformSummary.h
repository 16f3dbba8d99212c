// The waveform of a sound as the views draw it: the smallest and largest sample of any range,
// answered from precomputed min/max levels so that a column over millions of samples costs
// a few dozen look-ups. Positions are sample indices at 96 kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/MixBuffer.h"

namespace brimsol {

/// The extremes of a range of samples; an empty range has min > max.
struct SampleRange {
    std::int16_t min = kFullScale;
    std::int16_t max = -32768;

    bool IsEmpty() const { return min > max; }
    /// True when the range holds a sample at 32767 or -32768.
    bool TouchesLimit() const { return !IsEmpty() && (max == kFullScale || min == -32768); }
    void Merge(const SampleRange& other) {
        if (other.min < min) min = other.min;
        if (other.max > max) max = other.max;
    }
};

class WaveformSummary {
public:
    /// An empty summary: no samples.
    WaveformSummary();
    /// Summarises `samples`, which the summary shares and never changes. Costs about one
    /// pass over the samples and a third of their size in memory.
    explicit WaveformSummary(std::shared_ptr<const std::vector<std::int16_t>> samples);

    std::size_t SampleCount() const;
    /// The sample at `index` (< SampleCount()).
    std::int16_t Sample(std::size_t index) const { return (*m_samples)[index]; }
    /// The extremes of samples [begin, end), clipped to the sound; empty when nothing is left.
    SampleRange Range(std::size_t begin, std::size_t end) const;
    /// The extremes of `columns` consecutive columns, column c covering the samples
    /// [floor(first + c * perColumn), floor(first + (c + 1) * perColumn)), at least one
    /// sample each while inside the sound.
    std::vector<SampleRange> Columns(double first, double perColumn, int columns) const;

private:
    void Accumulate(int level, std::size_t begin, std::size_t end, SampleRange& out) const;

    std::shared_ptr<const std::vector<std::int16_t>> m_samples;
    std::vector<std::vector<SampleRange>> m_levels;  // level L: blocks of 16 * 4^L samples
};

}  // namespace brimsol

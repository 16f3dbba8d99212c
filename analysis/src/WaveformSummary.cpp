// Level 0 holds the extremes of blocks of 16 samples, every further level those of four
// blocks of the level below. A range is answered from the coarsest level whose block fits
// in it: whole blocks there, the two ragged ends from the finer levels, the last few
// samples directly. That is at most 2 * 3 look-ups per level and 2 * 15 samples.
#include "analysis/WaveformSummary.h"

#include <algorithm>
#include <cmath>

namespace brimsol {

namespace {

// Level 0's block size; the last s.size() % 16 samples fall in no block and are only ever scanned
// directly.
constexpr std::size_t kBaseBlock = 16;
constexpr std::size_t kLevelFactor = 4;

std::size_t BlockSize(int level) {
    std::size_t size = kBaseBlock;
    for (int i = 0; i < level; ++i) size *= kLevelFactor;
    return size;
}

}  // namespace

WaveformSummary::WaveformSummary()
        : m_samples(std::make_shared<const std::vector<std::int16_t>>()) {}

// A null pointer becomes an empty vector, as in the default constructor, so m_samples is never
// null.
WaveformSummary::WaveformSummary(std::shared_ptr<const std::vector<std::int16_t>> samples)
        : m_samples(samples ? std::move(samples)
                            : std::make_shared<const std::vector<std::int16_t>>()) {
    const std::vector<std::int16_t>& s = *m_samples;
    const std::size_t baseCount = s.size() / kBaseBlock;
    // Fewer than 16 samples build no levels, and Range then scans samples directly.
    if (baseCount == 0) return;
    std::vector<SampleRange> base(baseCount);
    for (std::size_t b = 0; b < baseCount; ++b) {
        const auto first = s.begin() + static_cast<std::ptrdiff_t>(b * kBaseBlock);
        const auto [lo, hi] = std::minmax_element(first, first + kBaseBlock);
        base[b] = SampleRange{*lo, *hi};
    }
    m_levels.push_back(std::move(base));
    // Stops once a level has fewer than 4 blocks; blocks after the last full group of four are not
    // merged upward, so 1000 samples give levels of 62, 15 and 3 blocks covering 992, 960 and 768
    // samples.
    while (m_levels.back().size() >= kLevelFactor) {
        const std::vector<SampleRange>& below = m_levels.back();
        std::vector<SampleRange> level(below.size() / kLevelFactor);
        for (std::size_t b = 0; b < level.size(); ++b) {
            for (std::size_t k = 0; k < kLevelFactor; ++k)
                level[b].Merge(below[b * kLevelFactor + k]);
        }
        m_levels.push_back(std::move(level));
    }
}

std::size_t WaveformSummary::SampleCount() const {
    return m_samples->size();
}

void WaveformSummary::Accumulate(int level, std::size_t begin, std::size_t end,
                                 SampleRange& out) const {
    if (begin >= end) return;
    // Level -1 stands for the raw samples: a direct min/max scan.
    if (level < 0) {
        const auto [lo, hi] =
            std::minmax_element(m_samples->begin() + static_cast<std::ptrdiff_t>(begin),
                                m_samples->begin() + static_cast<std::ptrdiff_t>(end));
        out.Merge(SampleRange{*lo, *hi});
        return;
    }
    const std::size_t block = BlockSize(level);
    const std::vector<SampleRange>& blocks = m_levels[static_cast<std::size_t>(level)];
    // first rounds begin up and last rounds end down to whole blocks, and last is capped at this
    // level's block count, so samples past its final block fall to finer levels.
    const std::size_t first = (begin + block - 1) / block;
    const std::size_t last = std::min(end / block, blocks.size());
    // No whole block of this level fits, so the whole range goes one level finer.
    if (first >= last) {
        Accumulate(level - 1, begin, end, out);
        return;
    }
    // Example with 1000 samples, Range(10, 700) at level 2: block 1 covers [256, 512); [10, 256)
    // takes level-1 blocks 1 to 3, level-0 blocks 1 to 3 and samples 10 to 15; [512, 700) takes
    // level-1 blocks 8 and 9, level-0 blocks 40 to 42 and samples 688 to 699.
    Accumulate(level - 1, begin, first * block, out);
    for (std::size_t b = first; b < last; ++b) out.Merge(blocks[b]);
    Accumulate(level - 1, last * block, end, out);
}

SampleRange WaveformSummary::Range(std::size_t begin, std::size_t end) const {
    end = std::min(end, m_samples->size());
    SampleRange out;
    if (begin >= end) return out;
    // Starts at the coarsest level whose block is no longer than the range, or at -1, a direct
    // scan, for ranges under 16 samples.
    int level = static_cast<int>(m_levels.size()) - 1;
    while (level >= 0 && BlockSize(level) > end - begin) --level;
    Accumulate(level, begin, end, out);
    return out;
}

std::vector<SampleRange> WaveformSummary::Columns(double first, double perColumn,
                                                  int columns) const {
    // A negative column count gives no columns; columns outside the sound stay empty ranges.
    std::vector<SampleRange> out(static_cast<std::size_t>(std::max(columns, 0)));
    const double count = static_cast<double>(m_samples->size());
    for (int c = 0; c < columns; ++c) {
        const double from = std::floor(first + c * perColumn);
        double to = std::floor(first + (c + 1) * perColumn);
        // A column narrower than one sample is widened to one, so zoomed-in neighbours may show
        // the same sample: first 0 and perColumn 0.25 make column 1 [0, 0), widened to [0, 1).
        if (to <= from) to = from + 1;
        if (to <= 0 || from >= count) continue;
        // A column across either end of the sound is clipped to [0, count).
        out[static_cast<std::size_t>(c)] = Range(static_cast<std::size_t>(std::max(from, 0.0)),
                                                 static_cast<std::size_t>(std::min(to, count)));
    }
    return out;
}

}  // namespace brimsol

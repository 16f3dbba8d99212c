// How a buffer is cut into the chunks that the render threads take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "VoiceChunks.h"

namespace brimsol {
namespace {

TEST(ChunkStarts, CoverTheBufferOnceInRisingOrderAndShrinkTowardItsEnd) {
    for (const std::uint32_t samples : {0u, 1u, 4095u, 4097u, 96000u, 5760000u, 96000000u}) {
        for (const unsigned threads : {1u, 2u, 8u}) {
            SCOPED_TRACE(std::to_string(samples) + " samples, " + std::to_string(threads) +
                         " threads");
            const std::vector<std::uint32_t> starts = ChunkStarts(samples, threads);
            if (samples == 0) {
                EXPECT_TRUE(starts.empty());
                continue;
            }
            ASSERT_FALSE(starts.empty());
            EXPECT_EQ(starts.front(), 0u);
            std::uint32_t longest = 0;
            for (std::size_t k = 0; k < starts.size(); ++k) {
                const std::uint32_t end = k + 1 < starts.size() ? starts[k + 1] : samples;
                ASSERT_LT(starts[k], end);
                const std::uint32_t size = end - starts[k];
                EXPECT_LE(size, 96000u);  // a second at most
                if (k + 1 < starts.size()) {
                    EXPECT_GE(size, 4096u);
                }
                if (k > 0) {
                    EXPECT_LE(size, longest) << "chunk " << k;  // never grows again
                }
                longest = std::max(longest, size);
            }
            // Many more chunks than threads where chunks of 4096 samples allow it, and a last
            // chunk of a long buffer a small share of it.
            EXPECT_GE(starts.size(), std::min<std::size_t>(8u * threads, samples / 4096));
            if (samples >= 5760000u) {
                EXPECT_LE(samples - starts.back(), 4096u);
            }
        }
    }
}

}  // namespace
}  // namespace brimsol

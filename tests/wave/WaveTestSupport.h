// Helpers of the wave tests beyond tests/support: four-character codes and a small I/O buffer
// for crossing the chunk layer's buffer boundaries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/RiffBytes.h"
#include "support/TempFolder.h"
#include "wave/ChunkFile.h"
#include "wave/SampleFormat.h"

namespace brimsol {

/// A sample format as the tests' messages name it ("24-bit").
inline void PrintTo(SampleFormat format, std::ostream* os) {
    *os << SampleFormatName(format);
}

}  // namespace brimsol

namespace brimsol::test {

/// The wave tests' scratch folder.
using ScratchDir = TempFolder;

/// The four-character code of the first four characters of `text`.
inline FourCC FourCCOf(const char* text) {
    FourCC code = 0;
    for (int i = 0; i < 4; ++i) {
        code |= static_cast<FourCC>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return code;
}

/// Sets the chunk layer's default buffer size for the life of the object.
class ScopedBufferSize {
public:
    explicit ScopedBufferSize(std::size_t bytes) { ChunkFile::SetDefaultBufferSize(bytes); }
    ~ScopedBufferSize() { ChunkFile::SetDefaultBufferSize(0); }
    ScopedBufferSize(const ScopedBufferSize&) = delete;
    ScopedBufferSize& operator=(const ScopedBufferSize&) = delete;
};

}  // namespace brimsol::test

// Reading the samples of a mono wave file of one of the output formats whole, with its rate
// and format, for measuring and playing a file: 16-bit and 24-bit PCM (plain or
// WAVE_FORMAT_EXTENSIBLE with the PCM sub-format) and 32-bit float (WAVE_FORMAT_IEEE_FLOAT,
// plain or extensible). Unlike a sample source, which takes any file's data bytes as 16-bit
// samples up to kMaxWaveReadBytes, this reads the whole data chunk as the format says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wave/SampleFormat.h"
#include "wave/WaveError.h"

namespace brimsol {

/// The samples of one file; only the vector of its format holds any.
struct WaveSamples {
    std::uint32_t sampleRate = 0;
    SampleFormat format = SampleFormat::Pcm16;
    std::vector<std::int16_t> pcm16;
    std::vector<std::int32_t> pcm24;  // each in [kPcm24Min, kPcm24Max]
    std::vector<float> float32;       // as stored: may lie beyond +-1.0, or be no number

    std::size_t Count() const;
    /// Sample i in the format's own units (32767, 8388607 or 1.0 full scale).
    double Value(std::size_t i) const;
};

/// Reads `path` whole into `out`. False, with `error` saying why (UnsupportedFormat for a file
/// of another format, more channels or a block align that does not match), when it cannot.
/// A last sample cut short by the end of the data chunk is left out. Never reads past the data
/// chunk, and allocates no more than the file holds.
bool ReadWaveSamples(const std::string& path, WaveSamples& out, WaveError& error);

}  // namespace brimsol

// WaveSampleWriter: writes a mono wave file of samples in one of the output formats at any
// rate, through CRiffWaveFile. A 16-bit file at 96000 Hz is byte for byte the file that
// CRiffWaveFile writes from kOutputWaveFormat.
//
// Layouts (every integer little-endian; n data bytes, then a zero pad byte when n is odd; the
// RIFF size is the file's length less 8, the pad byte counted; the "data" size is n):
// - 16-bit: the 56-byte header of kOutputWaveFormat at rate R, its "fact" value 0;
// - 24-bit: a 40-byte "fmt " of WAVE_FORMAT_EXTENSIBLE, "fact" holding the sample count,
//   then "data" (an 80-byte header);
// - 32-bit float: an 18-byte "fmt " of WAVE_FORMAT_IEEE_FLOAT, "fact" holding the sample
//   count, then "data" (a 58-byte header).
#pragma once

#include <cstddef>
#include <cstdint>

#include "wave/RiffWaveFile.h"
#include "wave/SampleFormat.h"
#include "wave/WaveError.h"
#include "wave/WaveTypes.h"

namespace brimsol {

class WaveSampleWriter {
public:
    /// Bytes before the first data byte of a file of `format`: 56, 80 or 58.
    static std::uint32_t HeaderBytes(SampleFormat format);
    /// The most samples that a file of `format` can hold: its RIFF size must fit 32 bits.
    static std::uint64_t MaxSamples(SampleFormat format);

    WaveSampleWriter() = default;
    WaveSampleWriter(const WaveSampleWriter&) = delete;
    WaveSampleWriter& operator=(const WaveSampleWriter&) = delete;

    /// Creates `name` (an existing file is truncated) and writes the header of a mono file of
    /// `format` at `sampleRate`. E_INVALIDARG for a rate that the header cannot state (0, or
    /// bytes per second beyond 32 bits); otherwise as CRiffWaveFile::OpenWave in write mode.
    HRESULT Open(const char* name, std::uint32_t sampleRate, SampleFormat format);
    /// The same on `fd`, an empty file open for reading and writing that the caller keeps open
    /// and closes (as CRiffWaveFile::OpenWaveDescriptor).
    HRESULT OpenDescriptor(int fd, std::uint32_t sampleRate, SampleFormat format);

    /// Appends `count` samples to the data chunk. Each overload serves its own format only
    /// (int16_t: 16-bit; int32_t in [kPcm24Min, kPcm24Max]: 24-bit; float: 32-bit float); the
    /// others return E_INVALIDARG and write nothing, as does a count that would make the file
    /// too long for its 32-bit sizes. `samples` may be null only when `count` is 0.
    HRESULT WriteSamples(const std::int16_t* samples, std::size_t count);
    HRESULT WriteSamples(const std::int32_t* samples, std::size_t count);
    HRESULT WriteSamples(const float* samples, std::size_t count);

    /// Finishes the file (sizes, pad byte, the "fact" value of its format) and closes it.
    HRESULT Close();

    /// Samples stored so far in the open or last file.
    std::uint64_t SamplesWritten() const { return m_samples; }
    SampleFormat Format() const { return m_format; }
    /// Why the last failing operation failed; kind None after success.
    const WaveError& LastError() const { return m_lastError; }
    bool IsOpen() const { return m_file.IsOpen(); }

private:
    HRESULT CheckOpen(std::uint32_t sampleRate, SampleFormat format);
    HRESULT Started(HRESULT result);
    // Checks the format and the length, then encodes and stores the samples block by block.
    template <typename Sample, typename Encode>
    HRESULT Append(SampleFormat wanted, const Sample* samples, std::size_t count, Encode encode);
    HRESULT Fail(HRESULT result, WaveErrorKind kind, const char* message);

    CRiffWaveFile m_file;
    SampleFormat m_format = SampleFormat::Pcm16;
    WaveFormatRecord m_record{};  // kept for the life of the header write
    std::uint64_t m_samples = 0;
    WaveError m_lastError;
};

}  // namespace brimsol

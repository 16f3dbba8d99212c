/*
 * Writes sample streams into a RIFF/WAVE file through m_file, encoding each block into the file's
 * sample format. Open or OpenDescriptor comes first: CheckOpen resets the sample count, records
 * the format and builds the format record that is handed to the file. Each WriteSamples overload
 * routes to Append, which checks the format and the room left, then encodes and writes the samples
 * in blocks while counting the samples actually written. Close stores that count in the fact value
 * for formats other than 16-bit PCM, then closes the file. Open, write and close calls leave their
 * outcome in m_lastError.
 */
#include "wave/WaveSampleWriter.h"

#include <algorithm>
#include <limits>

namespace brimsol {

namespace {

constexpr std::uint32_t kRiffHeaderBytes = 12;  // "RIFF", size, "WAVE"
constexpr std::uint32_t kChunkHeaderBytes = 8;  // id, size
constexpr std::uint32_t kFactBytes = kChunkHeaderBytes + 4;
constexpr std::uint32_t kPcmFmtBytes = 16;
constexpr std::uint32_t kFloatFmtBytes = 18;                               // with cbSize 0
constexpr std::uint32_t kExtensibleFmtBytes = 18 + kExtensibleExtraBytes;  // 40

// Samples encoded per WriteDataBytes call (at most 32 KiB on the stack).
constexpr std::size_t kBlockSamples = 8192;

}  // namespace

// Sums the RIFF header, the fmt chunk header and body, the fact chunk and the data chunk header;
// for Pcm16 that is 12 + 8 + 16 + 12 + 8 = 56 bytes.
std::uint32_t WaveSampleWriter::HeaderBytes(SampleFormat format) {
    std::uint32_t fmt = kPcmFmtBytes;
    if (format == SampleFormat::Pcm24) fmt = kExtensibleFmtBytes;
    if (format == SampleFormat::Float32) fmt = kFloatFmtBytes;
    return kRiffHeaderBytes + kChunkHeaderBytes + fmt + kFactBytes + kChunkHeaderBytes;
}

std::uint64_t WaveSampleWriter::MaxSamples(SampleFormat format) {
    // RIFF size = header - 8 + n + pad <= 2^32 - 1, with the pad byte of an odd n counted.
    const std::uint64_t riffRoom = std::numeric_limits<std::uint32_t>::max();
    // The trailing 1 reserves the pad byte, so an odd data length still fits; for Pcm16 this is
    // 4294967295 - 48 - 1 = 4294967246 bytes.
    const std::uint64_t dataRoom = riffRoom - (HeaderBytes(format) - 8) - 1;
    return dataRoom / BytesPerSample(format);
}

HRESULT WaveSampleWriter::Fail(HRESULT result, WaveErrorKind kind, const char* message) {
    m_lastError.kind = kind;
    m_lastError.message = message;
    return result;
}

HRESULT WaveSampleWriter::CheckOpen(std::uint32_t sampleRate, SampleFormat format) {
    // The count and format are reset before the rate check, so a rejected open still leaves the
    // count at zero.
    m_samples = 0;
    m_format = format;
    if (!FitsWaveRate(sampleRate, format)) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument,
                    "the sample rate cannot be stated in a wave file");
    }
    m_record = MakeOutputFormat(sampleRate, format);
    return S_OK;
}

HRESULT WaveSampleWriter::Started(HRESULT result) {
    // Copies the file's error state whether the open succeeded or failed.
    m_lastError = m_file.LastError();
    return result;
}

HRESULT WaveSampleWriter::Open(const char* name, std::uint32_t sampleRate, SampleFormat format) {
    const HRESULT checked = CheckOpen(sampleRate, format);
    if (!Succeeded(checked)) return checked;
    return Started(m_file.OpenWave(name, &m_record.format, kWaveModeWrite));
}

HRESULT WaveSampleWriter::OpenDescriptor(int fd, std::uint32_t sampleRate, SampleFormat format) {
    const HRESULT checked = CheckOpen(sampleRate, format);
    if (!Succeeded(checked)) return checked;
    return Started(m_file.OpenWaveDescriptor(fd, &m_record.format));
}

template <typename Sample, typename Encode>
HRESULT WaveSampleWriter::Append(SampleFormat wanted, const Sample* samples, std::size_t count,
                                 Encode encode) {
    if (!m_file.IsOpen()) {
        return Fail(CO_E_NOTINITIALIZED, WaveErrorKind::NotOpen, "");
    }
    if (wanted != m_format) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument,
                    "the samples are not of the file's format");
    }
    if (samples == nullptr && count != 0) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument, "no samples given");
    }
    // m_samples never exceeds MaxSamples because of this check, so the subtraction cannot wrap.
    if (count > MaxSamples(m_format) - m_samples) {
        return Fail(E_INVALIDARG, WaveErrorKind::InvalidArgument,
                    "the sound is too long for a wave file (its sizes hold 32 bits)");
    }
    const std::size_t bytesPerSample = BytesPerSample(m_format);
    // The block is sized for kBlockSamples samples of up to 4 bytes each.
    std::uint8_t block[kBlockSamples * 4];
    std::size_t done = 0;
    while (done < count) {
        const std::size_t step = std::min(kBlockSamples, count - done);
        encode(samples + done, step, block);
        // step is at most 8192, so the byte count fits in 32 bits.
        const auto bytes = static_cast<std::uint32_t>(step * bytesPerSample);
        std::uint32_t written = 0;
        const HRESULT result = m_file.WriteDataBytes(bytes, block, &written);
        // Only whole samples that reached the file are counted, even on a failed write, so the
        // count matches the data already written.
        m_samples += written / bytesPerSample;
        if (!Succeeded(result)) {
            m_lastError = m_file.LastError();
            return result;
        }
        done += step;
    }
    // A fully successful append clears any earlier error.
    m_lastError = WaveError{};
    return S_OK;
}

HRESULT WaveSampleWriter::WriteSamples(const std::int16_t* samples, std::size_t count) {
    return Append(SampleFormat::Pcm16, samples, count, EncodePcm16);
}

HRESULT WaveSampleWriter::WriteSamples(const std::int32_t* samples, std::size_t count) {
    return Append(SampleFormat::Pcm24, samples, count, EncodePcm24);
}

HRESULT WaveSampleWriter::WriteSamples(const float* samples, std::size_t count) {
    return Append(SampleFormat::Float32, samples, count, EncodeFloat32);
}

HRESULT WaveSampleWriter::Close() {
    // A 16-bit file keeps the fact value 0 of every file this program has written; the other
    // formats state their sample count, as readers of WAVE_FORMAT_EXTENSIBLE and float expect.
    if (m_file.IsOpen() && m_format != SampleFormat::Pcm16) {
        // The count is bounded by MaxSamples, which is below 2^32, so the cast keeps its value.
        m_file.SetFinishedFactValue(static_cast<std::uint32_t>(m_samples));
    }
    // CloseWave is called even when no file is open, and its result and error state are passed on.
    const HRESULT result = m_file.CloseWave();
    m_lastError = m_file.LastError();
    return result;
}

}  // namespace brimsol

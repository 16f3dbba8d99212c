// The job's sink for the one render of a table: the samples in a buffer of the job's own,
// rows rendered in batches shared out among the render pool's threads, then written through
// a temporary file that replaces the target only when complete.
#include "job/MakeWaveJob.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "TableRender.h"
#include "files/SafeFile.h"
#include "render/MixBuffer.h"
#include "render/SampleRules.h"
#include "wave/RiffWaveFile.h"
#include "wave/WaveSampleWriter.h"

namespace brimsol {

namespace {

static_assert(kOutputWaveFormat.nSamplesPerSec == kSampleRate,
              "output files hold the rendered rate");
constexpr std::uint32_t kBlockSamples = kSampleRate / 8;  // 1/8 s between progress reports
// How every output file begins until it is finished: the RIFF size is still 0.
constexpr std::string_view kUnfinishedWaveStart{"RIFF\0\0\0\0WAVEfmt ", 16};

// The mix buffer, all zeros. Buffers of kMappedFrom bytes or more are mapped straight from
// the system as zero pages, which the render threads, not this one, fault in as they first
// touch their chunks, on a 2 MiB boundary and asked to come in huge pages where the system
// gives them: a render then takes one fault per 2 MiB instead of two per 4 KiB (a read of
// the zero page, then the write), and faults cost microseconds each, far more in a virtual
// machine. Smaller ones come from calloc.
class SampleMemory {
public:
    /// `count` samples of `sampleBytes` bytes each.
    explicit SampleMemory(std::uint32_t count, std::size_t sampleBytes = 2) {
        const std::size_t bytes =
            sampleBytes * static_cast<std::size_t>(std::max<std::uint32_t>(count, 1));
        if (bytes < kMappedFrom) {
            m_samples = static_cast<std::int16_t*>(std::calloc(bytes, 1));
            if (m_samples == nullptr) throw std::bad_alloc();
            return;
        }
        m_mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        // A huge page more than needed, so that the buffer can start on a boundary; the
        // slack on either side goes back at once.
        const std::size_t reserved = m_mapped + kHugePage;
        void* memory =
            mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(memory);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start) munmap(memory, aligned - start);
        const std::size_t tail = start + reserved - (aligned + m_mapped);
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + m_mapped), tail);
        madvise(reinterpret_cast<void*>(aligned), m_mapped, MADV_HUGEPAGE);  // only a hint
        m_samples = reinterpret_cast<std::int16_t*>(aligned);
    }
    ~SampleMemory() { reset(); }
    SampleMemory(const SampleMemory&) = delete;
    SampleMemory& operator=(const SampleMemory&) = delete;

    std::int16_t* get() const { return m_samples; }
    double* doubles() const { return reinterpret_cast<double*>(m_samples); }
    std::int16_t& operator[](std::size_t index) const { return m_samples[index]; }
    void reset() {
        if (m_samples == nullptr) return;
        if (m_mapped != 0) {
            munmap(m_samples, m_mapped);
        } else {
            std::free(m_samples);
        }
        m_samples = nullptr;
    }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kMappedFrom = std::size_t{128} << 10;
    std::int16_t* m_samples = nullptr;
    std::size_t m_mapped = 0;  // bytes mapped; 0 for a calloc block
};

// The output while the job runs: a temporary file beside the target, written by the
// descriptor that created it, that takes the target's name only at Commit. The wave file is
// declared after the replacement, so that it lets go of the descriptor first.
class OutputFile {
public:
    OutputFile(const std::string& path, const SafeFileOptions& options)
            : m_path(path), m_replacement(path, options) {}

    // Creates the temporary file and writes the wave header into it.
    bool Open(std::uint32_t sampleRate, SampleFormat format, std::string& message) {
        std::string reason;
        if (!m_replacement.Create(reason)) {
            message = CannotWriteMessage(m_path, reason);
            return false;
        }
        if (!Succeeded(m_wave.OpenDescriptor(m_replacement.Descriptor(), sampleRate, format))) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        return true;
    }

    // Appends samples to the data chunk.
    template <typename Sample>
    bool Append(const Sample* samples, std::size_t count, std::string& message) {
        if (!Succeeded(m_wave.WriteSamples(samples, count))) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        return true;
    }

    // Finishes the wave file.
    bool Close(std::string& message) {
        if (!Succeeded(m_wave.Close())) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        return true;
    }

    // Puts the finished file in the target's place.
    bool Commit(std::string& message) {
        std::string reason;
        if (!m_replacement.Commit(reason)) {
            message = CannotWriteMessage(m_path, reason);
            return false;
        }
        return true;
    }

    const std::string& Path() const { return m_path; }

private:
    const std::string& m_path;
    SafeFileReplacement m_replacement;
    WaveSampleWriter m_wave;
};

// The bytes of physical memory, or 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// The file sink: the samples (or the precise mix's accumulators) in memory of the job's own,
// converted to the file's format and written through the output file once all are rendered.
class FileSink final : public RenderSink {
public:
    FileSink(const std::string& path, const SafeFileOptions& options,
             const MakeWaveSettings& settings)
            : m_output(path, options), m_settings(settings) {}

    bool Open(std::uint32_t sampleCount, MixBuffer& mix, std::uint32_t& count,
              std::string& message) override {
        const bool precise = m_settings.mix == SoundMix::Precise;
        if (sampleCount > WaveSampleWriter::MaxSamples(m_settings.format)) {
            message = CannotWriteMessage(m_output.Path(),
                                         "the sound is too long for a wave file of this format");
            return false;
        }
        // Refused before anything is written: a buffer beyond the memory would only be found
        // out by the system's killing the process part way.
        const std::uint64_t bytes = static_cast<std::uint64_t>(sampleCount) * (precise ? 8 : 2);
        const std::uint64_t memory = PhysicalMemoryBytes();
        if (memory != 0 && bytes > memory) {
            message = "the sound needs " + std::to_string(bytes >> 20) +
                      " MB of memory to render; this system has " + std::to_string(memory >> 20) +
                      " MB";
            return false;
        }
        if (!m_output.Open(m_settings.sampleRate, m_settings.format, message)) return false;
        m_samples = std::make_unique<SampleMemory>(sampleCount, precise ? 8 : 2);
        m_count = count = sampleCount;
        mix = MixBuffer{precise ? nullptr : m_samples->get(), sampleCount};
        if (precise) m_accumulators = m_samples->doubles();
        return true;
    }

    double* Accumulators() override { return m_accumulators; }

    bool Finish(std::string& message) override {
        if (!WriteSamples(message)) return false;
        m_samples.reset();
        return m_output.Close(message) && m_output.Commit(message);
    }

    std::string FailureMessage(const std::string& reason) const override {
        return CannotWriteMessage(m_output.Path(), reason);
    }

private:
    // The samples in the file's format, a run at a time, in order: the dither of a sample
    // depends on its index alone.
    bool WriteSamples(std::string& message) {
        constexpr std::size_t kRun = std::size_t{1} << 16;
        const bool dither = m_settings.dither;
        const std::uint32_t seed = m_settings.ditherSeed;
        if (m_settings.format == SampleFormat::Pcm16 && m_accumulators == nullptr)
            return m_output.Append(m_samples->get(), m_count, message);
        std::vector<std::int16_t> pcm16;
        std::vector<std::int32_t> pcm24;
        std::vector<float> floats;
        for (std::size_t at = 0; at < m_count; at += kRun) {
            const std::size_t n = std::min<std::size_t>(kRun, m_count - at);
            bool ok = true;
            switch (m_settings.format) {
                case SampleFormat::Pcm16:
                    pcm16.resize(n);
                    QuantisePrecise16Run(m_accumulators + at, n, at, dither, seed, pcm16.data());
                    ok = m_output.Append(pcm16.data(), n, message);
                    break;
                case SampleFormat::Pcm24:
                    pcm24.resize(n);
                    if (m_accumulators != nullptr) {
                        QuantisePrecise24Run(m_accumulators + at, n, at, dither, seed,
                                             pcm24.data());
                    } else {
                        for (std::size_t k = 0; k < n; ++k)
                            pcm24[k] = ClassicTo24((*m_samples)[at + k]);
                    }
                    ok = m_output.Append(pcm24.data(), n, message);
                    break;
                case SampleFormat::Float32:
                    floats.resize(n);
                    if (m_accumulators != nullptr) {
                        QuantisePreciseFloatRun(m_accumulators + at, n, floats.data());
                    } else {
                        for (std::size_t k = 0; k < n; ++k)
                            floats[k] = ClassicToFloat((*m_samples)[at + k]);
                    }
                    ok = m_output.Append(floats.data(), n, message);
                    break;
            }
            if (!ok) return false;
        }
        return true;
    }

    OutputFile m_output;
    const MakeWaveSettings& m_settings;
    std::unique_ptr<SampleMemory> m_samples;
    double* m_accumulators = nullptr;
    std::uint32_t m_count = 0;
};

}  // namespace

MakeWaveResult MakeWaveFile(const ToneTable& table, const MakeWaveSettings& settings,
                            const std::string& outputPath, const MakeWaveProgress& progress,
                            const std::string& tableFolder) {
    SafeFileOptions options;
    options.replaceLinkedFile = settings.replaceLinkedFile;
    options.intoDescriptor = settings.outputDescriptor;
    options.leadingBytes = std::string(kUnfinishedWaveStart);
    FileSink sink(outputPath, options, settings);
    return RenderTable(table, settings, RenderPolicy{RenderBatching::RowBatches, kBlockSamples},
                       sink, progress, tableFolder);
}

}  // namespace brimsol

// The job's sink for the one render of a table: the samples in a buffer of the job's own,
// rows rendered in batches shared out among the render pool's threads, then written through
// a temporary file that replaces the target only when complete.
#include "job/MakeWaveJob.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <new>

#include "TableRender.h"
#include "files/SafeFile.h"
#include "render/MixBuffer.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {

namespace {

static_assert(kOutputWaveFormat.nSamplesPerSec == kSampleRate,
              "output files hold the rendered rate");
constexpr std::uint32_t kBlockSamples = kSampleRate / 8;  // 1/8 s between progress reports

// The mix buffer, all zeros. Buffers of kMappedFrom bytes or more are mapped straight from
// the system as zero pages, which the render threads, not this one, fault in as they first
// touch their chunks, on a 2 MiB boundary and asked to come in huge pages where the system
// gives them: a render then takes one fault per 2 MiB instead of two per 4 KiB (a read of
// the zero page, then the write), and faults cost microseconds each, far more in a virtual
// machine. Smaller ones come from calloc.
class SampleMemory {
public:
    explicit SampleMemory(std::uint32_t count) {
        const std::size_t bytes = 2 * static_cast<std::size_t>(std::max<std::uint32_t>(count, 1));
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
    bool Open(std::string& message) {
        std::string reason;
        if (!m_replacement.Create(reason)) {
            message = CannotWriteMessage(m_path, reason);
            return false;
        }
        if (!Succeeded(m_wave.OpenWaveDescriptor(m_replacement.Descriptor(), &kOutputWaveFormat))) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        return true;
    }

    // Appends the samples, low byte first, and finishes the wave file; frees the samples
    // once they are written.
    bool Write(SampleMemory& samples, std::uint32_t count, std::string& message) {
        if constexpr (std::endian::native == std::endian::big) {
            for (std::uint32_t k = 0; k < count; ++k) {
                const auto u = static_cast<std::uint16_t>(samples[k]);
                samples[k] =
                    static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
            }
        }
        const auto length = static_cast<std::uint32_t>(2 * static_cast<std::uint64_t>(count));
        std::uint32_t written = 0;
        const HRESULT result = m_wave.WriteDataBytes(
            length, reinterpret_cast<const std::uint8_t*>(samples.get()), &written);
        if (!Succeeded(result) || written != length) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        samples.reset();
        if (!Succeeded(m_wave.CloseWave())) {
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
    CRiffWaveFile m_wave;
};

// The file sink: the samples in memory of the job's own, written through the output file
// once all are rendered.
class FileSink final : public RenderSink {
public:
    FileSink(const std::string& path, const SafeFileOptions& options) : m_output(path, options) {}

    bool Open(std::uint32_t sampleCount, MixBuffer& mix, std::uint32_t& count,
              std::string& message) override {
        if (!m_output.Open(message)) return false;
        m_samples = std::make_unique<SampleMemory>(sampleCount);
        m_count = count = sampleCount;
        mix = MixBuffer{m_samples->get(), sampleCount};
        return true;
    }

    bool Finish(std::string& message) override {
        return m_output.Write(*m_samples, m_count, message) && m_output.Commit(message);
    }

    std::string FailureMessage(const std::string& reason) const override {
        return CannotWriteMessage(m_output.Path(), reason);
    }

private:
    OutputFile m_output;
    std::unique_ptr<SampleMemory> m_samples;
    std::uint32_t m_count = 0;
};

}  // namespace

MakeWaveResult MakeWaveFile(const ToneTable& table, const MakeWaveSettings& settings,
                            const std::string& outputPath, const MakeWaveProgress& progress,
                            const std::string& tableFolder) {
    SafeFileOptions options;
    options.replaceLinkedFile = settings.replaceLinkedFile;
    FileSink sink(outputPath, options);
    return RenderTable(table, settings, RenderPolicy{RenderBatching::RowBatches, kBlockSamples},
                       sink, progress, tableFolder);
}

}  // namespace brimsol

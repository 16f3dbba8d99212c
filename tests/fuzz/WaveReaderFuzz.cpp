// libFuzzer target: arbitrary bytes through the chunk layer's memory file, through the wave
// reader and through the sample reader of the output formats (over an in-memory file
// descriptor). Any crash, hang or sanitizer report is a fault.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wave/ChunkFile.h"
#include "wave/RiffWaveFile.h"
#include "wave/WaveSampleReader.h"

namespace {

// Walks the input as a RIFF chunk tree held in memory: it descends into the outer chunk, visits
// its subchunks reading up to 16 bytes of each, then seeks back to offset 12 (past the 4-byte id,
// 4-byte size and 4-byte form type) and searches for a "data" chunk. The results of Read, Seek and
// the last Descend are ignored, since only a crash or sanitizer report matters here.
void WalkChunks(const std::uint8_t* data, std::size_t size) {
    brimsol::ChunkFile file;
    if (file.OpenMemory(data, size, 7) != brimsol::kChunkOk) {
        return;
    }
    brimsol::ChunkInfo riff;
    if (file.Descend(riff, nullptr, 0) != brimsol::kChunkOk) {
        return;
    }
    // The cap of 64 subchunks bounds the walk, so an input made of many tiny chunks cannot make
    // one run slow.
    for (int i = 0; i < 64; ++i) {
        brimsol::ChunkInfo chunk;
        if (file.Descend(chunk, &riff, 0) != brimsol::kChunkOk) {
            break;
        }
        std::uint8_t head[16];
        file.Read(head, sizeof head);
        if (file.Ascend(chunk, 0) != brimsol::kChunkOk) {
            break;
        }
    }
    brimsol::ChunkInfo wanted;
    wanted.ckid = brimsol::MakeFourCC("data");
    file.Seek(12, SEEK_SET);
    file.Descend(wanted, &riff, brimsol::kChunkFindChunk);
}

void ReadAsWave(const std::uint8_t* data, std::size_t size) {
    // A memfd is a real file descriptor with no file on disk; the path built from /proc/self/fd
    // lets the path-based readers below open it by name.
    const int fd = ::memfd_create("wave", MFD_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    // Static so the kMaxWaveReadBytes buffer is allocated once for the whole fuzzing session
    // rather than on each input.
    static std::vector<std::uint8_t> buffer(brimsol::kMaxWaveReadBytes);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        // The default buffer size alternates between 0 and 5 by the parity of the input size, so
        // both settings are exercised; it is set back to 0 before the block ends so the next input
        // starts from the same state.
        brimsol::ChunkFile::SetDefaultBufferSize(size % 2 == 0 ? 0 : 5);
        brimsol::CRiffWaveFile wave;
        wave.OpenWave(path.c_str(), nullptr, brimsol::kWaveModeRead);
        // At most four reads, stopping at the first failure or at a read that returns no bytes.
        for (int i = 0; i < 4; ++i) {
            std::uint32_t bytesRead = 0;
            if (wave.ReadDataBytes(buffer.data(), &bytesRead) != brimsol::S_OK || bytesRead == 0) {
                break;
            }
        }
        wave.LastError().Describe();
        wave.CloseWave();
        brimsol::WaveSamples samples;
        brimsol::WaveError error;
        if (brimsol::ReadWaveSamples(path, samples, error) && samples.Count() > 0) {
            samples.Value(samples.Count() - 1);
        }
        error.Describe();
        brimsol::ChunkFile::SetDefaultBufferSize(0);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WalkChunks(data, size);
    ReadAsWave(data, size);
    return 0;
}

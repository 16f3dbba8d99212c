// The straightforward renderer that brimsol-render's start-up is measured against: reads a
// table, renders each row with the reference RenderVoice into one buffer, and writes the
// wave file with plain stdio, on one thread, with no safe replacement. It takes the
// program's defaults for the settings (1 second, Harmonic N 1, volume adjust 1), or the
// duration given.
//
// Usage: brimsol_straightforward TABLE OUTPUT [SECONDS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "RowVoices.h"
#include "job/JobTypes.h"
#include "render/MixBuffer.h"
#include "render/RenderVoice.h"
#include "sources/SampleSourceCache.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

namespace {

void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(static_cast<unsigned char>(value >> (8 * b)));
}

// The 44 bytes before the samples of a 96 kHz mono 16-bit PCM wave file.
std::vector<unsigned char> WaveHeader(std::uint32_t dataBytes) {
    std::vector<unsigned char> h;
    for (char c : {'R', 'I', 'F', 'F'}) h.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(h, 36 + dataBytes, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        h.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(h, 16, 4);
    PutLittleEndian(h, 1, 2);  // PCM
    PutLittleEndian(h, 1, 2);  // mono
    PutLittleEndian(h, brimsol::kSampleRate, 4);
    PutLittleEndian(h, 2 * brimsol::kSampleRate, 4);
    PutLittleEndian(h, 2, 2);
    PutLittleEndian(h, 16, 2);
    for (char c : {'d', 'a', 't', 'a'}) h.push_back(static_cast<unsigned char>(c));
    PutLittleEndian(h, dataBytes, 4);
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brimsol;
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: brimsol_straightforward TABLE OUTPUT [SECONDS]\n");
        return 2;
    }
    const CsvReadResult read = ReadToneTableCsv(argv[1]);
    if (!read.ok) {
        std::fprintf(stderr, "%s\n", read.error.c_str());
        return 1;
    }
    MakeWaveSettings settings;
    if (argc == 4) settings.duration = std::atof(argv[3]);
    const std::uint32_t count = SampleCountForDuration(settings.duration);
    std::vector<std::int16_t> samples(count, 0);
    MixBuffer mix{samples.data(), count};
    std::vector<double> frequencies(kHarmonicCount), amplitudes(kHarmonicCount),
        phases(kHarmonicCount);
    SampleSourceCache cache;
    std::vector<SourceWarning> warnings;
    const int last = FindLastUsedRow(read.table);
    for (int row = 1; row <= last; ++row) {
        RowSources sources;
        LoadRowSources(read.table, row, {}, cache, sources, warnings);
        RenderVoice(mix,
                    RowVoice(read.table, row, settings, sources, frequencies, amplitudes, phases));
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    const std::vector<unsigned char> header = WaveHeader(2 * count);
    bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    ok = ok && std::fwrite(samples.data(), 2, count, out) == count;  // little-endian hosts
    ok = (std::fclose(out) == 0) && ok;
    return ok ? 0 : 1;
}

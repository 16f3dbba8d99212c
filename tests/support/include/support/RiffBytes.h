// Bytes of hand-made files for the tests: whole-file reads and writes, little-endian fields,
// a builder for RIFF files and a walk to the data chunk of one.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace brimsol::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 16) |
           (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

inline std::uint16_t Le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

inline void PutLe16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutLe32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

inline void PutText(Bytes& b, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        b.push_back(static_cast<std::uint8_t>(*p));
    }
}

/// Bytes that differ from position to position (and from one seed to the next).
inline Bytes Pattern(std::size_t n, std::uint32_t seed = 1) {
    Bytes b(n);
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

/// The 16 bytes of a "fmt " chunk, optionally followed by the 16-bit extra size and extra bytes.
inline Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                        std::uint16_t bits) {
    Bytes b;
    const std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
    PutLe16(b, tag);
    PutLe16(b, channels);
    PutLe32(b, rate);
    PutLe32(b, rate * align);
    PutLe16(b, align);
    PutLe16(b, bits);
    return b;
}

/// Hand-made RIFF files: chunks in order, each with its pad byte after odd data unless asked.
class RiffBuilder {
public:
    RiffBuilder& Chunk(const char* id, const Bytes& body, bool pad = true) {
        PutText(m_body, id);
        PutLe32(m_body, static_cast<std::uint32_t>(body.size()));
        m_body.insert(m_body.end(), body.begin(), body.end());
        if (pad && body.size() % 2 == 1) {
            m_body.push_back(0);
        }
        return *this;
    }
    /// A chunk header that claims `size` bytes, followed by `body` (which may be shorter).
    RiffBuilder& ChunkClaiming(const char* id, std::uint32_t size, const Bytes& body) {
        PutText(m_body, id);
        PutLe32(m_body, size);
        m_body.insert(m_body.end(), body.begin(), body.end());
        return *this;
    }
    RiffBuilder& Raw(const Bytes& bytes) {
        m_body.insert(m_body.end(), bytes.begin(), bytes.end());
        return *this;
    }
    /// "RIFF", size (4 + the chunks, unless given), form type, the chunks.
    Bytes Build(const char* outerId = "RIFF", const char* formType = "WAVE",
                std::optional<std::uint32_t> riffSize = std::nullopt) const {
        Bytes b;
        PutText(b, outerId);
        PutLe32(b, riffSize.value_or(static_cast<std::uint32_t>(4 + m_body.size())));
        PutText(b, formType);
        b.insert(b.end(), m_body.begin(), m_body.end());
        return b;
    }

private:
    Bytes m_body;
};

/// A canonical PCM wave file: "fmt " of 16 bytes, then "data" holding `data` (padded).
inline Bytes PcmWaveBytes(const Bytes& data, std::uint16_t channels, std::uint32_t rate,
                          std::uint16_t bits) {
    return RiffBuilder()
        .Chunk("fmt ", FormatBody(1, channels, rate, bits))  // 1: WAVE_FORMAT_PCM
        .Chunk("data", data)
        .Build();
}

/// The bytes of the first "data" chunk of a RIFF file, found by walking its chunks; nothing
/// when there is none or it runs past the end.
inline std::optional<Bytes> DataChunkOf(const Bytes& file) {
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::uint32_t size = Le32(file, at + 4);
        if (std::string(file.begin() + at, file.begin() + at + 4) == "data") {
            if (at + 8 + size > file.size()) return std::nullopt;
            return Bytes(file.begin() + at + 8, file.begin() + at + 8 + size);
        }
        at += 8 + size + size % 2;
    }
    return std::nullopt;
}

}  // namespace brimsol::test

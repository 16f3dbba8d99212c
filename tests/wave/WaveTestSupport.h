// Helpers of the wave tests: a scratch folder, whole-file reads and writes, little-endian
// fields, a builder for hand-made RIFF files and a small I/O buffer for crossing its boundaries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "wave/ChunkFile.h"

namespace brimsol::test {

using Bytes = std::vector<std::uint8_t>;

/// A fresh folder below the test temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = ::testing::TempDir() + "brimsol-wave-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        }
        m_path = name.data();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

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

/// The four-character code of the first four characters of `text`.
inline FourCC FourCCOf(const char* text) {
    FourCC code = 0;
    for (int i = 0; i < 4; ++i) {
        code |= static_cast<FourCC>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return code;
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

/// Sets the chunk layer's default buffer size for the life of the object.
class ScopedBufferSize {
public:
    explicit ScopedBufferSize(std::size_t bytes) { ChunkFile::SetDefaultBufferSize(bytes); }
    ~ScopedBufferSize() { ChunkFile::SetDefaultBufferSize(0); }
    ScopedBufferSize(const ScopedBufferSize&) = delete;
    ScopedBufferSize& operator=(const ScopedBufferSize&) = delete;
};

}  // namespace brimsol::test

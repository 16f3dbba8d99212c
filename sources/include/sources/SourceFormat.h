// What a source's format chunk says, for a warning: the loader takes every data chunk as
// 16-bit samples, so a file in any other format renders, but not as it sounds elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brimsol {

/// The format record `record` (WAVEFORMATEX layout, little-endian, `size` bytes, at least 16)
/// in words when it is anything but 16-bit PCM: "24-bit PCM", "32-bit float", "8-bit A-law",
/// "16-bit audio in format 0x0002". Nothing for 16-bit PCM (WAVE_FORMATEXTENSIBLE with a PCM
/// sub-format included), whatever the channels and the rate.
std::optional<std::string> DescribeUnusualFormat(const std::uint8_t* record, std::size_t size);

/// The same for the wave file `name`: reads its format chunk. Nothing for an empty name, for
/// 16-bit PCM and for a file whose format chunk cannot be read (loading it reports why).
std::optional<std::string> DescribeUnusualSourceFormat(const std::string& name);

}  // namespace brimsol

// Text from files and cells as it may appear in a message for a terminal or a message box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brimsol {

/// The message of a command that an allocation failure ended, in every program and room.
inline constexpr char kMsgOutOfMemory[] = "Out of memory.";

/// About how many characters of a cell or a file name a message shows.
inline constexpr std::size_t kMessageTextCharacters = 80;

/// `text` made safe to show: every control byte (C0, DEL, C1), every byte that is not part of
/// valid UTF-8 and every character that reorders text on screen is written as \xNN (one per
/// byte); what remains is printable UTF-8. Longer than `maxCharacters` characters, the middle
/// is cut and replaced by "...", keeping the start and the end. Never adds quotes.
std::string MessageText(std::string_view text, std::size_t maxCharacters = kMessageTextCharacters);

}  // namespace brimsol

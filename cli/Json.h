// JSON text for brimsol-render's machine-readable output. Texts here are the system's bytes
// (paths, cells, messages), which need not be UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace brimsol {

/// `bytes` as a quoted JSON string. Valid UTF-8 is kept as it is, but for the quote, the
/// backslash, and the control characters U+0000 to U+001F and U+007F, which are escaped
/// (\b \t \n \f \r by name, the others as \u00XX). Each byte that is not part of valid UTF-8
/// is written as the lone surrogate \uDCXX, XX being the byte: the rule of Python's
/// "surrogateescape", so that json.loads(...).encode("utf-8", "surrogateescape") gives the
/// bytes back; other readers show such a byte as U+FFFD.
std::string JsonString(std::string_view bytes);

}  // namespace brimsol

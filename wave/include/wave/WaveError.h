// Why a wave file operation failed, kept beside its status code so that a front end can
// tell the user what went wrong.
#pragma once

#include <string>

namespace brimsol {

enum class WaveErrorKind {
    None,
    NotRiffWave,        // the file does not begin with a RIFF chunk of form type "WAVE"
    NoFormatChunk,      // no "fmt " chunk of at least 16 bytes (or its contents are cut short)
    NoDataChunk,        // no "data" chunk inside the RIFF chunk
    DataPastEnd,        // the data chunk claims more bytes than the file holds
    NoSamples,          // the file reads fine but its data chunk holds no whole sample
    System,             // the operating system refused: message holds its text
    InvalidArgument,    // a null name, buffer or count
    NotOpen,            // the object holds no open file
    Cancelled,          // the cancel flag was set while the file was searched
    UnsupportedFormat,  // not a mono 16-bit or 24-bit PCM or 32-bit float file: message says what
};

struct WaveError {
    WaveErrorKind kind = WaveErrorKind::None;
    std::string
        message;  // for System: the operating system's text, e.g. "No such file or directory"

    /// A sentence for the user, e.g. "not a RIFF WAVE file" or "No space left on device".
    std::string Describe() const;
};

}  // namespace brimsol

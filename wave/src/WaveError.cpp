/*
 * Turns a WaveError into readable text. Structural kinds have fixed text. System, InvalidArgument,
 * NotOpen and NoSamples prefer the stored message and fall back to a default. UnsupportedFormat
 * puts the message in parentheses after its fixed text.
 */
#include "wave/WaveError.h"

namespace brimsol {

std::string WaveError::Describe() const {
    switch (kind) {
        case WaveErrorKind::None:
            return "no error";
        case WaveErrorKind::NotRiffWave:
            return "not a RIFF WAVE file";
        case WaveErrorKind::NoFormatChunk:
            return "no \"fmt \" chunk";
        case WaveErrorKind::NoDataChunk:
            return "no \"data\" chunk";
        case WaveErrorKind::DataPastEnd:
            return "the data chunk is longer than the file";
        case WaveErrorKind::NoSamples:
            return message.empty() ? "the data chunk holds no samples" : message;
        case WaveErrorKind::System:
            return message.empty() ? "the operating system reported an error" : message;
        case WaveErrorKind::InvalidArgument:
            return message.empty() ? "invalid argument" : message;
        case WaveErrorKind::NotOpen:
            return message.empty() ? "no file is open" : message;
        case WaveErrorKind::Cancelled:
            return "cancelled";
        case WaveErrorKind::UnsupportedFormat:
            return message.empty()
                       ? "not a mono 16-bit, 24-bit or 32-bit float wave file"
                       : "not a mono 16-bit, 24-bit or 32-bit float wave file (" + message + ")";
    }
    // Reached only for values outside the enum.
    return "unknown error";
}

}  // namespace brimsol

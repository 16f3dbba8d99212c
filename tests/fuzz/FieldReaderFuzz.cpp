// libFuzzer target: arbitrary bytes as the text of a dialog field and of a table cell. The
// readers and checks must never crash, and what they accept must hold what they promise:
// a field that passes lies in its range, a field number is finite and reads again from its own
// formatting, and a quoted message is short and free of control bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/MessageText.h"
#include "job/DialogFields.h"
#include "table/ToneTable.h"

namespace {

using namespace brimsol;

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks a table column; the rest is the text.
    const int column = data[0] % kColumnCount;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const FieldCheck duration = CheckDurationField(text);
    if (duration.ok) Require(duration.number >= kMinDuration && duration.number <= kMaxDuration);
    if (!duration.ok) Require(!duration.message.empty());
    const FieldCheck harmonic = CheckHarmonicNField(text);
    if (harmonic.ok)
        Require(harmonic.integer >= kMinHarmonicN && harmonic.integer <= kMaxHarmonicN);
    const FieldCheck volume = CheckVolumeAdjustField(text);
    if (volume.ok) Require(std::isfinite(volume.number));

    if (const auto number = ReadFieldNumber(text)) {
        Require(std::isfinite(*number));
        Require(ReadFieldNumber(FormatFieldNumber(*number)).has_value());
    }
    (void)ReadFieldInteger(text);
    Require(!std::isnan(NumberFromText(text)));  // a long digit string may read as infinity

    // File-name columns look the name up on disk; the others are pure text checks.
    if (column != kColWaveFile && column != kColAmModulation && column != kColFmModulation) {
        (void)ToneTable::IsCellAcceptable(column, text);
    }

    const std::string quoted = MessageText(text);
    for (const char c : quoted) {
        Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    }
    Require(quoted.size() <= 16 * (kMessageTextCharacters + 4));  // \xNN for each byte at worst
    return 0;
}

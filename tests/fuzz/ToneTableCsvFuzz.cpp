// libFuzzer target: arbitrary bytes as a tone table CSV document. Parsing must never crash,
// and a document that parses must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "table/ToneTableCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const brimsol::CsvReadResult first = brimsol::ParseToneTableCsv(text, "fuzz.csv");
    if (!first.ok) return 0;
    const brimsol::CsvReadResult second =
        brimsol::ParseToneTableCsv(brimsol::FormatToneTableCsv(first.table), "again.csv");
    if (!second.ok || !(second.table == first.table)) std::abort();
    return 0;
}

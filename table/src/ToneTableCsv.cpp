// CSV as RFC 4180 describes it: fields separated by commas, records by LF or CRLF, fields
// that hold a separator, a quote or a line break enclosed in quotes with "" for a quote.
// Spreadsheets in locales whose decimal mark is a comma separate fields with ';' (or a tab)
// instead; the separator is read from the header, whose first cell is known.
#include "table/ToneTableCsv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "files/MessageText.h"
#include "files/SafeFile.h"

namespace brimsol {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

struct Record {
    std::vector<std::string> fields;
    std::size_t fieldCount = 0;  // fields in the record, kept or not
    int line = 0;                // line on which the record begins, from 1
};

// The limit in words, e.g. "64 MB".
std::string LimitText() {
    return std::to_string(kMaxToneTableBytes / (1024 * 1024)) + " MB";
}

std::string TooLargeReason() {
    return "the file is larger than " + LimitText() + ", the most a tone table may hold";
}

std::string CannotReadMessage(const std::string& path, const std::string& reason) {
    return "Cannot read file " + MessageText(path) + ": " + reason;
}

// Splits `text` into records. On a malformed record returns false with `error` set (the
// line is that of the record's start).
class CsvReader {
public:
    CsvReader(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }

    // `maxFields` fields are kept; any after those are only counted, in `fieldCount`, so that
    // a record of millions of empty fields costs no memory.
    bool Next(Record& record, std::size_t maxFields, std::string& error) {
        record.fields.clear();
        record.fieldCount = 0;
        record.line = m_line;
        std::string field;
        for (;;) {
            field.clear();
            if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                if (!ReadQuoted(field, record.line, error)) return false;
            } else {
                while (m_pos < m_text.size() && m_text[m_pos] != m_separator &&
                       m_text[m_pos] != '\n' && !IsCrLf(m_pos)) {
                    const char c = m_text[m_pos];
                    if (c == '"') {
                        error =
                            At(record.line) + "a quote inside a field that does not begin with one";
                        return false;
                    }
                    if (c == '\r') {
                        error = At(record.line) +
                                "a carriage return that is not followed by a line feed";
                        return false;
                    }
                    field.push_back(c);
                    ++m_pos;
                }
            }
            if (record.fields.size() < maxFields) record.fields.push_back(field);
            ++record.fieldCount;
            if (m_pos >= m_text.size()) return true;
            if (m_text[m_pos] == m_separator) {
                ++m_pos;
                continue;
            }
            if (m_text[m_pos] == '\n' || IsCrLf(m_pos)) {
                m_pos += m_text[m_pos] == '\n' ? 1 : 2;
                ++m_line;
                return true;
            }
            error = At(record.line) + "text after the closing quote of a field";
            return false;
        }
    }

private:
    bool IsCrLf(std::size_t pos) const {
        return pos + 1 < m_text.size() && m_text[pos] == '\r' && m_text[pos + 1] == '\n';
    }

    static std::string At(int line) { return std::to_string(line) + ": "; }

    bool ReadQuoted(std::string& field, int recordLine, std::string& error) {
        ++m_pos;  // the opening quote
        for (;;) {
            if (m_pos >= m_text.size()) {
                error = At(recordLine) + "a quoted field that is never closed";
                return false;
            }
            const char c = m_text[m_pos++];
            if (c == '"') {
                if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                    field.push_back('"');
                    ++m_pos;
                    continue;
                }
                return true;
            }
            if (c == '\n') ++m_line;
            field.push_back(c);
        }
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_pos = 0;
    int m_line = 1;
};

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

bool NeedsQuotes(const std::string& cell) {
    if (cell.find_first_of(",\"\r\n") != std::string::npos) return true;
    if (cell.empty()) return false;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    return isSpace(cell.front()) || isSpace(cell.back());
}

// Why a cell fails its column's check, for the error message.
std::string ExpectedFor(int column) {
    if (column == kColWaveFile || column == kColAmModulation || column == kColFmModulation) {
        return "\"blank\", \"sine.wav\" or the name of an existing file";
    }
    if (column == kColMainFrequency)
        return "digits with at most one point, from 0.00001 to below 50000";
    if (column == kColMainVolume ||
        (column >= kColFirstHarmonic && column < kColFirstHarmonic + kHarmonicCount - 1)) {
        return "digits with at most one point, from 0 to below 32767";
    }
    return "digits with at most one point, from 0 to 6.283185307179586";
}

// The separator that follows the header's first cell ("Wave file name", quoted or not):
// ',', ';' or a tab; ',' for a header of that cell alone or one that does not begin with it
// (the header check then names the problem). Another character after the cell is returned
// as it is, for the message.
char SeparatorOfHeader(std::string_view body) {
    const std::string& first = ToneTable::HeaderText(kColWaveFile);
    std::size_t at = 0;
    if (body.substr(0, 1) == "\"") {
        if (body.substr(1, first.size()) != first || body.substr(1 + first.size(), 1) != "\"")
            return ',';
        at = first.size() + 2;
    } else {
        if (body.substr(0, first.size()) != first) return ',';
        at = first.size();
    }
    if (at >= body.size() || body[at] == '\n' || body[at] == '\r') return ',';
    return body[at];
}

bool IsKnownSeparator(char c) {
    return c == ',' || c == ';' || c == '\t';
}

// In a ';'-separated table a number cell may carry a decimal comma: "1,5" is "1.5".
std::string WithDecimalPoint(std::string cell, int column) {
    if (column == kColWaveFile || column == kColAmModulation || column == kColFmModulation)
        return cell;
    for (char& c : cell)
        if (c == ',') c = '.';
    return cell;
}

// Spreadsheets keep 15 significant digits by default, so a phase of 2 pi written as
// 6.283185307179586 comes back from one as 6.28318530717959, a hair above the largest phase.
// Read from a file, exactly that text stands for 2 pi again; nothing else is rounded.
constexpr char kTwoPiText[] = "6.283185307179586";
constexpr char kTwoPiIn15Digits[] = "6.28318530717959";

std::string WithSpreadsheetTwoPi(std::string cell, int column) {
    if (column >= PhaseColumn(1) && column <= PhaseColumn(kHarmonicCount) &&
        cell == kTwoPiIn15Digits)
        return kTwoPiText;
    return cell;
}

// Where the header record begins: the first line that begins with the header's first cell
// (quoted or not); 0 when there is none (the header check then names the problem).
std::size_t HeaderStart(std::string_view body) {
    const std::string& first = ToneTable::HeaderText(kColWaveFile);
    const std::string quoted = "\"" + first + "\"";
    std::size_t pos = 0;
    while (pos < body.size()) {
        const std::string_view line = body.substr(pos);
        if (line.substr(0, first.size()) == first || line.substr(0, quoted.size()) == quoted)
            return pos;
        const std::size_t end = body.find('\n', pos);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return 0;
}

std::string Trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool IsEmptyRecord(const Record& record) {
    for (const std::string& field : record.fields)
        if (!field.empty()) return false;
    return true;
}

bool IsHeaderRecord(const Record& record) {
    return SameIgnoringCase(Trimmed(record.fields.front()), ToneTable::HeaderText(kColWaveFile));
}

// The sound settings' names and their slots, in the order a file writes them.
std::array<std::pair<const char*, std::optional<std::string>*>, 8> SoundSettingSlots(
    TableSettings& settings) {
    return {{{kSettingSampleRate, &settings.sampleRate},
             {kSettingSampleFormat, &settings.sampleFormat},
             {kSettingMix, &settings.mix},
             {kSettingDither, &settings.dither},
             {kSettingDitherSeed, &settings.ditherSeed},
             {kSettingFadeIn, &settings.fadeIn},
             {kSettingFadeOut, &settings.fadeOut},
             {kSettingFadeShape, &settings.fadeShape}}};
}

// Takes one settings record into `settings`; false and `error` when it is none.
bool ReadSettingRecord(const Record& record, const std::string& at, TableSettings& settings,
                       std::string& error) {
    const std::string name = Trimmed(record.fields.front());
    for (std::size_t i = 2; i < record.fields.size(); ++i) {
        if (!record.fields[i].empty()) {
            error = at + "the setting \"" + MessageText(name) + "\" has more than one value";
            return false;
        }
    }
    const std::string value = record.fields.size() > 1 ? Trimmed(record.fields[1]) : "";
    const auto take = [&](std::optional<std::string>& slot, const char* known) {
        if (slot) {
            error = at + "the setting \"" + known + "\" is given twice";
            return false;
        }
        slot = value;
        return true;
    };
    if (SameIgnoringCase(name, kSettingDuration)) return take(settings.duration, kSettingDuration);
    if (SameIgnoringCase(name, kSettingHarmonicN))
        return take(settings.harmonicN, kSettingHarmonicN);
    if (SameIgnoringCase(name, kSettingVolumeAdjust))
        return take(settings.volumeAdjust, kSettingVolumeAdjust);
    for (const auto& [known, slot] : SoundSettingSlots(settings)) {
        if (SameIgnoringCase(name, known)) return take(*slot, known);
    }
    if (SameIgnoringCase(name, kSettingPlayWaveFile)) {
        if (settings.playWaveFile) {
            error = at + "the setting \"" + kSettingPlayWaveFile + "\" is given twice";
            return false;
        }
        settings.playWaveFile = ReadSwitchText(value);
        if (!settings.playWaveFile) {
            error = at + "the setting \"" + kSettingPlayWaveFile + "\" is \"" + MessageText(value) +
                    "\"; expected yes or no";
            return false;
        }
        return true;
    }
    error = at + "\"" + MessageText(name) + "\" is neither a setting (" + kSettingDuration + ", " +
            kSettingHarmonicN + ", " + kSettingVolumeAdjust + ", " + kSettingPlayWaveFile + ", " +
            kSettingSampleRate + ", " + kSettingSampleFormat + ", " + kSettingMix + ", " +
            kSettingDither + ", " + kSettingDitherSeed + ", " + kSettingFadeIn + ", " +
            kSettingFadeOut + ", " + kSettingFadeShape +
            ") nor the header record, which begins with \"" + ToneTable::HeaderText(kColWaveFile) +
            "\"";
    return false;
}

std::string FormatCell(const std::string& cell) {
    return NeedsQuotes(cell) ? Quoted(cell) : cell;
}

// One parse of a table file's text: its reader, the file's name as messages show it, and
// whether a comma in a number is a decimal point.
struct CsvParse {
    CsvReader& reader;
    std::string shownName;
    bool decimalComma = false;

    /// The prefix of a message about line `line`: "t.csv:3: ".
    std::string Where(int line) const { return shownName + ":" + std::to_string(line) + ": "; }
    /// The reader's own error, which names its line.
    std::string ReaderError(const std::string& error) const { return shownName + ":" + error; }
};

// Reads the settings records before the header into `settings`; `record` is then the header
// record. False and `error` when a record is neither, or the file ends first.
bool ReadSettings(const CsvParse& parse, Record& record, TableSettings& settings,
                  std::string& error) {
    std::string readError;
    if (parse.reader.AtEnd()) {
        error = parse.Where(1) + "the file is empty; it must begin with the header record";
        return false;
    }
    if (!parse.reader.Next(record, kColumnCount, readError)) {
        error = parse.ReaderError(readError);
        return false;
    }
    while (!IsHeaderRecord(record)) {
        if (parse.decimalComma && record.fields.size() > 1 &&
            !SameIgnoringCase(Trimmed(record.fields.front()), kSettingPlayWaveFile)) {
            record.fields[1] = WithDecimalPoint(record.fields[1], kColMainVolume);
        }
        if (!IsEmptyRecord(record) &&
            !ReadSettingRecord(record, parse.Where(record.line), settings, error)) {
            return false;
        }
        if (parse.reader.AtEnd()) {
            error = parse.shownName + ":" + std::to_string(record.line) +
                    ": the file ends before the header record";
            return false;
        }
        if (!parse.reader.Next(record, kColumnCount, readError)) {
            error = parse.ReaderError(readError);
            return false;
        }
    }
    return true;
}

// The header must be a leading part of the 54 header texts.
bool CheckHeader(const CsvParse& parse, const Record& header, std::string& error) {
    const std::size_t columns = header.fieldCount;
    if (columns > static_cast<std::size_t>(kColumnCount)) {
        error = parse.Where(header.line) + "the header has " + std::to_string(columns) +
                " columns; a table has at most " + std::to_string(kColumnCount);
        return false;
    }
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& expected = ToneTable::HeaderText(static_cast<int>(c));
        if (header.fields[c] != expected) {
            error = parse.Where(header.line) + "header column " + std::to_string(c + 1) + " is \"" +
                    MessageText(header.fields[c]) + "\"; expected \"" + expected + "\"";
            return false;
        }
    }
    return true;
}

// Reads every record after the header as one row of `columns` cells at most, each number cell
// checked by its column.
bool ReadRows(const CsvParse& parse, std::size_t columns, ToneTable& table, std::string& error) {
    table.SetRowCount(1);
    Record record;
    std::string readError;
    int row = 0;
    while (!parse.reader.AtEnd()) {
        if (!parse.reader.Next(record, columns, readError)) {
            error = parse.ReaderError(readError);
            return false;
        }
        ++row;
        const std::string at = parse.Where(record.line) + "row " + std::to_string(row);
        if (record.fieldCount > columns) {
            error = at + " has " + std::to_string(record.fieldCount) + " cells, more than the " +
                    std::to_string(columns) + " columns of the header";
            return false;
        }
        table.SetRowCount(row + 1);
        for (std::size_t c = 0; c < record.fields.size(); ++c) {
            const int column = static_cast<int>(c);
            const std::string& written = record.fields[c];
            const std::string cell = WithSpreadsheetTwoPi(
                parse.decimalComma ? WithDecimalPoint(written, column) : written, column);
            if (!cell.empty() && !ToneTable::IsCellWellFormed(column, cell)) {
                error = at + ", column \"" + ToneTable::HeaderText(column) + "\": \"" +
                        MessageText(written) + "\" is not accepted (expected " +
                        ExpectedFor(column) + ")";
                return false;
            }
            table.SetCellText(row, column, cell);
        }
    }
    return true;
}

CsvReadResult Parse(const std::string& text, const std::string& fileName) {
    CsvReadResult result;
    const std::string shownName = MessageText(fileName);
    if (text.size() > kMaxToneTableBytes) {
        result.error = shownName + ": " + TooLargeReason();
        return result;
    }
    std::string_view body(text);
    if (body.substr(0, 3) == kByteOrderMark) body.remove_prefix(3);

    // Settings records may come first: the separator is read from the header's own line.
    const char separator = SeparatorOfHeader(body.substr(HeaderStart(body)));
    if (!IsKnownSeparator(separator)) {
        const std::string shown = static_cast<unsigned char>(separator) < 0x20 ||
                                          static_cast<unsigned char>(separator) >= 0x7f
                                      ? "a byte that is no text"
                                      : "\"" + std::string(1, separator) + "\"";
        result.error = shownName + ":1: the header cell \"" + ToneTable::HeaderText(kColWaveFile) +
                       "\" is followed by " + shown +
                       "; cells are separated by \",\", \";\" or a tab";
        return result;
    }
    CsvReader reader(body, separator);
    const CsvParse parse{reader, shownName, separator == ';'};
    Record header;
    ToneTable table;
    if (!ReadSettings(parse, header, result.settings, result.error) ||
        !CheckHeader(parse, header, result.error) ||
        !ReadRows(parse, header.fieldCount, table, result.error)) {
        return result;
    }
    result.ok = true;
    result.table = std::move(table);
    return result;
}

// The whole file at `path`, which must be a regular file of at most kMaxToneTableBytes.
bool ReadTableFile(const std::string& path, std::string& text, std::string& error) {
    // Non-blocking, so that a FIFO or a terminal named as the table fails at once instead of
    // waiting; regular files are not affected.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = CannotReadMessage(path, std::strerror(errno));
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = CannotReadMessage(path, std::strerror(errno));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = CannotReadMessage(path, std::strerror(EISDIR));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = CannotReadMessage(path, "not a regular file");
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxToneTableBytes) {
        error = CannotReadMessage(path, TooLargeReason());
        return false;
    }
    // The file may grow while it is read: one byte more than the limit shows that it did.
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) {
            if (text.size() > kMaxToneTableBytes) {
                error = CannotReadMessage(path, TooLargeReason());
                return false;
            }
            text.resize(std::min<std::size_t>(2 * text.size() + 4096, kMaxToneTableBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = CannotReadMessage(path, std::strerror(errno));
            return false;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return true;
}

bool WriteTable(const ToneTable& table, const TableSettings& settings, const std::string& path,
                std::string& error, const SafeFileOptions& options) {
    const std::string text = FormatToneTableCsv(table, settings);
    // Its first cell marks the temporary file as a table's where the file system keeps no
    // marks of its own.
    SafeFileOptions marked = options;
    marked.leadingBytes = text.substr(0, text.find_first_of(",\n") + 1);
    SafeFileReplacement replacement(path, marked);
    std::string reason;
    if (!replacement.Create(reason)) {
        error = CannotWriteMessage(path, reason);
        return false;
    }
    if (!replacement.Write(text.data(), text.size(), reason) || !replacement.Commit(reason)) {
        error = CannotWriteMessage(path, reason);
        return false;
    }
    return true;
}

}  // namespace

std::optional<bool> ReadSwitchText(const std::string& text) {
    const std::string value = Trimmed(text);
    for (const char* yes : {"yes", "true", "on", "1"})
        if (SameIgnoringCase(value, yes)) return true;
    for (const char* no : {"no", "false", "off", "0"})
        if (SameIgnoringCase(value, no)) return false;
    return std::nullopt;
}

CsvReadResult ParseToneTableCsv(const std::string& text, const std::string& fileName) {
    try {
        return Parse(text, fileName);
    } catch (const std::bad_alloc&) {
        CsvReadResult result;
        result.error = kMsgOutOfMemory;
        return result;
    }
}

CsvReadResult ReadToneTableCsv(const std::string& path) {
    try {
        CsvReadResult result;
        std::string text;
        if (!ReadTableFile(path, text, result.error)) return result;
        result = Parse(text, path);
        if (result.ok) {
            result.missingFiles = FindMissingWaveFiles(
                result.table, std::filesystem::path(path).parent_path().string());
        }
        return result;
    } catch (const std::bad_alloc&) {
        CsvReadResult result;
        result.error = kMsgOutOfMemory;
        return result;
    }
}

std::string FormatToneTableCsv(const ToneTable& table) {
    std::string out;
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            if (column > 0) out.push_back(',');
            const std::string& cell = table.CellText(row, column);
            out += FormatCell(cell);
        }
        out.push_back('\n');
    }
    return out;
}

std::string FormatToneTableCsv(const ToneTable& table, const TableSettings& settings) {
    std::string out;
    const auto put = [&out](const char* name, const std::string& value) {
        out += FormatCell(name) + "," + FormatCell(value) + "\n";
    };
    if (settings.duration) put(kSettingDuration, *settings.duration);
    if (settings.harmonicN) put(kSettingHarmonicN, *settings.harmonicN);
    if (settings.volumeAdjust) put(kSettingVolumeAdjust, *settings.volumeAdjust);
    if (settings.playWaveFile) put(kSettingPlayWaveFile, *settings.playWaveFile ? "yes" : "no");
    TableSettings sound = settings;
    for (const auto& [name, slot] : SoundSettingSlots(sound)) {
        if (*slot) put(name, **slot);
    }
    return out + FormatToneTableCsv(table);
}

bool WriteToneTableCsv(const ToneTable& table, const std::string& path, std::string& error) {
    return WriteToneTableCsv(table, TableSettings{}, path, error);
}

bool WriteToneTableCsv(const ToneTable& table, const TableSettings& settings,
                       const std::string& path, std::string& error,
                       const SafeFileOptions& options) {
    try {
        return WriteTable(table, settings, path, error, options);
    } catch (const std::bad_alloc&) {
        error = kMsgOutOfMemory;
        return false;
    }
}

}  // namespace brimsol

/*
 * Bridges the Python binding and the engine: it converts a TableText (rows of cell strings plus
 * optional setting texts) to and from ToneTable and TableSettings, checks cells and setting
 * fields, reads and writes CSV tables, renders a table into a caller's 16-bit sample array, and
 * writes and reports 16-bit wave data. CheckRenderSettings comes first, since RenderTable renders
 * settings.sampleCount samples into the caller's array. RenderTable picks a route by RenderWork:
 * the file job on the render pool, through a scratch file in TMPDIR that is read back, or a memory
 * render. When the file route fails it falls back to memory.
 */
#include "EngineAdapter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "Report.h"
#include "files/MessageText.h"
#include "files/SafeFile.h"
#include "job/DialogFields.h"
#include "job/JobTypes.h"
#include "job/MakeWaveJob.h"
#include "job/MemoryRender.h"
#include "table/TableSettings.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"
#include "table/WaveFileNames.h"
#include "wave/RiffWaveFile.h"
#include "wave/WaveTypes.h"

namespace brimsol::python {

namespace {

// The header of a 16-bit output file before its samples (RIFF, "fmt ", "fact", "data").
constexpr std::size_t kWaveHeaderBytes = 56;

// Text row r becomes table row r + 1; row 0 of the table is not one of the text's rows, and ToRows
// skips it again.
ToneTable ToToneTable(const TableText& text) {
    ToneTable table;
    table.SetRowCount(1);  // the start-up rows go; the new ones are empty
    // One more than the text's rows because row 0 stays: three text rows give a table of four
    // rows.
    table.SetRowCount(static_cast<int>(text.rows.size()) + 1);
    for (std::size_t r = 0; r < text.rows.size(); ++r)
        table.SetRowCells(static_cast<int>(r) + 1, text.rows[r]);
    return table;
}

// Copies the four setting texts as they stand, unchecked, for writing the CSV; the render checks
// them in CheckRenderSettings instead.
TableSettings ToSettings(const TableText& text) {
    TableSettings settings;
    settings.duration = text.duration;
    settings.harmonicN = text.harmonicN;
    settings.volumeAdjust = text.volumeAdjust;
    settings.playWaveFile = text.playWaveFile;
    return settings;
}

// The inverse of ToToneTable's row mapping: table rows 1 to RowCount() - 1, row 0 left out.
std::vector<std::vector<std::string>> ToRows(const ToneTable& table) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<std::size_t>(table.RowCount() - 1));
    for (int r = 1; r < table.RowCount(); ++r) rows.push_back(table.RowCells(r));
    return rows;
}

// On a failed read only ok and error are filled; the rows and setting texts stay empty.
TableRead FromCsv(CsvReadResult&& read) {
    TableRead result;
    result.ok = read.ok;
    result.error = std::move(read.error);
    if (!read.ok) return result;
    result.table.rows = ToRows(read.table);
    result.table.duration = read.settings.duration;
    result.table.harmonicN = read.settings.harmonicN;
    result.table.volumeAdjust = read.settings.volumeAdjust;
    result.table.playWaveFile = read.settings.playWaveFile;
    return result;
}

// Kind 0 is the duration, 1 harmonic N, any other value the volume adjust; CheckRenderSettings
// indexes its sources in this order.
FieldCheck CheckFieldText(int kind, const std::string& text) {
    switch (kind) {
        case 0:
            return CheckDurationField(text);
        case 1:
            return CheckHarmonicNField(text);
        default:
            return CheckVolumeAdjustField(text);
    }
}

// The value the check took, written back as text so IgnoredTextWarning can compare it with what
// was typed; harmonic N is shown as its integer, the others as formatted numbers.
std::string ReadAs(int kind, const FieldCheck& check) {
    return kind == 1 ? std::to_string(check.integer) : FormatFieldNumber(check.number);
}

// From this much work on (partial-samples) a render goes through the file job, whose pool of
// render threads shares it out; writing the file and reading it back then cost little
// beside it. Less is rendered into memory on one thread, with no file at all.
constexpr std::uint64_t kPoolWork = std::uint64_t{1} << 25;

// Counts one partial per positive volume among each row's main volume and harmonic columns 2 to
// kHarmonicCount, up to the last used row, then multiplies by the samples. Two rows with a main
// volume and one harmonic each give 4 partials; at 8,388,608 samples that is exactly kPoolWork, so
// the file route is tried.
std::uint64_t RenderWork(const ToneTable& table, std::uint32_t sampleCount) {
    std::uint64_t partials = 0;
    const int last = FindLastUsedRow(table);
    for (int row = 1; row <= last; ++row) {
        if (NumberFromText(table.CellText(row, kColMainVolume)) > 0.0) ++partials;
        for (int k = 2; k <= kHarmonicCount; ++k) {
            if (NumberFromText(table.CellText(row, HarmonicColumn(k))) > 0.0) ++partials;
        }
    }
    return partials * sampleCount;
}

// A private folder in TMPDIR for the file job's output, removed with it.
class ScratchFile {
public:
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp fills in the X's in place; when it
    // fails m_folder stays empty and Exists() is false.
    ScratchFile() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/brimsol-python.XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) m_folder = pattern;
    }
    // Removes the render file, then the folder, which rmdir can only remove once it is empty.
    ~ScratchFile() {
        if (m_folder.empty()) return;
        ::unlink(Path().c_str());
        ::rmdir(m_folder.c_str());
    }
    // Not copyable, so that no two objects remove the same folder.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool Exists() const { return !m_folder.empty(); }
    std::string Path() const { return m_folder + "/render.wav"; }

private:
    std::string m_folder;
};

// Reads the data chunk of a wave file that the job has just written: `count` samples after
// the 56 header bytes, low byte first.
bool ReadWrittenSamples(const std::string& path, std::int16_t* samples, std::uint32_t count,
                        std::string& error) {
    // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    auto* bytes = reinterpret_cast<char*>(samples);
    const std::size_t size = 2 * static_cast<std::size_t>(count);
    std::size_t done = 0;
    // pread at the header's end plus what has been read, so a short read carries on where it
    // stopped; EINTR is retried, and 0 bytes means the file ended before `count` samples.
    while (done < size) {
        const ssize_t n =
            ::pread(fd, bytes + done, size - done, static_cast<off_t>(kWaveHeaderBytes + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "the written file is short";
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The file holds low bytes first; on a big-endian host each sample's two bytes are swapped
    // into native order.
    if constexpr (std::endian::native == std::endian::big) {
        for (std::uint32_t k = 0; k < count; ++k) {
            const auto u = static_cast<std::uint16_t>(samples[k]);
            samples[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
        }
    }
    return true;
}

// Only Written counts as done; Failed becomes Failed.
RenderOutcome::Status OutcomeStatus(MakeWaveResult::Status status) {
    switch (status) {
        case MakeWaveResult::Status::Written:
            return RenderOutcome::Status::Done;
        case MakeWaveResult::Status::Cancelled:
            return RenderOutcome::Status::Cancelled;
        case MakeWaveResult::Status::Failed:
            break;
    }
    return RenderOutcome::Status::Failed;
}

// The job's warnings in brimsol-render's words and order: the formats, then the loads.
void AddWarnings(const std::vector<SourceWarning>& formatWarnings,
                 const std::vector<SourceWarning>& loadWarnings, RenderOutcome& outcome) {
    for (const SourceWarning& warning : formatWarnings)
        outcome.warnings.push_back(DescribeFormatWarning(warning));
    for (const SourceWarning& warning : loadWarnings)
        outcome.warnings.push_back(DescribeSourceWarning(warning));
}

// The file job on the pool, into a scratch file that is read back. False, with `outcome`
// and the samples as they were, when the file could not be made, written or read (a full
// or read-only TMPDIR): the render is then left to memory.
bool RenderThroughFile(const ToneTable& table, const MakeWaveSettings& job,
                       const std::string& folder, std::int16_t* samples, std::uint32_t count,
                       const MakeWaveProgress& hooks, RenderOutcome& outcome) {
    // Without a scratch folder nothing has been rendered, so the caller's samples are untouched
    // for the memory render.
    ScratchFile scratch;
    if (!scratch.Exists()) return false;
    const MakeWaveResult result = MakeWaveFile(table, job, scratch.Path(), hooks, folder);
    // A failed job leaves `outcome` unset; its warnings are dropped and the memory render reports
    // its own.
    if (result.status == MakeWaveResult::Status::Failed) return false;
    // A cancelled job writes nothing worth reading, so only Written is read back; the cancel still
    // reaches `outcome` below.
    if (result.status == MakeWaveResult::Status::Written) {
        std::string error;
        if (!ReadWrittenSamples(scratch.Path(), samples, count, error)) {
            // Undoes a partial read-back, so the samples are zeros again before the memory render.
            std::fill(samples, samples + count, std::int16_t{0});
            return false;
        }
    }
    AddWarnings(result.formatWarnings, result.warnings, outcome);
    outcome.status = OutcomeStatus(result.status);
    return true;
}

}  // namespace

int ColumnCount() {
    return kColumnCount;
}

int HarmonicCount() {
    return kHarmonicCount;
}

std::string HeaderText(int column) {
    return ToneTable::HeaderText(column);
}

std::vector<std::string> SettingNames() {
    return {kSettingDuration, kSettingHarmonicN, kSettingVolumeAdjust, kSettingPlayWaveFile};
}

// An empty cell is always accepted. A row of 0 or less leaves out the "row n, " prefix: row 3,
// column 2, text "abc" gives row 3, column "<its header>": "abc" is not accepted, followed by the
// column's rule.
std::string CheckCell(int row, int column, const std::string& text) {
    if (column < 0 || column >= kColumnCount) return "there is no column " + std::to_string(column);
    if (text.empty() || ToneTable::IsCellWellFormed(column, text)) return std::string();
    return (row > 0 ? "row " + std::to_string(row) + ", " : std::string()) + "column \"" +
           ToneTable::HeaderText(column) + "\": \"" + MessageText(text) + "\" is not accepted. " +
           ToneTable::CellRule(column) + ".";
}

std::vector<double> NumbersFromTexts(const std::vector<std::string>& texts) {
    std::vector<double> numbers;
    numbers.reserve(texts.size());
    for (const std::string& text : texts) numbers.push_back(NumberFromText(text));
    return numbers;
}

TableRead ReadTable(const std::string& path) {
    return FromCsv(ReadToneTableCsv(path));
}

TableRead ParseTable(const std::string& text, const std::string& name) {
    return FromCsv(ParseToneTableCsv(text, name));
}

std::string FormatTable(const TableText& table) {
    return FormatToneTableCsv(ToToneTable(table), ToSettings(table));
}

// replaceLinkedFile is passed on through SafeFileOptions to the CSV writer.
bool WriteTable(const TableText& table, const std::string& path, bool replaceLinkedFile,
                std::string& error) {
    SafeFileOptions options;
    options.replaceLinkedFile = replaceLinkedFile;
    return WriteToneTableCsv(ToToneTable(table), ToSettings(table), path, error, options);
}

std::vector<std::vector<std::string>> RebaseNames(const TableText& table,
                                                  const std::string& oldFolder,
                                                  const std::string& newFolder) {
    return ToRows(RebaseWaveFileNames(ToToneTable(table), oldFolder, newFolder));
}

FieldValue CheckField(int kind, const std::string& text) {
    const FieldCheck check = CheckFieldText(kind, text);
    FieldValue value;
    value.ok = check.ok;
    value.number = check.number;
    value.integer = check.integer;
    value.message = check.message;
    // The ignored-text warning is looked for only when the text was accepted.
    if (check.ok) value.ignoredTextWarning = IgnoredTextWarning(text, ReadAs(kind, check));
    return value;
}

RenderSettings CheckRenderSettings(const TableText& table, const SettingOptions& options,
                                   const std::string& tableName) {
    RenderSettings settings;
    // References into `options` and `table`, which outlive the loop below.
    struct Source {
        const std::optional<std::string>& option;
        const std::optional<std::string>& stored;
        const char* keyword;
        const char* settingName;
    };
    const Source sources[] = {
        {options.duration, table.duration, "duration", kSettingDuration},
        {options.harmonicN, table.harmonicN, "harmonic_n", kSettingHarmonicN},
        {options.volumeAdjust, table.volumeAdjust, "volume_adjust", kSettingVolumeAdjust},
    };
    FieldCheck checks[3];
    // The first failing check returns with ok false and only `error` set. An option's error is
    // prefixed by its keyword and a stored text's by the table name and setting name; only options
    // produce ignored-text warnings.
    for (int kind = 0; kind < 3; ++kind) {
        const Source& source = sources[kind];
        // An option applies whatever the table says; a table's empty record is no record.
        if (source.option) {
            checks[kind] = CheckFieldText(kind, *source.option);
            if (!checks[kind].ok) {
                settings.error = std::string(source.keyword) + ": " + checks[kind].message;
                return settings;
            }
            const std::string warning =
                IgnoredTextWarning(*source.option, ReadAs(kind, checks[kind]));
            if (!warning.empty()) settings.warnings.push_back(source.keyword + (": " + warning));
        } else if (source.stored && !source.stored->empty()) {
            checks[kind] = CheckFieldText(kind, *source.stored);
            if (!checks[kind].ok) {
                settings.error =
                    tableName + ": " + source.settingName + ": " + checks[kind].message;
                return settings;
            }
        }
    }
    // Only kinds whose check passed here replace RenderSettings' own values; the play-wave-file
    // setting plays no part in a render.
    if (checks[0].ok) settings.duration = checks[0].number;
    if (checks[1].ok) settings.harmonicN = checks[1].integer;
    if (checks[2].ok) settings.volumeAdjust = checks[2].number;
    // Derived only after the duration is settled, so an option's duration sets the count of
    // samples the caller must provide.
    settings.sampleCount = SampleCountForDuration(settings.duration);
    settings.ok = true;
    return settings;
}

// `samples` must hold settings.sampleCount samples. Exceptions thrown by either route end here as
// a Failed outcome with a message.
RenderOutcome RenderTable(const TableText& table, const RenderSettings& settings,
                          const std::string& folder, std::int16_t* samples,
                          const std::atomic<bool>* cancel,
                          const std::function<void(double)>& progress) {
    RenderOutcome outcome;
    try {
        const ToneTable tone = ToToneTable(table);
        MakeWaveSettings job;
        job.duration = settings.duration;
        job.harmonicN = settings.harmonicN;
        job.volumeAdjust = settings.volumeAdjust;
        MakeWaveProgress hooks;
        hooks.report = progress;
        hooks.cancel = cancel;
        // Much work goes to the pool through a scratch file; one that cannot be made, written
        // or read leaves it to memory as well.
        if (RenderWork(tone, settings.sampleCount) >= kPoolWork &&
            RenderThroughFile(tone, job, folder, samples, settings.sampleCount, hooks, outcome)) {
            return outcome;
        }
        const MemoryRenderResult result =
            RenderToneTableInto(tone, job, samples, settings.sampleCount, nullptr, hooks, folder);
        AddWarnings(result.formatWarnings, result.warnings, outcome);
        outcome.status = OutcomeStatus(result.status);
        outcome.message = result.message;
    } catch (const std::bad_alloc&) {
        outcome.status = RenderOutcome::Status::Failed;
        outcome.message = kMsgOutOfMemory;
    } catch (const std::exception& e) {
        outcome.status = RenderOutcome::Status::Failed;
        outcome.message = e.what();
    }
    // Set from the message, so both a caught std::bad_alloc and a render that reported
    // kMsgOutOfMemory itself count as out of memory.
    outcome.outOfMemory = outcome.message == kMsgOutOfMemory;
    return outcome;
}

std::size_t MaxWave16Samples() {
    // Wave sizes are 32-bit: (4294967295 - 56) / 2 gives 2,147,483,619 samples at most.
    return (std::size_t{0xFFFFFFFFu} - kWaveHeaderBytes) / 2;
}

bool WriteWave16(const std::string& path, const std::int16_t* samples, std::size_t count,
                 std::uint32_t sampleRate, bool replaceLinkedFile, std::string& error) {
    // Also keeps 2 * count within the 32-bit length used below.
    if (count > MaxWave16Samples()) {
        error = CannotWriteMessage(path, "more samples than a wave file holds");
        return false;
    }
    WaveFormatEx format = kOutputWaveFormat;
    // The caller's rate replaces the output format's rate, and the byte rate follows from it.
    format.nSamplesPerSec = sampleRate;
    format.nAvgBytesPerSec = sampleRate * format.nBlockAlign;
    SafeFileOptions options;
    options.replaceLinkedFile = replaceLinkedFile;
    // Samples go to a replacement file that only Commit puts in place at `path`; any return before
    // Commit leaves the file at `path` as it was.
    SafeFileReplacement replacement(path, options);
    std::string reason;
    if (!replacement.Create(reason)) {
        error = CannotWriteMessage(path, reason);
        return false;
    }
    {
        CRiffWaveFile wave;
        if (!Succeeded(wave.OpenWaveDescriptor(replacement.Descriptor(), &format))) {
            error = CannotWriteMessage(path, wave.LastError().Describe());
            return false;
        }
        std::vector<std::int16_t> swapped;
        const std::int16_t* data = samples;
        // The caller's samples are const, so a big-endian host swaps a copy into the
        // low-byte-first order the file needs.
        if constexpr (std::endian::native == std::endian::big) {
            swapped.assign(samples, samples + count);
            for (std::int16_t& s : swapped) {
                const auto u = static_cast<std::uint16_t>(s);
                s = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
            }
            data = swapped.data();
        }
        const auto length = static_cast<std::uint32_t>(2 * count);
        std::uint32_t written = 0;
        if (!Succeeded(wave.WriteDataBytes(length, reinterpret_cast<const std::uint8_t*>(data),
                                           &written)) ||
            written != length || !Succeeded(wave.CloseWave())) {
            error = CannotWriteMessage(path, wave.LastError().Describe());
            return false;
        }
    }
    if (!replacement.Commit(reason)) {
        error = CannotWriteMessage(path, reason);
        return false;
    }
    return true;
}

// Copies into a vector because FormatSoundReport takes one; `error` receives its failure.
std::string ReportText(const std::int16_t* samples, std::size_t count, std::uint32_t sampleRate,
                       std::string& error) {
    const std::vector<std::int16_t> copy(samples, samples + count);
    return FormatSoundReport(copy, sampleRate, error);
}

}  // namespace brimsol::python

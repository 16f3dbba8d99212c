// brimsol-render: renders a tone table given as CSV into a wave file.
//
//   brimsol-render TABLE -o OUT.wav [-d SECONDS] [--harmonic-n N] [--volume-adjust X]
//                  [--sample-rate HZ] [--format 16|24|float] [--mix classic|precise]
//                  [--dither none|tpdf] [--dither-seed N] [--fade-in MS] [--fade-out MS]
//                  [--fade-shape cosine|linear] [-q] [--play] [--report]
//                  [--strict] [--json]
//   brimsol-render TABLE --check [-o OUT.wav] [--strict] [--json] [...]
//   brimsol-render --report FILE.wav [--json]
//   brimsol-render --template
//
// --report prints what the wave file holds as "key: value" lines on standard output: the
// file that was just written, or FILE.wav alone; --json prints it as one JSON object.
// --check reads the table and its sources and reports without rendering or writing.
//
// TABLE "-" reads the table from standard input; OUT "-" writes the wave file to standard
// output (through an unnamed scratch file, since a wave file's header is finished last).
//
// Exit status: 0 when the file was written, 1 when it could not be, 2 for bad arguments or a
// bad table, 3 when --strict failed a run that warned, 128 + N when signal N cancelled it
// (130 after Ctrl+C, 143 after SIGTERM; 141, silently, when standard output's reader left).
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "BrimsolVersion.h"
#include "Json.h"
#include "Report.h"
#include "ScratchFile.h"
#include "TableDesign.h"
#include "document/ToneDocument.h"
#include "files/MessageText.h"
#include "files/SafeFile.h"
#include "job/DialogFields.h"
#include "job/MakeWaveJob.h"
#include "job/MemoryRender.h"
#include "render/MixBuffer.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

#if BRIMSOL_WITH_PLAYBACK
#include "audio/WavePlayer.h"
#endif

namespace {

using namespace brimsol;

constexpr int kExitWritten = 0;
constexpr int kExitNotWritten = 1;
constexpr int kExitBadInput = 2;
// A run that warned, under --strict: nothing was written. Apart from 1 (a failed write) and 2
// (nothing could start), so that a batch can tell a table that needs looking at.
constexpr int kExitStrictWarning = 3;
constexpr int kExitSignalBase = 128;  // shells report a process ended by signal N as 128 + N
constexpr char kProgram[] = "brimsol-render";
constexpr char kStandardStream[] = "-";
constexpr char kStandardInputName[] = "standard input";
// A table is text of a few kilobytes; more than this from a pipe is not a table.
constexpr std::size_t kMaxTableBytes = 64u << 20;
// How every wave file begins until it is finished (its RIFF size still 0), as the job writes
// it: what marks a named temporary file beside the output as this program's.
constexpr std::string_view kUnfinishedWaveStart{"RIFF\0\0\0\0WAVEfmt ", 16};
// How often a blocking wait looks at the cancel flag.
constexpr int kPollMilliseconds = 50;

std::atomic<bool> g_cancel{false};
std::atomic<int> g_signal{0};

extern "C" void OnSignal(int signal) {
    g_signal.store(signal);
    g_cancel.store(true);
}

// Every signal that ends a terminal session or a pipeline cancels the render, so that the
// job removes its temporary file; a file-size limit is reported as a failed write
// ("File too large") instead of killing the process.
void InstallSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // file I/O goes on; the waits below poll the flag
    action.sa_handler = OnSignal;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2})
        sigaction(signal, &action, nullptr);
    action.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &action, nullptr);
}

// After a signal, 128 + its number, as a shell reports a process that the signal ended (130
// after Ctrl+C, 143 after SIGTERM), although the program cleaned up first; else `otherwise`.
int SignalExitCode(int otherwise) {
    const int signal = g_signal.load();
    return signal != 0 ? kExitSignalBase + signal : otherwise;
}

int CancelledExitCode() {
    return SignalExitCode(kExitNotWritten);
}

void PrintError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
}

void PrintUsageError(const std::string& message) {
    PrintError(message);
    std::cerr << "Try '" << kProgram << " --help' for more information.\n";
}

void PrintWarning(const std::string& message) {
    PrintError("warning: " + message);
}

// `text` in quotes for a message, cut and with control bytes and invalid UTF-8 escaped.
std::string Quote(const std::string& text) {
    return "\"" + MessageText(text) + "\"";
}

// Set when a write to standard output found its reader gone (EPIPE).
bool g_readerGone = false;

// What a run ends with when standard output's reader went away: the status of SIGPIPE, which
// GNU tools end by, and no message, since nobody is left to read one about a pipe.
constexpr int kExitReaderGone = kExitSignalBase + SIGPIPE;

// Writes all of `text` to standard output; false with the system's reason when it cannot.
bool WriteStandardOutput(const std::string& text, std::string& error) {
    std::cout.flush();
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0 && errno == EPIPE) g_readerGone = true;
            error = std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int PrintToStandardOutput(const std::string& text, const char* what) {
    std::string error;
    if (!WriteStandardOutput(text, error)) {
        if (g_readerGone) return kExitReaderGone;
        PrintError(std::string("cannot write the ") + what + " to standard output: " + error);
        return kExitNotWritten;
    }
    return kExitWritten;
}

// A warning as the run keeps it: printed on standard error as it comes, counted for
// --strict, listed in the JSON report.
struct RunWarning {
    enum class Kind { Option, Setting, Source, Format };
    Kind kind = Kind::Source;
    std::string table;  // the table's name as given ("-": standard input); empty for an option
    int row = 0;        // sources: the cell's row
    std::string file;   // sources: the cell's text
    std::string message;
};

const char* KindName(RunWarning::Kind kind) {
    switch (kind) {
        case RunWarning::Kind::Option:
            return "option";
        case RunWarning::Kind::Setting:
            return "setting";
        case RunWarning::Kind::Format:
            return "format";
        case RunWarning::Kind::Source:
            break;
    }
    return "source";
}

// The run's warnings. A warning about a table's contents names the table when more than one
// table is rendered in a run; with one table, the words stay as they were.
class RunWarnings {
public:
    void NameTables(bool name) { m_nameTables = name; }

    void Add(RunWarning warning) {
        const bool named = m_nameTables && !warning.table.empty() &&
                           warning.kind != RunWarning::Kind::Setting;  // a setting's names it
        PrintWarning((named ? warning.table + ": " : std::string()) + warning.message);
        m_warnings.push_back(std::move(warning));
    }

    bool Empty() const { return m_warnings.empty(); }
    std::size_t Count() const { return m_warnings.size(); }

    // The list as a JSON array, one object a warning.
    std::string Json() const {
        std::string out = "[";
        for (std::size_t k = 0; k < m_warnings.size(); ++k) {
            const RunWarning& w = m_warnings[k];
            out += std::string(k == 0 ? "" : ",") + "\n    {\"kind\": \"" + KindName(w.kind) +
                   "\", \"table\": " + (w.table.empty() ? "null" : JsonString(w.table));
            if (w.row > 0)
                out += ", \"row\": " + std::to_string(w.row) + ", \"file\": " + JsonString(w.file);
            out += ", \"message\": " + JsonString(w.message) + "}";
        }
        return out + (m_warnings.empty() ? "]" : "\n  ]");
    }

private:
    bool m_nameTables = false;
    std::vector<RunWarning> m_warnings;
};

// Shows "Rendering: N%" on a terminal, rewritten in place.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled) : m_enabled(enabled) {}

    void Show(double fraction) {
        if (!m_enabled) return;
        const int percent = static_cast<int>(fraction * 100.0);
        if (percent == m_shown) return;
        m_shown = percent;
        std::fprintf(stderr, "\rRendering: %d%%", percent);
        std::fflush(stderr);
    }

    void End() {
        if (m_enabled && m_shown >= 0) std::fputc('\n', stderr);
        m_shown = -1;
    }

private:
    bool m_enabled;
    int m_shown = -1;
};

// Copies the open file `fd`, from its start, to standard output; false with the reason (or
// on a signal).
bool CopyToStandardOutput(int fd, std::string& error) {
    std::vector<char> buffer(1 << 16);
    off_t offset = 0;
    bool ok = true;
    for (;;) {
        if (g_cancel.load()) {
            error = "cancelled";
            ok = false;
            break;
        }
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        offset += n;
        if (!WriteStandardOutput(std::string(buffer.data(), static_cast<std::size_t>(n)), error)) {
            ok = false;
            break;
        }
    }
    return ok;
}

// The table from standard input, read until its end, a signal or kMaxTableBytes.
enum class StdinRead { Done, Failed, Cancelled };

StdinRead ReadStandardInput(std::string& text, std::string& error) {
    char buffer[1 << 16];
    for (;;) {
        if (g_cancel.load()) return StdinRead::Cancelled;
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, kPollMilliseconds);
        if (ready < 0 && errno != EINTR) {
            error = std::strerror(errno);
            return StdinRead::Failed;
        }
        if (ready <= 0) continue;
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return StdinRead::Failed;
        }
        if (n == 0) return StdinRead::Done;
        if (text.size() + static_cast<std::size_t>(n) > kMaxTableBytes) {
            error = "a table is at most " + std::to_string(kMaxTableBytes >> 20) + " MB";
            return StdinRead::Failed;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// True when `outputPath` is the table's own file, through any path or link.
bool IsTableFile(const std::string& tablePath, const std::string& outputPath) {
    const FileIdentity table = tablePath == kStandardStream
                                   ? FileIdentity::OfDescriptor(STDIN_FILENO)
                                   : FileIdentity::Of(tablePath);
    return NamesFile(table, outputPath);
}

bool ReadField(const char* option, const FieldCheck& check) {
    if (check.ok) return true;
    PrintError(std::string(option) + ": " + check.message);
    return false;
}

// The option that gives a setting on the command line.
const char* OptionName(SettingField field) {
    switch (field) {
        case SettingField::Duration:
            return "--duration";
        case SettingField::HarmonicN:
            return "--harmonic-n";
        case SettingField::VolumeAdjust:
            return "--volume-adjust";
        case SettingField::SampleRate:
            return "--sample-rate";
        case SettingField::SampleFormat:
            return "--format";
        case SettingField::Mix:
            return "--mix";
        case SettingField::Dither:
            return "--dither";
        case SettingField::DitherSeed:
            return "--dither-seed";
        case SettingField::FadeIn:
            return "--fade-in";
        case SettingField::FadeOut:
            return "--fade-out";
        case SettingField::FadeShape:
            break;
    }
    return "--fade-shape";
}

struct RenderRequest {
    std::string tablePath;
    std::string outputPath;
    /// The options' texts; the table file's settings apply where an option is not given.
    SettingOverrides overrides;
    bool replaceLinkedFile = false;
    bool quiet = false;
    bool play = false;
    bool report = false;
    bool strict = false;  // a warning fails the run and nothing is written
    bool json = false;    // the report as one JSON object
    bool check = false;   // read the table and its sources, report, render nothing
};

// The first setting that fails its check, named by its option or by the table and the
// setting's name; false when there is one.
bool NoBadSetting(const SettingsCheck& check, const std::string& tablePath) {
    if (check.ok) return true;
    const SettingNote& bad = check.errors.front();
    const std::string name = bad.fromOverride ? std::string(OptionName(bad.field))
                                              : tablePath + ": " + SettingName(bad.field);
    PrintError(name + ": " + bad.message);
    return false;
}

// Plays the written file; a signal stops the playback.
void Play(const std::string& path, const std::string& shownName) {
#if BRIMSOL_WITH_PLAYBACK
    WavePlayer player;
    std::string error;
    if (!player.Play(path, error)) {
        PrintWarning("cannot play " + shownName + ": " + error);
        return;
    }
    while (player.IsPlaying() && !g_cancel.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    player.Stop();
#else
    (void)path;
    (void)shownName;
#endif
}

// The JSON report of a run: the table and the output by their names as given (null where
// there is none), whether the output was written, the warnings, then `members` (the sound's
// or the check's keys, each begun with ",\n  ").
std::string JsonReport(const RenderRequest& request, bool written, const RunWarnings& warnings,
                       const std::string& members) {
    const auto name = [](const std::string& text) {
        return text.empty() ? std::string("null") : JsonString(text);
    };
    return "{\n  \"table\": " + name(request.tablePath) +
           ",\n  \"output\": " + name(request.outputPath) +
           ",\n  \"written\": " + (written ? "true" : "false") +
           ",\n  \"warnings\": " + warnings.Json() + members + "\n}\n";
}

// The status of a run that got to its end without a failure: under --strict, a warning
// fails it.
int FinishedExitCode(const RenderRequest& request, const RunWarnings& warnings) {
    return request.strict && !warnings.Empty() ? kExitStrictWarning : kExitWritten;
}

// "--strict: N warning(s); NAME was not written".
void PrintStrictRefusal(const RunWarnings& warnings, const std::string& shownName) {
    PrintError("--strict: " + std::to_string(warnings.Count()) +
               (warnings.Count() == 1 ? " warning; " : " warnings; ") + shownName +
               " was not written");
}

// The warnings of a render's result, in the order the program has always printed them.
void AddResultWarnings(const MakeWaveResult& result, const std::string& table,
                       RunWarnings& warnings) {
    for (const SourceWarning& warning : result.formatWarnings)
        warnings.Add(RunWarning{RunWarning::Kind::Format, table, warning.row, warning.file,
                                DescribeFormatWarning(warning)});
    for (const SourceWarning& warning : result.warnings)
        warnings.Add(RunWarning{RunWarning::Kind::Source, table, warning.row, warning.file,
                                DescribeSourceWarning(warning)});
}

// --check: the table's sources read as a render reads them, and nothing rendered: a render
// of no samples loads every row's sources and gives every warning of the full render.
int Check(const RenderRequest& request, const ToneDocument& document,
          const MakeWaveSettings& settings, RunWarnings& warnings) {
    MakeWaveProgress progress;
    progress.cancel = &g_cancel;
    std::int16_t none = 0;
    const MemoryRenderResult result = RenderToneTableInto(document.Table(), settings, &none, 0,
                                                          nullptr, progress, document.Folder());
    AddResultWarnings(result, request.tablePath, warnings);
    if (result.status == MakeWaveResult::Status::Cancelled || g_cancel.load()) {
        PrintError("cancelled; the check is incomplete");
        return CancelledExitCode();
    }
    if (result.status == MakeWaveResult::Status::Failed) {
        PrintError(result.message);
        return kExitNotWritten;
    }
    const std::string samples = std::to_string(SampleCountForDuration(settings.duration));
    const std::string rate = std::to_string(kSampleRate);
    const std::string duration = FormatFieldNumber(settings.duration);
    const std::string harmonicN = std::to_string(settings.harmonicN);
    const std::string volumeAdjust = FormatFieldNumber(settings.volumeAdjust);
    std::string text;
    if (request.json) {
        text =
            JsonReport(request, false, warnings,
                       ",\n  \"samples\": " + samples + ",\n  \"sample_rate\": " + rate +
                           ",\n  \"duration\": " + duration + ",\n  \"harmonic_n\": " + harmonicN +
                           ",\n  \"volume_adjust\": " + volumeAdjust);
    } else {
        text = "samples: " + samples + "\nsample_rate: " + rate + "\nduration: " + duration +
               "\nharmonic_n: " + harmonicN + "\nvolume_adjust: " + volumeAdjust +
               "\nwarnings: " + std::to_string(warnings.Count()) + "\n";
    }
    const int printed = PrintToStandardOutput(text, "report");
    return printed != kExitWritten ? printed : FinishedExitCode(request, warnings);
}

// Prints the report of the file at `path` (text, or JSON with the run's names and warnings);
// the status of the run, `otherwise` when the report went out whole.
int PrintReport(const RenderRequest& request, const std::string& path, const RunWarnings& warnings,
                int otherwise) {
    SoundReport report;
    std::string error;
    if (!MeasureWaveFile(path, report, error)) {
        PrintError("--report: " + error);
        return kExitNotWritten;
    }
    const std::string text =
        request.json ? JsonReport(request, true, warnings, FormatReportJsonMembers(report))
                     : FormatReportText(report);
    const int printed = PrintToStandardOutput(text, "report");
    if (printed != kExitWritten) return printed;
    if (const std::string failure = ReportError(report); !failure.empty()) {
        PrintError("--report: " + failure);
        return kExitNotWritten;
    }
    return otherwise;
}

int Render(const RenderRequest& request, RunWarnings& warnings) {
    ToneDocument document;
    ToneDocument::LoadResult table;
    if (request.tablePath == kStandardStream) {
        std::string text, error;
        switch (ReadStandardInput(text, error)) {
            case StdinRead::Done:
                table = document.LoadText(text, kStandardInputName);
                break;
            case StdinRead::Failed:
                PrintError(std::string("Cannot read ") + kStandardInputName + ": " + error);
                return kExitBadInput;
            case StdinRead::Cancelled:
                PrintError("cancelled; nothing was written");
                return CancelledExitCode();
        }
    } else {
        table = document.Load(request.tablePath);
    }
    if (!table.ok) {
        PrintError(table.error);
        return kExitBadInput;
    }
    // The table's settings apply where no option gave the value, each checked as its option
    // is. (Play Wave File is the desktop program's: brimsol-render plays only with --play.)
    const SettingsCheck checked = document.CheckedSettings(request.overrides);
    if (!NoBadSetting(checked, request.tablePath)) return kExitBadInput;
    for (const SettingNote& note : checked.warnings) {
        if (note.fromOverride) continue;  // warned about with the options
        warnings.Add(
            RunWarning{RunWarning::Kind::Setting,
                       request.tablePath,
                       0,
                       {},
                       request.tablePath + ": " + SettingName(note.field) + ": " + note.message});
    }
    MakeWaveSettings settings = checked.settings;
    settings.replaceLinkedFile = request.replaceLinkedFile;
    if (request.check) return Check(request, document, settings, warnings);

    const bool toStandardOutput = request.outputPath == kStandardStream;
    const std::string shownName = toStandardOutput ? "standard output" : request.outputPath;
    if (request.strict && !warnings.Empty()) {
        PrintStrictRefusal(warnings, shownName);
        if (request.report && request.json)
            PrintToStandardOutput(JsonReport(request, false, warnings, ""), "report");
        return kExitStrictWarning;
    }
    std::optional<UnnamedScratchFile> scratch;
    std::string writtenPath = request.outputPath;
    if (toStandardOutput) {
        scratch.emplace();
        if (!scratch->Exists()) {
            PrintError(scratch->Error());
            return kExitNotWritten;
        }
        writtenPath = scratch->ShownName();
        settings.outputDescriptor = scratch->Descriptor();
    }
    // Under --strict the file is written into the replacement's temporary file, which takes
    // the output's name only when the render gave no warning; the replacement is made first,
    // so that an unwritable output still fails before any rendering.
    std::optional<SafeFileReplacement> held;
    if (request.strict && !toStandardOutput) {
        SafeFileOptions options;
        options.replaceLinkedFile = request.replaceLinkedFile;
        options.leadingBytes = std::string(kUnfinishedWaveStart);
        held.emplace(request.outputPath, options);
        std::string reason;
        if (!held->Create(reason)) {
            PrintError(CannotWriteMessage(request.outputPath, reason));
            return kExitNotWritten;
        }
        settings.outputDescriptor = held->Descriptor();
    }

    ProgressLine progressLine(!request.quiet && ::isatty(STDERR_FILENO) == 1);
    MakeWaveProgress progress;
    progress.report = [&progressLine](double fraction) { progressLine.Show(fraction); };
    progress.cancel = &g_cancel;
    const MakeWaveResult result =
        MakeWaveFile(document.Table(), settings, writtenPath, progress, document.Folder());
    progressLine.End();

    AddResultWarnings(result, request.tablePath, warnings);
    switch (result.status) {
        case MakeWaveResult::Status::Written:
            break;
        case MakeWaveResult::Status::Cancelled:
            PrintError("cancelled; " + shownName + " was not written");
            return CancelledExitCode();
        case MakeWaveResult::Status::Failed:
            PrintError(result.message);
            return g_cancel.load() ? CancelledExitCode() : kExitNotWritten;
    }
    if (request.strict && !warnings.Empty()) {
        if (held) held->Discard();
        PrintStrictRefusal(warnings, shownName);
        if (request.report && request.json)
            PrintToStandardOutput(JsonReport(request, false, warnings, ""), "report");
        return kExitStrictWarning;
    }
    if (held) {
        std::string reason;
        if (g_cancel.load()) {
            PrintError("cancelled; " + shownName + " was not written");
            return CancelledExitCode();
        }
        if (!held->Commit(reason)) {
            PrintError(CannotWriteMessage(request.outputPath, reason));
            return kExitNotWritten;
        }
    }

    if (toStandardOutput) {
        std::string error;
        if (!CopyToStandardOutput(scratch->Descriptor(), error)) {
            if (g_readerGone) return kExitReaderGone;
            if (g_signal.load() != 0 && g_signal.load() != SIGPIPE) {
                PrintError("cancelled; standard output was not written in full");
                return CancelledExitCode();
            }
            PrintError("cannot write the wave file to standard output: " + error);
            return CancelledExitCode();
        }
    }
    if (request.report) {
        const int reported = PrintReport(request, writtenPath, warnings, kExitWritten);
        if (reported != kExitWritten) return reported;
    }
    if (request.play) Play(toStandardOutput ? scratch->ReopenPath() : writtenPath, shownName);
    return SignalExitCode(kExitWritten);  // a signal during --play
}

// --report FILE.wav alone: the report of any 16-bit mono wave file.
int ReportOnly(const std::string& path, bool json) {
    SoundReport report;
    std::string error;
    if (!MeasureWaveFile(path, report, error)) {
        PrintError(error);
        return kExitBadInput;
    }
    RenderRequest named;
    named.outputPath = path;
    const std::string text =
        json ? JsonReport(named, false, RunWarnings(), FormatReportJsonMembers(report))
             : FormatReportText(report);
    const int printed = PrintToStandardOutput(text, "report");
    if (printed != kExitWritten) return printed;
    if (const std::string failure = ReportError(report); !failure.empty()) {
        PrintError(failure);
        return kExitBadInput;
    }
    return kExitWritten;
}

// Every line of the help fits 80 columns: the option texts below are broken by hand, since
// CLI11 does not wrap them (it indents the lines after a break).
constexpr char kFooter[] =
    R"(TABLE and OUT may be "-": the table is then read from standard input (its
file names still name files in the current folder) and the wave file is written
to standard output, which must not be a terminal.

Examples:
  brimsol-render --template > table.csv
  brimsol-render table.csv -o tone.wav -d 2.5
  brimsol-render table.csv -o tone.wav --report
  brimsol-render --report tone.wav
  brimsol-render table.csv -o - | sox -t wav - -n stat
  brimsol-render table.csv --set-phases lowest-peak --write-table low.csv
  brimsol-render table.csv --set-harmonics rolloff:6 --write-table r.csv \
      -o r.wav --report
  cat table.csv | brimsol-render - -o tone.wav --volume-adjust -1
  brimsol-render table.csv --check --strict --json
  parallel --joblog jobs.log brimsol-render {} -o {.}.wav --strict -q ::: *.csv

Exit status:
  0      the wave file was written (--check: the table was read)
  1      it could not be written
  2      bad arguments or a bad table; nothing was written
  3      --strict and a warning: nothing was written
  128+N  signal N cancelled the render and nothing was written: 130 Ctrl+C
         (SIGINT), 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT, 141 SIGPIPE (also,
         silently, when the reader of standard output went away), 142 SIGALRM)";

// The command line as the options leave it.
struct CommandLine {
    CLI::App app{
        "Renders a tone table (CSV) into a mono wave file: 96 kHz 16-bit unless the\n"
        "table or the options choose another rate and format.",
        kProgram};
    RenderRequest request;
    std::string duration;
    std::string harmonicN;
    std::string volumeAdjust;
    std::string sampleRate, sampleFormat, mix, dither, ditherSeed, fadeIn, fadeOut, fadeShape;
    std::string reportFile;
    bool printTemplate = false;
    bool printVersion = false;
    CLI::Option* outputOption = nullptr;
    CLI::Option* reportOption = nullptr;
    RunWarnings warnings;
    TableDesignRequest design;  // --set-phases, --set-harmonics, --write-table
    // The values are checked as the dialog checks its fields, so every text reaches the check,
    // a negative one ("--volume-adjust -1") included. CLI11 gives an empty value
    // ("--duration=") no result and asks for one; that is reported as the field's own check
    // of an empty text.
    struct ValueOption {
        CLI::Option* option;
        FieldCheck (*check)(const std::string&);
    };
    std::vector<ValueOption> valueOptions;
};

void SetUpOptions(CommandLine& line) {
    CLI::App& app = line.app;
    app.allow_extras();  // surplus arguments are reported below, in the order given
    app.footer(kFooter);
    app.add_option("TABLE", line.request.tablePath,
                   "the tone table: CSV, its settings records then the\n"
                   "header row, or - for standard input")
        ->type_name("");
    line.outputOption = app.add_option("-o,--output", line.request.outputPath,
                                       "the wave file to write, or - for standard output")
                            ->type_name("FILE");
    const auto addValue = [&line](const char* names, std::string& value, const char* type,
                                  const char* help, FieldCheck (*check)(const std::string&)) {
        CLI::Option* option = line.app.add_option(names, value, help)
                                  ->type_name(type)
                                  ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        line.valueOptions.push_back(CommandLine::ValueOption{option, check});
    };
    addValue("-d,--duration", line.duration, "SECONDS",
             "length in seconds, 0.001 to 1000\n(default: the table's, else 1)",
             CheckDurationField);
    addValue(
        "--harmonic-n", line.harmonicN, "N",
        "the harmonic number N of the main frequency,\n1 to 100 (default: the table's, else 1)",
        CheckHarmonicNField);
    addValue("--volume-adjust", line.volumeAdjust, "X",
             "factor applied to every voice\n(default: the table's, else 1)",
             CheckVolumeAdjustField);
    addValue("--sample-rate", line.sampleRate, "HZ",
             "samples per second, 8000 to 384000\n(default: the table's, else 96000)",
             CheckSampleRateField);
    addValue("--format", line.sampleFormat, "16|24|float",
             "16-bit, 24-bit or 32-bit float\n(default: the table's, else 16)",
             CheckSampleFormatField);
    addValue("--mix", line.mix, "classic|precise",
             "classic: rounded after every partial;\nprecise: summed, rounded once", CheckMixField);
    addValue("--dither", line.dither, "none|tpdf",
             "TPDF dither before the one rounding\n(precise mix, 16 or 24 bits)", CheckDitherField);
    addValue("--dither-seed", line.ditherSeed, "N",
             "the dither's seed, 0 to 4294967295\n(default: the table's, else 1)",
             CheckDitherSeedField);
    addValue("--fade-in", line.fadeIn, "MS", "onset ramp in milliseconds, 0 to 1000000",
             CheckFadeField);
    addValue("--fade-out", line.fadeOut, "MS", "offset ramp in milliseconds, 0 to 1000000",
             CheckFadeField);
    addValue("--fade-shape", line.fadeShape, "cosine|linear", "raised cosine (default) or linear",
             CheckFadeShapeField);
    app.add_flag("-q,--quiet", line.request.quiet, "show no progress line");
    // A file with other hard links is refused by default: the file takes the new contents by
    // a rename, so the other links would go on naming the old ones (as with rsync, or cp
    // --remove-destination). Plain cp and sox write into the file, which no safe write can.
    app.add_flag("--replace-linked", line.request.replaceLinkedFile,
                 "replace an output file that has other hard links;\nthey keep the old contents");
    app.add_flag("--play", line.request.play,
#if BRIMSOL_WITH_PLAYBACK
                 "play the file once written and wait until it has\nplayed"
#else
                 "play the file once written (not in this build)"
#endif
    );
    line.reportOption = app.add_option("--report", line.reportFile,
                                       "print samples, peak, clamped samples, spectral\n"
                                       "peaks, RMS, crest factor and loudness of the\n"
                                       "written file, or of FILE alone, on standard output")
                            ->type_name("[FILE]")
                            ->expected(0, 1);
    app.add_flag("--strict", line.request.strict,
                 "treat every warning as a failure: exit 3 and write\n"
                 "nothing (a missing or unreadable source, a source\n"
                 "not in 16-bit PCM, ignored text after a number)");
    app.add_flag("--json", line.request.json,
                 "print the report of --report or --check as one\n"
                 "JSON object, with the table, output and warnings");
    app.add_flag("--check", line.request.check,
                 "read the table and its sources and report the\n"
                 "warnings, samples and settings; render and write\n"
                 "nothing (-o is optional)");
    app.add_flag("--template", line.printTemplate,
                 "print the start-up table as CSV on standard output");
    app.add_flag("-V,--version", line.printVersion, "print the version and exit");
    AddTableDesignOptions(app, line.design);
}

// Each step below gives the exit status when it ends the run, nothing when the run goes on.
using Outcome = std::optional<int>;

Outcome ParseOptions(CommandLine& line, int argc, char** argv) {
    try {
        line.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return PrintToStandardOutput(line.app.help(), "help");
    } catch (const CLI::CallForAllHelp&) {
        return PrintToStandardOutput(line.app.help("", CLI::AppFormatMode::All), "help");
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string what = e.what();
        for (const CommandLine::ValueOption& value : line.valueOptions) {
            const std::string name = value.option->get_name();
            if (what.rfind(name + ":", 0) == 0) {
                ReadField(name.c_str(), value.check(std::string()));
                return kExitBadInput;
            }
        }
        PrintUsageError(what);
        return kExitBadInput;
    } catch (const CLI::ParseError& e) {
        PrintUsageError(e.what());
        return kExitBadInput;
    }
    return std::nullopt;
}

// The options' values, checked before any table is read; a value read with text after its
// number dropped is warned about.
Outcome CheckValues(CommandLine& line) {
    const auto given = [&line](const char* option, const std::string& text) {
        return line.app.get_option(option)->count() > 0 ? std::optional<std::string>(text)
                                                        : std::nullopt;
    };
    SettingOverrides& overrides = line.request.overrides;
    overrides.duration = given("--duration", line.duration);
    overrides.harmonicN = given("--harmonic-n", line.harmonicN);
    overrides.volumeAdjust = given("--volume-adjust", line.volumeAdjust);
    overrides.sampleRate = given("--sample-rate", line.sampleRate);
    overrides.sampleFormat = given("--format", line.sampleFormat);
    overrides.mix = given("--mix", line.mix);
    overrides.dither = given("--dither", line.dither);
    overrides.ditherSeed = given("--dither-seed", line.ditherSeed);
    overrides.fadeIn = given("--fade-in", line.fadeIn);
    overrides.fadeOut = given("--fade-out", line.fadeOut);
    overrides.fadeShape = given("--fade-shape", line.fadeShape);
    SettingsCheck check = ToneDocument().CheckedSettings(overrides);
    // The settings together are checked once the table's own are known.
    std::erase_if(check.errors, [](const SettingNote& note) { return note.combination; });
    check.ok = check.errors.empty();
    if (!NoBadSetting(check, line.request.tablePath)) return kExitBadInput;
    for (const SettingNote& warning : check.warnings) {
        line.warnings.Add(
            RunWarning{RunWarning::Kind::Option,
                       {},
                       0,
                       {},
                       std::string(OptionName(warning.field)) + ": " + warning.message});
    }
    return std::nullopt;
}

Outcome RejectSurplusArguments(const CommandLine& line) {
    std::vector<std::string> surplus;
    bool literal = false;
    for (const std::string& arg : line.app.remaining()) {
        if (arg == "--" && !literal) {
            literal = true;
            continue;
        }
        surplus.push_back(Quote(arg));
    }
    if (surplus.empty()) return std::nullopt;
    std::string list;
    for (const std::string& arg : surplus) list += (list.empty() ? "" : " ") + arg;
    PrintUsageError(
        std::string(surplus.size() == 1 ? "this argument was" : "these arguments were") +
        " not expected: " + list);
    return kExitBadInput;
}

// What the options ask for as a whole: the template, a report alone, or a render with its
// table and output, which must not be the table itself.
Outcome CrossCheck(CommandLine& line) {
    if (const Outcome surplus = RejectSurplusArguments(line)) return surplus;
    RenderRequest& request = line.request;
    const bool outputGiven = line.outputOption->count() > 0;
    if (line.printTemplate && (!request.tablePath.empty() || outputGiven)) {
        PrintUsageError("--template takes no table and no output file");
        return kExitBadInput;
    }
    if (line.printTemplate)
        return PrintToStandardOutput(FormatToneTableCsv(ToneTable()), "template");
    if (line.reportOption->count() > 0) {
        // "--report TABLE -o OUT.wav": the value taken by --report is the table.
        if (!line.reportFile.empty() && request.tablePath.empty() && outputGiven) {
            request.tablePath = line.reportFile;
            line.reportFile.clear();
        }
        if (!line.reportFile.empty()) {
            if (!request.tablePath.empty() || outputGiven) {
                PrintUsageError("--report FILE takes no table and no output file");
                return kExitBadInput;
            }
            if (request.check) {
                PrintUsageError("--report FILE and --check do not go together");
                return kExitBadInput;
            }
            return ReportOnly(line.reportFile, request.json);
        }
        request.report = true;
    }
    if (line.design.Requested()) {  // the table is written first; -o then renders it
        const int status = RunTableDesign(line.design, line.app, request.tablePath,
                                          request.outputPath, request.report);
        if (status != kExitWritten || request.outputPath.empty()) return status;
        request.tablePath = line.design.writeTable;
    }
    if (request.tablePath.empty()) {
        PrintUsageError("a table file is required");
        return kExitBadInput;
    }
    if (request.check && (request.report || request.play)) {
        PrintUsageError(std::string("--check renders nothing to ") +
                        (request.report ? "report on" : "play"));
        return kExitBadInput;
    }
    if (request.json && !request.report && !request.check) {
        PrintUsageError("--json words the report: give --report or --check with it");
        return kExitBadInput;
    }
    if (request.outputPath.empty() && !request.check) {
        PrintUsageError("an output file is required: -o OUT.wav");
        return kExitBadInput;
    }

    // The names of standard output in /dev are what "-" is; a wave file cannot be replaced
    // in place there.
    if (request.outputPath == "/dev/stdout" || request.outputPath == "/dev/fd/1")
        request.outputPath = kStandardStream;
    if (request.tablePath == "/dev/stdin" || request.tablePath == "/dev/fd/0")
        request.tablePath = kStandardStream;
    if (request.report && request.outputPath == kStandardStream) {
        PrintUsageError("--report prints on standard output, which -o - takes for the wave file");
        return kExitBadInput;
    }
    if (request.outputPath == kStandardStream && ::isatty(STDOUT_FILENO) == 1 && !request.check) {
        PrintUsageError(
            "standard output is a terminal; redirect it, or name a file with -o, for the wave "
            "file");
        return kExitBadInput;
    }
    if (!request.outputPath.empty() && request.outputPath != kStandardStream &&
        IsTableFile(request.tablePath, request.outputPath)) {
        PrintError(OutputIsTableMessage(request.outputPath));
        return kExitBadInput;
    }
    return std::nullopt;
}

int Run(int argc, char** argv) {
    InstallSignalHandlers();
    CommandLine line;
    SetUpOptions(line);
    if (const Outcome parsed = ParseOptions(line, argc, argv)) return *parsed;
    if (line.printVersion) {
        return PrintToStandardOutput(std::string(kProgram) + " (Brimsol) " + BRIMSOL_VERSION + "\n",
                                     "version");
    }
    if (const Outcome checked = CheckValues(line)) return *checked;
    if (const Outcome crossChecked = CrossCheck(line)) return *crossChecked;
#if !BRIMSOL_WITH_PLAYBACK
    if (line.request.play) {
        PrintWarning("--play: this brimsol-render was built without playback");
        line.request.play = false;
    }
#endif
    return Render(line.request, line.warnings);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        PrintError(kMsgOutOfMemory);
        return kExitNotWritten;
    }
}

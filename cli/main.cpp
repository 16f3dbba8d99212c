// brimsol-render: renders a tone table given as CSV into a wave file.
//
//   brimsol-render TABLE -o OUT.wav [-d SECONDS] [--harmonic-n N] [--volume-adjust X]
//                  [-q] [--play] [--report]
//   brimsol-render --report FILE.wav
//   brimsol-render --template
//
// --report prints what the wave file holds as "key: value" lines on standard output: the
// file that was just written, or FILE.wav alone.
//
// TABLE "-" reads the table from standard input; OUT "-" writes the wave file to standard
// output (through an unnamed scratch file, since a wave file's header is finished last).
//
// Exit status: 0 when the file was written, 1 when it could not be, 2 for bad arguments or a
// bad table, 128 + N when signal N cancelled it (130 after Ctrl+C, 143 after SIGTERM).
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
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "BrimsolVersion.h"
#include "Report.h"
#include "ScratchFile.h"
#include "files/MessageText.h"
#include "job/DialogFields.h"
#include "job/MakeWaveJob.h"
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
constexpr int kExitSignalBase = 128;  // shells report a process ended by signal N as 128 + N
constexpr char kProgram[] = "brimsol-render";
constexpr char kStandardStream[] = "-";
constexpr char kStandardInputName[] = "standard input";
// A table is text of a few kilobytes; more than this from a pipe is not a table.
constexpr std::size_t kMaxTableBytes = 64u << 20;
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

// Writes all of `text` to standard output; false with the system's reason when it cannot.
bool WriteStandardOutput(const std::string& text, std::string& error) {
    std::cout.flush();
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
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
        PrintError(std::string("cannot write the ") + what + " to standard output: " + error);
        return kExitNotWritten;
    }
    return kExitWritten;
}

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
    struct stat output {};
    if (::stat(outputPath.c_str(), &output) != 0) return false;
    struct stat table {};
    const int got = tablePath == kStandardStream ? ::fstat(STDIN_FILENO, &table)
                                                 : ::stat(tablePath.c_str(), &table);
    return got == 0 && S_ISREG(table.st_mode) && output.st_dev == table.st_dev &&
           output.st_ino == table.st_ino;
}

bool ReadField(const char* option, const FieldCheck& check) {
    if (check.ok) return true;
    PrintError(std::string(option) + ": " + check.message);
    return false;
}

// A value whose number is followed by text that the check ignores ("1,5" is read as 1).
void WarnAboutIgnoredText(const char* option, const std::string& text, const std::string& readAs) {
    const std::string warning = IgnoredTextWarning(text, readAs);
    if (!warning.empty()) PrintWarning(std::string(option) + ": " + warning);
}

struct RenderRequest {
    std::string tablePath;
    std::string outputPath;
    MakeWaveSettings settings;
    bool quiet = false;
    bool play = false;
    bool report = false;
    // Which of the settings an option gave; the others come from the table file.
    bool durationGiven = false;
    bool harmonicNGiven = false;
    bool volumeAdjustGiven = false;
};

// The settings stored in the table apply where no option gave the value; each is checked as
// its option is, and a bad one is named by the table and the setting. (Play Wave File is
// the desktop program's: brimsol-render plays only with --play.)
bool ApplyTableSettings(const TableSettings& stored, const RenderRequest& request,
                        MakeWaveSettings& settings) {
    const auto check = [&request](const std::optional<std::string>& text, bool given,
                                  const char* name, FieldCheck (*fieldCheck)(const std::string&),
                                  FieldCheck& result) {
        if (given || !text || text->empty()) return true;
        result = fieldCheck(*text);
        return ReadField((request.tablePath + ": " + name).c_str(), result);
    };
    FieldCheck duration, harmonicN, volumeAdjust;
    if (!check(stored.duration, request.durationGiven, kSettingDuration, CheckDurationField,
               duration) ||
        !check(stored.harmonicN, request.harmonicNGiven, kSettingHarmonicN, CheckHarmonicNField,
               harmonicN) ||
        !check(stored.volumeAdjust, request.volumeAdjustGiven, kSettingVolumeAdjust,
               CheckVolumeAdjustField, volumeAdjust)) {
        return false;
    }
    if (duration.ok) settings.duration = duration.number;
    if (harmonicN.ok) settings.harmonicN = harmonicN.integer;
    if (volumeAdjust.ok) settings.volumeAdjust = volumeAdjust.number;
    return true;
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

int Render(const RenderRequest& request) {
    CsvReadResult table;
    if (request.tablePath == kStandardStream) {
        std::string text, error;
        switch (ReadStandardInput(text, error)) {
            case StdinRead::Done:
                table = ParseToneTableCsv(text, kStandardInputName);
                break;
            case StdinRead::Failed:
                PrintError(std::string("Cannot read ") + kStandardInputName + ": " + error);
                return kExitBadInput;
            case StdinRead::Cancelled:
                PrintError("cancelled; nothing was written");
                return CancelledExitCode();
        }
    } else {
        table = ReadToneTableCsv(request.tablePath);
    }
    if (!table.ok) {
        PrintError(table.error);
        return kExitBadInput;
    }
    MakeWaveSettings settings = request.settings;
    if (!ApplyTableSettings(table.settings, request, settings)) return kExitBadInput;
    // Relative wave file names are the table's own: they resolve against its folder.
    const std::string tableFolder =
        request.tablePath == kStandardStream
            ? std::string()
            : std::filesystem::path(request.tablePath).parent_path().string();

    const bool toStandardOutput = request.outputPath == kStandardStream;
    std::optional<UnnamedScratchFile> scratch;
    std::string writtenPath = request.outputPath;
    const std::string shownName = toStandardOutput ? "standard output" : request.outputPath;
    if (toStandardOutput) {
        scratch.emplace();
        if (!scratch->Exists()) {
            PrintError(scratch->Error());
            return kExitNotWritten;
        }
        writtenPath = scratch->ShownName();
        settings.outputDescriptor = scratch->Descriptor();
    }

    ProgressLine progressLine(!request.quiet && ::isatty(STDERR_FILENO) == 1);
    MakeWaveProgress progress;
    progress.report = [&progressLine](double fraction) { progressLine.Show(fraction); };
    progress.cancel = &g_cancel;
    const MakeWaveResult result =
        MakeWaveFile(table.table, settings, writtenPath, progress, tableFolder);
    progressLine.End();

    for (const SourceWarning& warning : result.formatWarnings)
        PrintWarning(DescribeFormatWarning(warning));
    for (const SourceWarning& warning : result.warnings)
        PrintWarning(DescribeSourceWarning(warning));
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

    if (toStandardOutput) {
        std::string error;
        if (!CopyToStandardOutput(scratch->Descriptor(), error)) {
            if (g_signal.load() != 0 && g_signal.load() != SIGPIPE) {
                PrintError("cancelled; standard output was not written in full");
                return CancelledExitCode();
            }
            PrintError("cannot write the wave file to standard output: " + error);
            return CancelledExitCode();  // 141 when the reader went away (SIGPIPE)
        }
    }
    if (request.report) {
        std::string error;
        if (!ReportOnWaveFile(writtenPath, std::cout, error)) {
            PrintError("--report: " + error);
            return kExitNotWritten;
        }
    }
    if (request.play) Play(toStandardOutput ? scratch->ReopenPath() : writtenPath, shownName);
    return SignalExitCode(kExitWritten);  // a signal during --play
}

// --report FILE.wav alone: the report of any 16-bit mono wave file.
int ReportOnly(const std::string& path) {
    std::string error;
    if (!ReportOnWaveFile(path, std::cout, error)) {
        PrintError(error);
        return kExitBadInput;
    }
    return kExitWritten;
}

constexpr char kFooter[] =
    R"(TABLE and OUT may be "-": the table is then read from standard input (its
file names still name files in the current folder) and the wave file is written to
standard output, which must not be a terminal.

Examples:
  brimsol-render --template > table.csv
  brimsol-render table.csv -o tone.wav -d 2.5
  brimsol-render table.csv -o tone.wav --report
  brimsol-render --report tone.wav
  brimsol-render table.csv -o - | sox -t wav - -n stat
  cat table.csv | brimsol-render - -o tone.wav --volume-adjust -1

Exit status:
  0      the wave file was written
  1      it could not be written
  2      bad arguments or a bad table; nothing was written
  128+N  signal N cancelled the render and nothing was written: 130 Ctrl+C (SIGINT),
         143 SIGTERM, 129 SIGHUP, 131 SIGQUIT, 141 SIGPIPE, 142 SIGALRM)";

int Run(int argc, char** argv) {
    InstallSignalHandlers();

    CLI::App app{"Renders a tone table (CSV) into a 96 kHz mono 16-bit wave file.", kProgram};
    app.allow_extras();  // surplus arguments are reported below, in the order given
    app.footer(kFooter);
    RenderRequest request;
    std::string duration = "1";
    std::string harmonicN = "1";
    std::string volumeAdjust = "1";
    bool printTemplate = false;
    bool printVersion = false;

    app.add_option(
           "TABLE", request.tablePath,
           "the tone table: CSV, its settings records then the header row, or - for standard input")
        ->type_name("");
    auto* outputOption = app.add_option("-o,--output", request.outputPath,
                                        "the wave file to write, or - for standard output")
                             ->type_name("FILE");
    // The values are checked as the dialog checks its fields, so every text reaches the check,
    // a negative one ("--volume-adjust -1") included. CLI11 gives an empty value
    // ("--duration=") no result and asks for one; that is reported as the field's own check
    // of an empty text.
    struct ValueOption {
        CLI::Option* option;
        std::string* text;
        FieldCheck (*check)(const std::string&);
    };
    std::vector<ValueOption> valueOptions;
    const auto addValue = [&app, &valueOptions](const char* names, std::string& value,
                                                const char* type, const char* help,
                                                FieldCheck (*check)(const std::string&)) {
        CLI::Option* option = app.add_option(names, value, help)
                                  ->type_name(type)
                                  ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        valueOptions.push_back(ValueOption{option, &value, check});
    };
    addValue("-d,--duration", duration, "SECONDS",
             "length in seconds, 0.001 to 1000 (default: the table's, else 1)", CheckDurationField);
    addValue("--harmonic-n", harmonicN, "N",
             "the harmonic number N of the main frequency, 1 to 100 (default: the table's, else 1)",
             CheckHarmonicNField);
    addValue("--volume-adjust", volumeAdjust, "X",
             "factor applied to every voice (default: the table's, else 1)",
             CheckVolumeAdjustField);
    app.add_flag("-q,--quiet", request.quiet, "show no progress line");
    // A file with other hard links is refused by default: the file takes the new contents by
    // a rename, so the other links would go on naming the old ones (as with rsync, or cp
    // --remove-destination). Plain cp and sox write into the file, which no safe write can.
    app.add_flag("--replace-linked", request.settings.replaceLinkedFile,
                 "replace an output file that has other hard links; they keep the old contents");
    app.add_flag("--play", request.play,
#if BRIMSOL_WITH_PLAYBACK
                 "play the file once written and wait until it has played"
#else
                 "play the file once written (not in this build)"
#endif
    );
    std::string reportFile;
    auto* reportOption =
        app.add_option("--report", reportFile,
                       "print samples, peak, clamped samples and spectral peaks of the written "
                       "file, or of FILE alone, on standard output")
            ->type_name("[FILE]")
            ->expected(0, 1);
    app.add_flag("--template", printTemplate, "print the start-up table as CSV on standard output");
    app.add_flag("-V,--version", printVersion, "print the version and exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return PrintToStandardOutput(app.help(), "help");
    } catch (const CLI::CallForAllHelp&) {
        return PrintToStandardOutput(app.help("", CLI::AppFormatMode::All), "help");
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string what = e.what();
        for (const ValueOption& value : valueOptions) {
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

    if (printVersion) {
        return PrintToStandardOutput(std::string(kProgram) + " (Brimsol) " + BRIMSOL_VERSION + "\n",
                                     "version");
    }
    const FieldCheck durationCheck = CheckDurationField(duration);
    const FieldCheck harmonicCheck = CheckHarmonicNField(harmonicN);
    const FieldCheck volumeCheck = CheckVolumeAdjustField(volumeAdjust);
    if (!ReadField("--duration", durationCheck) || !ReadField("--harmonic-n", harmonicCheck) ||
        !ReadField("--volume-adjust", volumeCheck)) {
        return kExitBadInput;
    }
    WarnAboutIgnoredText("--duration", duration, FormatFieldNumber(durationCheck.number));
    WarnAboutIgnoredText("--harmonic-n", harmonicN, std::to_string(harmonicCheck.integer));
    WarnAboutIgnoredText("--volume-adjust", volumeAdjust, FormatFieldNumber(volumeCheck.number));
    request.settings.duration = durationCheck.number;
    request.settings.harmonicN = harmonicCheck.integer;
    request.settings.volumeAdjust = volumeCheck.number;
    request.durationGiven = app.get_option("--duration")->count() > 0;
    request.harmonicNGiven = app.get_option("--harmonic-n")->count() > 0;
    request.volumeAdjustGiven = app.get_option("--volume-adjust")->count() > 0;

    std::vector<std::string> surplus;
    bool literal = false;
    for (const std::string& arg : app.remaining()) {
        if (arg == "--" && !literal) {
            literal = true;
            continue;
        }
        surplus.push_back(Quote(arg));
    }
    if (!surplus.empty()) {
        std::string list;
        for (const std::string& arg : surplus) list += (list.empty() ? "" : " ") + arg;
        PrintUsageError(
            std::string(surplus.size() == 1 ? "this argument was" : "these arguments were") +
            " not expected: " + list);
        return kExitBadInput;
    }
    if (printTemplate && (!request.tablePath.empty() || outputOption->count() > 0)) {
        PrintUsageError("--template takes no table and no output file");
        return kExitBadInput;
    }
    if (printTemplate) return PrintToStandardOutput(FormatToneTableCsv(ToneTable()), "template");
    if (reportOption->count() > 0) {
        // "--report TABLE -o OUT.wav": the value taken by --report is the table.
        if (!reportFile.empty() && request.tablePath.empty() && outputOption->count() > 0) {
            request.tablePath = reportFile;
            reportFile.clear();
        }
        if (!reportFile.empty()) {
            if (!request.tablePath.empty() || outputOption->count() > 0) {
                PrintUsageError("--report FILE takes no table and no output file");
                return kExitBadInput;
            }
            return ReportOnly(reportFile);
        }
        request.report = true;
    }
    if (request.tablePath.empty()) {
        PrintUsageError("a table file is required");
        return kExitBadInput;
    }
    if (request.outputPath.empty()) {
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
    if (request.outputPath == kStandardStream && ::isatty(STDOUT_FILENO) == 1) {
        PrintUsageError(
            "standard output is a terminal; redirect it, or name a file with -o, for the wave "
            "file");
        return kExitBadInput;
    }
    if (request.outputPath != kStandardStream &&
        IsTableFile(request.tablePath, request.outputPath)) {
        PrintError("the output file " + Quote(request.outputPath) +
                   " is the table file; writing it would destroy the table");
        return kExitBadInput;
    }
#if !BRIMSOL_WITH_PLAYBACK
    if (request.play) {
        PrintWarning("--play: this brimsol-render was built without playback");
        request.play = false;
    }
#endif
    return Render(request);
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

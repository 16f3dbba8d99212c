/*
 * Implements the command line's table-design mode. AddTableDesignOptions registers --set-phases,
 * --set-harmonics and --write-table on the app. Requested tells whether any of them was given, and
 * RunTableDesign does the work. RunTableDesign parses the scheme and series, rejects bad option
 * combinations and file clashes, and reads the tone table from a file or standard input. It then
 * merges command-line settings, applies the harmonic series and then the phase scheme to the
 * design rows, and rebases the wave file names to the written table's folder. Finally it writes
 * the CSV to standard output or to a file.
 */
#include "TableDesign.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "design/HarmonicSeries.h"
#include "design/PhaseScheme.h"
#include "design/TableDesign.h"
#include "files/MessageText.h"
#include "files/SafeFile.h"
#include "job/DialogFields.h"
#include "table/ToneTableCsv.h"
#include "table/WaveFileNames.h"

namespace brimsol {

namespace {

// Exit codes: 0 when the table was written, 1 when writing it failed, 2 for usage errors and bad
// input.
constexpr int kExitWritten = 0;
constexpr int kExitNotWritten = 1;
constexpr int kExitBadInput = 2;
constexpr char kProgram[] = "brimsol-render";
constexpr char kStandardStream[] = "-";
constexpr char kStandardInputName[] = "standard input";

void PrintError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
}

int UsageError(const std::string& message) {
    PrintError(message);
    std::cerr << "Try '" << kProgram << " --help' for more information.\n";
    return kExitBadInput;
}

std::string Quote(const std::string& text) {
    return "\"" + MessageText(text) + "\"";
}

bool IsStandardOutput(const std::string& path) {
    // /dev/stdout and /dev/fd/1 are treated as "-", so all three name standard output.
    return path == kStandardStream || path == "/dev/stdout" || path == "/dev/fd/1";
}

// True when both paths are the same text or name one existing file.
bool SameFileOrPath(const std::string& a, const std::string& b) {
    // Equal text covers a file that does not exist yet. SameFile covers two different spellings of
    // one existing file.
    return a == b || SameFile(a, b);
}

// The whole of standard input, up to the largest table.
bool ReadStandardInput(std::string& text, std::string& error) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        // The size is checked before appending, so `text` never grows past kMaxToneTableBytes.
        // Shifting by 20 states the limit in whole megabytes.
        if (text.size() + static_cast<std::size_t>(n) > kMaxToneTableBytes) {
            error = "a table is at most " + std::to_string(kMaxToneTableBytes >> 20) + " MB";
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The value an option gave, when it was given.
const CLI::Option* GivenOption(const CLI::App& app, const char* name) {
    const CLI::Option* option = app.get_option_no_throw(name);
    // A count of zero means the option is registered but was not given on this command line.
    return option != nullptr && option->count() > 0 ? option : nullptr;
}

// The settings the written table keeps: the table's own, and where --duration,
// --harmonic-n or --volume-adjust was given, that value as the render uses it. Also the
// harmonic number N the designs use. False, with the message printed, for a bad setting in
// the table.
bool ChooseSettings(const CLI::App& app, const std::string& tableName, TableSettings& settings,
                    std::int32_t& harmonicN) {
    // A given value replaces the table's own, rewritten through FormatFieldNumber so the written
    // table holds it in one form.
    if (const CLI::Option* option = GivenOption(app, "--duration"))
        settings.duration = FormatFieldNumber(CheckDurationField(option->as<std::string>()).number);
    if (const CLI::Option* option = GivenOption(app, "--volume-adjust")) {
        settings.volumeAdjust =
            FormatFieldNumber(CheckVolumeAdjustField(option->as<std::string>()).number);
    }
    if (const CLI::Option* option = GivenOption(app, "--harmonic-n"))
        settings.harmonicN = std::to_string(CheckHarmonicNField(option->as<std::string>()).integer);
    // N is 1 unless the table or --harmonic-n sets it. An empty setting counts as unset.
    harmonicN = 1;
    if (settings.harmonicN && !settings.harmonicN->empty()) {
        const FieldCheck check = CheckHarmonicNField(*settings.harmonicN);
        if (!check.ok) {
            PrintError(tableName + ": " + kSettingHarmonicN + ": " + check.message);
            return false;
        }
        harmonicN = check.integer;
    }
    return true;
}

std::string AbsoluteFolderOf(const std::string& path) {
    std::error_code ec;
    // A standard stream has no folder of its own, so the current directory stands as its folder.
    const std::filesystem::path folder = path == kStandardStream || IsStandardOutput(path)
                                             ? std::filesystem::current_path(ec)
                                             : std::filesystem::absolute(path, ec).parent_path();
    // Normalizing drops "." and ".." parts: "/a/./b/../c" becomes "/a/c".
    return folder.lexically_normal().string();
}

}  // namespace

bool TableDesignRequest::Requested() const {
    // The null checks let this be called before AddTableDesignOptions has set the pointers.
    return (phasesOption != nullptr && phasesOption->count() > 0) ||
           (harmonicsOption != nullptr && harmonicsOption->count() > 0) ||
           (writeTableOption != nullptr && writeTableOption->count() > 0);
}

// The help's texts are broken by hand to fit 80 columns; the messages name the same values
// from kPhaseSchemeNames and kHarmonicSeriesNames.
void AddTableDesignOptions(CLI::App& app, TableDesignRequest& design) {
    // TakeLast keeps only the last value when an option is repeated.
    design.phasesOption = app.add_option("--set-phases", design.phases,
                                         "set the phases of every row by a scheme: sine,\n"
                                         "cosine, alternating, random:SEED,\n"
                                         "schroeder+, schroeder-, newman, lowest-peak\n"
                                         "(needs --write-table)")
                              ->type_name("SCHEME")
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    design.harmonicsOption = app.add_option("--set-harmonics", design.harmonics,
                                            "set the harmonics of every row relative to its\n"
                                            "Main Volume: equal, sawtooth, square, triangle,\n"
                                            "rolloff:DB, odd, even (DB: dB per octave; needs\n"
                                            "--write-table)")
                                 ->type_name("SERIES")
                                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    design.writeTableOption = app.add_option("--write-table", design.writeTable,
                                             "write the table, with the phases and harmonics\n"
                                             "set, to FILE (or - for standard output); renders\n"
                                             "nothing unless -o is given too")
                                  ->type_name("FILE")
                                  ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

int RunTableDesign(const TableDesignRequest& design, const CLI::App& app,
                   const std::string& tablePath, const std::string& outputPath, bool report) {
    // The option pointers are dereferenced without checks, so AddTableDesignOptions must already
    // have run on this app.
    const bool setPhases = design.phasesOption->count() > 0;
    const bool setHarmonics = design.harmonicsOption->count() > 0;
    std::optional<PhaseScheme> scheme;
    std::optional<HarmonicSeries> series;
    if (setPhases) {
        scheme = ParsePhaseScheme(design.phases);
        if (!scheme) {
            return UsageError("--set-phases: " + Quote(design.phases) +
                              " is not a phase scheme; it takes one of " + kPhaseSchemeNames);
        }
    }
    if (setHarmonics) {
        series = ParseHarmonicSeries(design.harmonics);
        if (!series) {
            return UsageError("--set-harmonics: " + Quote(design.harmonics) +
                              " is not a harmonic series; it takes one of " + kHarmonicSeriesNames);
        }
    }
    // With no --write-table, the message names whichever design option was given, --set-phases
    // first.
    if (design.writeTableOption->count() == 0 || design.writeTable.empty()) {
        if (!setPhases && !setHarmonics) return UsageError("--write-table needs a file name");
        return UsageError(std::string(setPhases ? "--set-phases" : "--set-harmonics") +
                          " needs --write-table OUT.csv for the table it makes");
    }
    // The device names of standard input are mapped to "-", so they are read through
    // ReadStandardInput and called "standard input" in messages.
    const std::string source =
        tablePath == "/dev/stdin" || tablePath == "/dev/fd/0" ? kStandardStream : tablePath;
    if (source.empty()) return UsageError("a table file is required");
    // -o renders from the written table, so that table must be a file rather than standard output.
    if (!outputPath.empty() && IsStandardOutput(design.writeTable)) {
        return UsageError(
            "--write-table - takes standard output, and -o renders from the written table; "
            "name a file for the table");
    }
    if (!outputPath.empty() && SameFileOrPath(outputPath, design.writeTable)) {
        return UsageError("--write-table and -o name the same file " + Quote(design.writeTable));
    }
    // Skipped when the output is standard output or the table comes from standard input, since
    // neither leaves a file that could clash.
    if (!outputPath.empty() && !IsStandardOutput(outputPath) && source != kStandardStream &&
        SameFileOrPath(outputPath, source)) {
        PrintError("the output file " + Quote(outputPath) +
                   " is the table file; writing it would destroy the table");
        return kExitBadInput;
    }
    if (report && outputPath.empty())
        return UsageError("--report reports on the wave file: give -o OUT.wav too");

    CsvReadResult read;
    if (source == kStandardStream) {
        std::string text, error;
        if (!ReadStandardInput(text, error)) {
            PrintError(std::string("Cannot read ") + kStandardInputName + ": " + error);
            return kExitBadInput;
        }
        read = ParseToneTableCsv(text, kStandardInputName);
    } else {
        read = ReadToneTableCsv(source);
    }
    if (!read.ok) {
        PrintError(read.error);
        return kExitBadInput;
    }
    TableSettings settings = read.settings;
    std::int32_t harmonicN = 1;
    if (!ChooseSettings(app, source == kStandardStream ? kStandardInputName : source, settings,
                        harmonicN)) {
        return kExitBadInput;
    }

    // The design works on a copy, leaving read.table as it was read.
    ToneTable designed = read.table;
    const std::vector<int> rows = DesignRows(designed);
    // The harmonic series is applied first. The phase scheme then works on the table as the series
    // left it.
    if (series) {
        const TableDesignResult result = HarmonicSeriesChanges(designed, rows, *series);
        if (!result.ok) {
            PrintError("--set-harmonics " + HarmonicSeriesText(*series) + ": " + result.error);
            return kExitBadInput;
        }
        ApplyCellChanges(designed, result.changes);
    }
    if (scheme) {
        const TableDesignResult result = PhaseSchemeChanges(designed, rows, *scheme, harmonicN);
        if (!result.ok) {
            PrintError("--set-phases " + PhaseSchemeText(*scheme) + ": " + result.error);
            return kExitBadInput;
        }
        ApplyCellChanges(designed, result.changes);
    }
    // The written table names the same wave files from its own folder.
    designed = RebaseWaveFileNames(designed, AbsoluteFolderOf(source),
                                   AbsoluteFolderOf(design.writeTable));

    if (IsStandardOutput(design.writeTable)) {
        std::cout << FormatToneTableCsv(designed, settings) << std::flush;
        // The stream is checked after the flush, so a failed write to standard output is caught.
        if (!std::cout) {
            PrintError("cannot write the table to standard output");
            return kExitNotWritten;
        }
        return kExitWritten;
    }
    SafeFileOptions options;
    // Set only when --replace-linked was given. Otherwise the SafeFileOptions default holds.
    if (const CLI::Option* linked = GivenOption(app, "--replace-linked"))
        options.replaceLinkedFile = linked->as<bool>();
    std::string error;
    if (!WriteToneTableCsv(designed, settings, design.writeTable, error, options)) {
        PrintError(error);
        return kExitNotWritten;
    }
    return kExitWritten;
}

}  // namespace brimsol

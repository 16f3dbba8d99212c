// brimsol-render: renders a tone table given as CSV into a wave file.
//
//   brimsol-render TABLE.csv -o OUT.wav [--duration SECONDS] [--harmonic-n N]
//                  [--volume-adjust X] [--quiet] [--play]
//   brimsol-render --template
//
// Exit status: 0 when the file was written, 1 when it could not be, 2 for bad arguments or a
// bad table.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "audio/WavePlayer.h"
#include "job/DialogFields.h"
#include "job/MakeWaveJob.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

namespace {

using namespace brimsol;

constexpr int kExitWritten = 0;
constexpr int kExitNotWritten = 1;
constexpr int kExitBadInput = 2;
constexpr char kProgram[] = "brimsol-render";

std::atomic<bool> g_cancel{false};

extern "C" void OnInterrupt(int) {
    g_cancel.store(true);
}

void PrintError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
}

// The options that take a value are taken out of the arguments here, before CLI11 sees
// them, so that a value beginning with '-' ("--volume-adjust -1") is never taken for an
// option and an empty value ("--duration=") reaches the field check. CLI11 still lists them
// in --help. The last of repeated options wins.
struct ValueOptions {
    std::map<std::string, std::string> values;  // by long name
    std::vector<std::string> rest;              // everything else, in order
};

ValueOptions ExtractValueOptions(int argc, char** argv) {
    static const char* const kNames[] = {"--duration", "--harmonic-n", "--volume-adjust",
                                         "--output"};
    ValueOptions options;
    bool literal = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (literal || arg == "--") {
            literal = true;
            options.rest.push_back(arg);
            continue;
        }
        bool taken = false;
        for (const std::string name : kNames) {
            if ((arg == name || (name == "--output" && arg == "-o")) && i + 1 < argc) {
                options.values[name] = argv[++i];
                taken = true;
            } else if (arg.rfind(name + "=", 0) == 0) {
                options.values[name] = arg.substr(name.size() + 1);
                taken = true;
            } else if (name == "--output" && arg.size() > 2 && arg.rfind("-o", 0) == 0) {
                options.values[name] = arg.substr(2);  // "-oOUT.wav"
                taken = true;
            }
            if (taken) break;
        }
        if (!taken) options.rest.push_back(arg);
    }
    return options;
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

int PrintTemplate() {
    const std::string csv = FormatToneTableCsv(ToneTable());
    std::cout << csv << std::flush;
    if (!std::cout) {
        PrintError("cannot write the template to standard output");
        return kExitNotWritten;
    }
    return kExitWritten;
}

bool ReadField(const char* option, const FieldCheck& check) {
    if (check.ok) return true;
    PrintError(std::string(option) + ": " + check.message);
    return false;
}

int Render(const std::string& tablePath, const std::string& outputPath,
           const MakeWaveSettings& settings, bool quiet, bool play) {
    const CsvReadResult table = ReadToneTableCsv(tablePath);
    if (!table.ok) {
        PrintError(table.error);
        return kExitBadInput;
    }

    ProgressLine progressLine(!quiet && ::isatty(STDERR_FILENO) == 1);
    MakeWaveProgress progress;
    progress.report = [&progressLine](double fraction) { progressLine.Show(fraction); };
    progress.cancel = &g_cancel;

    // Ctrl+C stops the job between blocks, so that no temporary file is left behind.
    auto* previousInt = std::signal(SIGINT, OnInterrupt);
    auto* previousTerm = std::signal(SIGTERM, OnInterrupt);
    const MakeWaveResult result = MakeWaveFile(table.table, settings, outputPath, progress);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    progressLine.End();

    for (const SourceWarning& warning : result.warnings) {
        PrintError("warning: row " + std::to_string(warning.row) + ", column \"" +
                   ToneTable::HeaderText(warning.column) + "\": cannot read \"" + warning.file +
                   "\": " + warning.reason);
    }
    switch (result.status) {
        case MakeWaveResult::Status::Written:
            break;
        case MakeWaveResult::Status::Cancelled:
            PrintError("cancelled; " + outputPath + " was not written");
            return kExitNotWritten;
        case MakeWaveResult::Status::Failed:
            PrintError(result.message);
            return kExitNotWritten;
    }

    if (play) {
        WavePlayer player;
        std::string error;
        if (player.Play(outputPath, error)) {
            player.WaitUntilDone();
        } else {
            PrintError("warning: cannot play " + outputPath + ": " + error);
        }
    }
    return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Renders a tone table (CSV) into a 96 kHz mono 16-bit wave file.", kProgram};
    std::string tablePath;
    std::string outputPath;
    std::string duration = "1";
    std::string harmonicN = "1";
    std::string volumeAdjust = "1";
    bool quiet = false;
    bool play = false;
    bool printTemplate = false;

    auto* tableOption =
        app.add_option("TABLE", tablePath, "the tone table, CSV with the header row first");
    auto* outputOption = app.add_option("-o,--output", outputPath, "the wave file to write");
    app.add_option("--duration", duration, "length in seconds, 0.001 to 1000 (default 1)");
    app.add_option("--harmonic-n", harmonicN,
                   "the harmonic number N of the main frequency, 1 to 100 (default 1)");
    app.add_option("--volume-adjust", volumeAdjust, "factor applied to every voice (default 1)");
    app.add_flag("--quiet", quiet, "show no progress line");
    app.add_flag("--play", play, "play the file once written and wait until it has played");
    app.add_flag("--template", printTemplate, "print the start-up table as CSV on standard output")
        ->excludes(tableOption)
        ->excludes(outputOption);

    ValueOptions values = ExtractValueOptions(argc, argv);
    std::vector<std::string> args = values.rest;
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        PrintError(e.what());
        return kExitBadInput;
    }
    const auto take = [&values](const char* name, std::string& value) {
        const auto found = values.values.find(name);
        if (found != values.values.end()) value = found->second;
    };
    take("--duration", duration);
    take("--harmonic-n", harmonicN);
    take("--volume-adjust", volumeAdjust);
    take("--output", outputPath);

    if (printTemplate && (!tablePath.empty() || values.values.count("--output"))) {
        PrintError("--template takes no table and no output file");
        return kExitBadInput;
    }
    if (printTemplate) return PrintTemplate();
    if (tablePath.empty()) {
        PrintError("a table file is required (see --help)");
        return kExitBadInput;
    }
    if (outputPath.empty()) {
        PrintError("an output file is required: -o OUT.wav");
        return kExitBadInput;
    }

    const FieldCheck durationCheck = CheckDurationField(duration);
    const FieldCheck harmonicCheck = CheckHarmonicNField(harmonicN);
    const FieldCheck volumeCheck = CheckVolumeAdjustField(volumeAdjust);
    if (!ReadField("--duration", durationCheck) || !ReadField("--harmonic-n", harmonicCheck) ||
        !ReadField("--volume-adjust", volumeCheck)) {
        return kExitBadInput;
    }
    MakeWaveSettings settings;
    settings.duration = durationCheck.number;
    settings.harmonicN = harmonicCheck.integer;
    settings.volumeAdjust = volumeCheck.number;
    return Render(tablePath, outputPath, settings, quiet, play);
}

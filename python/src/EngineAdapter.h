// Everything the Python module asks of the engine, in the module's own plain types: tables as
// rows of cell texts, settings as the texts a table file or a keyword gives, samples as int16
// arrays. The bindings (Module.cpp) include no engine header; this pair is the one place that
// calls the engine, so that a change of the engine's entry points changes one file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brimsol::python {

/// A table as its file holds it: the voice rows (row 1 first), each up to 54 cell texts, and
/// the settings records that the file gives (empty where it gives none).
struct TableText {
    std::vector<std::vector<std::string>> rows;
    std::optional<std::string> duration;
    std::optional<std::string> harmonicN;
    std::optional<std::string> volumeAdjust;
    std::optional<bool> playWaveFile;
};

struct TableRead {
    bool ok = false;
    TableText table;
    std::string error;  // the program's message, naming the file, line, row and column
};

int ColumnCount();
int HarmonicCount();
std::string HeaderText(int column);
/// The setting names of a table file: "Duration (in seconds)" and the others, in file order.
std::vector<std::string> SettingNames();

/// Empty when `text` may stand in `column` of a table file (the check a file's cells pass on
/// reading); else the message: row 2, column "Main Frequency": "abc" is not accepted. Main
/// Frequency takes a number from 0.00001 to below 50000 (Hz). A row of 0 is left out.
std::string CheckCell(int row, int column, const std::string& text);
/// The numbers that the cells' texts give when a voice is rendered (NumberFromText).
std::vector<double> NumbersFromTexts(const std::vector<std::string>& texts);

/// Reads and parses a table file (the programs' own reader). Never throws.
TableRead ReadTable(const std::string& path);
/// Parses the text of a table file; `name` labels the errors.
TableRead ParseTable(const std::string& text, const std::string& name);
/// The text that WriteTable writes.
std::string FormatTable(const TableText& table);
/// Replaces the file at `path` safely, as the programs save a table; false with the message.
bool WriteTable(const TableText& table, const std::string& path, bool replaceLinkedFile,
                std::string& error);
/// The rows with every relative wave file name rebased from `oldFolder` to `newFolder`
/// (both absolute), as Save As into another folder does.
std::vector<std::vector<std::string>> RebaseNames(const TableText& table,
                                                  const std::string& oldFolder,
                                                  const std::string& newFolder);

/// One setting's text checked as brimsol-render checks its option: `kind` is 0 for the
/// duration, 1 for Harmonic N, 2 for the volume adjustment.
struct FieldValue {
    bool ok = false;
    double number = 0;
    std::int32_t integer = 0;
    std::string message;             // when !ok: "Please enter a number between 0.001 and 1000."
    std::string ignoredTextWarning;  // "\"1,5\" is read as 1", or empty
};
FieldValue CheckField(int kind, const std::string& text);

/// The settings of one render, checked: an option's text where `options` gives one, else the
/// table's record, else the default, each with the check of brimsol-render.
struct RenderSettings {
    bool ok = false;
    std::string error;  // "duration: Please enter ...", or "t.csv: Duration (in seconds): ..."
    std::vector<std::string> warnings;  // options whose number is followed by other text
    double duration = 1.0;
    std::int32_t harmonicN = 1;
    double volumeAdjust = 1.0;
    std::uint32_t sampleCount = 0;
};
struct SettingOptions {
    std::optional<std::string> duration;
    std::optional<std::string> harmonicN;
    std::optional<std::string> volumeAdjust;
};
RenderSettings CheckRenderSettings(const TableText& table, const SettingOptions& options,
                                   const std::string& tableName);

struct RenderOutcome {
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Failed;
    std::string message;                // for Failed
    bool outOfMemory = false;           // Failed for want of memory
    std::vector<std::string> warnings;  // brimsol-render's warnings, in its words and order
};

/// Renders the table into `samples` (settings.sampleCount zeros), bit for bit the data chunk
/// that brimsol-render writes. Relative wave file names resolve against `folder` (empty: the
/// current folder). `progress` (may be empty) is called on the rendering thread with the
/// fraction done; setting `cancel` stops the render at its next block. A large render runs
/// on the job's pool of render threads (through the file job and a scratch file in TMPDIR,
/// removed at once), a small one on the calling thread into memory. Never throws.
RenderOutcome RenderTable(const TableText& table, const RenderSettings& settings,
                          const std::string& folder, std::int16_t* samples,
                          const std::atomic<bool>* cancel,
                          const std::function<void(double)>& progress);

/// Writes `count` samples as the programs write their output (RIFF WAVE, PCM, mono, 16-bit,
/// with the "fact" chunk; `sampleRate` in the header), through a safe replacement of the
/// file. False with the message naming the path and the reason.
bool WriteWave16(const std::string& path, const std::int16_t* samples, std::size_t count,
                 std::uint32_t sampleRate, bool replaceLinkedFile, std::string& error);
/// The most samples a 16-bit wave file holds.
std::size_t MaxWave16Samples();

/// The text of brimsol-render --report for the samples; `error` is set when the spectrum
/// could not be computed (the report then stops before the spectral peaks).
std::string ReportText(const std::int16_t* samples, std::size_t count, std::uint32_t sampleRate,
                       std::string& error);

}  // namespace brimsol::python

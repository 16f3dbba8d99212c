// brimsol-render's table designs: --set-phases SCHEME and --set-harmonics SERIES on every
// row of the table, written as a new table with --write-table OUT.csv. Nothing is rendered
// unless -o names a wave file as well; the render then reads the written table.
#pragma once

#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace brimsol {

struct TableDesignRequest {
    std::string phases;      // --set-phases
    std::string harmonics;   // --set-harmonics
    std::string writeTable;  // --write-table
    CLI::Option* phasesOption = nullptr;
    CLI::Option* harmonicsOption = nullptr;
    CLI::Option* writeTableOption = nullptr;

    /// True when any of the three options was given.
    bool Requested() const;
};

/// Adds --set-phases, --set-harmonics and --write-table to `app`, filling `design`.
void AddTableDesignOptions(CLI::App& app, TableDesignRequest& design);

/// Reads the table at `tablePath` ("-": standard input), sets the harmonics, then the phases,
/// of every row that is not a blank row, and writes the table to `design.writeTable` ("-":
/// standard output) through a safe replacement, with the settings the table holds and those
/// that `app`'s --duration, --harmonic-n and --volume-adjust give (checked before), and its
/// relative wave file names rebased to the written table's folder. `outputPath` is -o's
/// file, empty when none; `report` tells whether --report was given. Prints its messages
/// and returns the exit status: 0 written, 1 not written, 2 bad arguments or a bad table.
int RunTableDesign(const TableDesignRequest& design, const CLI::App& app,
                   const std::string& tablePath, const std::string& outputPath, bool report);

}  // namespace brimsol

// The wave file names of a table's file columns (Wave file name, AM modulation, FM
// modulation) and the folder they are relative to. A relative name is resolved against the
// folder of the table file (for a table not yet saved: the current folder), so that a table
// renders the same wherever the program is started. Paths are the system's own bytes.
#pragma once

#include <string>
#include <vector>

#include "table/ToneTable.h"

namespace brimsol {

/// True for the columns that hold wave file names.
bool IsFileColumn(int column);

/// True when `name` in file column `column` stands for no file: an empty AM or FM cell, or
/// one of the names "blank" and "sine.wav" (ASCII case ignored), and in the wave file column
/// any name that selects sine partials.
bool NamesNoFile(int column, const std::string& name);

/// The path by which the program opens `name`: the name itself when it is empty, stands for
/// no file ("blank", "sine.wav" and, in the wave file column, the sine names) or is absolute,
/// else `folder` joined with it. An empty `folder` leaves the name as it is.
std::string ResolveWaveFileName(int column, const std::string& name, const std::string& folder);

/// A copy of `table` with every file cell resolved against `folder`.
ToneTable ResolveWaveFileNames(const ToneTable& table, const std::string& folder);

/// The name that, resolved against `newFolder`, names the same file that `name` names from
/// `oldFolder`: relative to the new folder (with ".." where needed), absolute only where no
/// relative path leads there. Names that stand for no file, and absolute names, stay as they
/// are. Both folders must be absolute.
std::string RebaseWaveFileName(int column, const std::string& name, const std::string& oldFolder,
                               const std::string& newFolder);

/// A copy of `table` with every relative file name rebased from `oldFolder` to `newFolder`.
ToneTable RebaseWaveFileNames(const ToneTable& table, const std::string& oldFolder,
                              const std::string& newFolder);

/// A file cell whose name, resolved against the table's folder, names nothing that exists.
struct MissingWaveFile {
    int row = 0;
    int column = 0;
    std::string name;    // the cell's text
    std::string reason;  // e.g. "No such file or directory"
};

/// Every file cell of rows 1 and up whose file does not exist.
std::vector<MissingWaveFile> FindMissingWaveFiles(const ToneTable& table,
                                                  const std::string& folder);

}  // namespace brimsol

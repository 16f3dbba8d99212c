// Names are joined and made relative lexically: no link is followed and nothing needs to
// exist, so a table can be saved beside files that are still to be made.
#include "table/WaveFileNames.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace brimsol {

namespace {

namespace fs = std::filesystem;

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& text, const char* word) {
    if (text.size() != std::strlen(word)) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (AsciiLower(text[i]) != word[i]) return false;
    return true;
}

// Names that stay as they are written: an empty cell, the names that stand for no file
// ("blank" also marks the unused rows at the end of the table), the sine names of the shape
// column.
bool IsKeptAsWritten(int column, const std::string& name) {
    return name.empty() || NamesNoFile(column, name) ||
           (column == kColWaveFile && IsSineShapeName(name));
}

template <class Change>
ToneTable ChangeFileCells(const ToneTable& table, Change change) {
    ToneTable out = table;
    for (int row = 1; row < table.RowCount(); ++row) {
        // Only a changed name is stored (SetCellText skips an equal text): the rows whose
        // names stay as they are stay shared with `table`.
        for (int column : {kColWaveFile, kColAmModulation, kColFmModulation})
            out.SetCellText(row, column, change(column, table.CellText(row, column)));
    }
    return out;
}

}  // namespace

bool IsFileColumn(int column) {
    return column == kColWaveFile || column == kColAmModulation || column == kColFmModulation;
}

bool NamesNoFile(int column, const std::string& name) {
    if (name.empty()) return column == kColAmModulation || column == kColFmModulation;
    if (EqualsIgnoringCase(name, "blank") || EqualsIgnoringCase(name, "sine.wav")) return true;
    return column == kColWaveFile && IsSineShapeName(name);
}

std::string ResolveWaveFileName(int column, const std::string& name, const std::string& folder) {
    if (folder.empty() || IsKeptAsWritten(column, name)) return name;
    const fs::path path(name);
    if (path.is_absolute()) return name;
    return (fs::path(folder) / path).string();
}

ToneTable ResolveWaveFileNames(const ToneTable& table, const std::string& folder) {
    return ChangeFileCells(table, [&folder](int column, const std::string& name) {
        return ResolveWaveFileName(column, name, folder);
    });
}

std::string RebaseWaveFileName(int column, const std::string& name, const std::string& oldFolder,
                               const std::string& newFolder) {
    if (IsKeptAsWritten(column, name)) return name;
    const fs::path path(name);
    if (path.is_absolute()) return name;
    const fs::path target = (fs::path(oldFolder) / path).lexically_normal();
    const fs::path relative = target.lexically_relative(fs::path(newFolder).lexically_normal());
    if (relative.empty()) return target.string();
    return relative.string();
}

ToneTable RebaseWaveFileNames(const ToneTable& table, const std::string& oldFolder,
                              const std::string& newFolder) {
    return ChangeFileCells(table, [&](int column, const std::string& name) {
        return RebaseWaveFileName(column, name, oldFolder, newFolder);
    });
}

std::vector<MissingWaveFile> FindMissingWaveFiles(const ToneTable& table,
                                                  const std::string& folder) {
    std::vector<MissingWaveFile> missing;
    for (int row = 1; row < table.RowCount(); ++row) {
        for (int column : {kColWaveFile, kColAmModulation, kColFmModulation}) {
            const std::string& name = table.CellText(row, column);
            if (name.empty() || NamesNoFile(column, name)) continue;
            if (name.find('\0') != std::string::npos) {
                missing.push_back(MissingWaveFile{row, column, name, "a name cannot hold a NUL"});
                continue;
            }
            std::error_code error;
            const std::string path = ResolveWaveFileName(column, name, folder);
            if (fs::exists(fs::path(path), error) && !error) continue;
            const std::string reason = error ? error.message() : std::strerror(ENOENT);
            missing.push_back(MissingWaveFile{row, column, name, reason});
        }
    }
    return missing;
}

}  // namespace brimsol

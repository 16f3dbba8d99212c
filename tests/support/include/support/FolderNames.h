// What a folder holds, by name: for tests that check a write left nothing behind.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace brimsol::test {

/// The names of the entries of `folder` (not of its subfolders), in order.
inline std::set<std::string> FolderNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

}  // namespace brimsol::test

// Running other programs from the tests: finding them on PATH, taking their output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace brimsol::test {

// True when some folder listed in PATH holds `program` and the process may execute it; an unset
// PATH counts as not found.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty entries, as from "::" or a leading colon, are skipped rather than taken as the
        // current folder.
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Skips the calling test unless both sox and soxi are found; the do/while(false) lets the macro
// stand as one statement followed by a semicolon.
#define SKIP_WITHOUT_SOX()                                                         \
    do {                                                                           \
        if (!::brimsol::test::OnPath("sox") || !::brimsol::test::OnPath("soxi")) { \
            GTEST_SKIP() << "sox and soxi are not on PATH (Debian package sox)";   \
        }                                                                          \
    } while (false)

// Runs a shell command; its standard output, or nothing when it fails.
inline std::optional<std::vector<std::uint8_t>> RunCommand(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    // All output is drained before pclose, which waits for the command to end.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        out.insert(out.end(), chunk, chunk + n);
    }
    const int status = ::pclose(pipe);
    // A signal, a nonzero exit status or a failed pclose each give nullopt, and any output read is
    // dropped.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

// A failure becomes text naming the command, so a comparison against it shows which command
// failed.
inline std::string RunText(const std::string& command) {
    const std::optional<std::vector<std::uint8_t>> out = RunCommand(command);
    if (!out) {
        return "(failed: " + command + ")";
    }
    std::string text(out->begin(), out->end());
    // Every trailing CR and LF goes, e.g. "44100\r\n" becomes "44100"; line breaks inside stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

/// `path` in single quotes for the shell (the tests' paths hold no quote).
inline std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

}  // namespace brimsol::test

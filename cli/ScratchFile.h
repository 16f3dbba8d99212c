// The scratch file of a wave file that goes to standard output: a wave file's header is
// finished last, so the file is written whole first and then copied out.
#pragma once

#include <string>

namespace brimsol {

/// A file without a name: made in TMPDIR (else /tmp) with O_TMPFILE, or, where that folder's
/// file system has no such files, in memory (memfd_create). The kernel frees it when its last
/// descriptor closes, however the process ends, so nothing is ever left behind.
class UnnamedScratchFile {
public:
    UnnamedScratchFile();
    ~UnnamedScratchFile();
    UnnamedScratchFile(const UnnamedScratchFile&) = delete;
    UnnamedScratchFile& operator=(const UnnamedScratchFile&) = delete;

    bool Exists() const { return m_fd >= 0; }
    /// Why it could not be made: "Cannot make a scratch file in FOLDER: REASON".
    const std::string& Error() const { return m_error; }
    /// Open for reading and writing; owned by this object.
    int Descriptor() const { return m_fd; }
    /// A path that opens the file again while this object lives (/proc/self/fd/N).
    std::string ReopenPath() const;
    /// What messages call it: "FOLDER/(unnamed scratch file)", or "(scratch file in memory)".
    const std::string& ShownName() const { return m_shownName; }

private:
    int m_fd = -1;
    std::string m_error;
    std::string m_shownName;
};

}  // namespace brimsol

// Replacing a file safely: the new contents go to a temporary file beside the target, which
// is renamed over the target only when complete, so a failed write never destroys the old
// file.
#pragma once

#include <string>

namespace brimsol {

/// A temporary file in the folder of a target path, named ".NAME.XXXXXX". Removed by the
/// destructor unless Commit succeeded.
class SafeFileReplacement {
public:
    explicit SafeFileReplacement(std::string targetPath);
    ~SafeFileReplacement();
    SafeFileReplacement(const SafeFileReplacement&) = delete;
    SafeFileReplacement& operator=(const SafeFileReplacement&) = delete;

    /// Creates the temporary file (empty, closed again). False, with the operating system's
    /// reason in `error`, when it cannot be created or the target is a folder.
    bool Create(std::string& error);
    /// The temporary file's path; empty before Create.
    const std::string& TemporaryPath() const { return m_temporaryPath; }
    /// The path the temporary file replaces (a symbolic link at the target is followed).
    const std::string& TargetPath() const { return m_targetPath; }
    /// Gives the temporary file the mode a newly created file would have (0666 less the
    /// umask) and renames it over the target. False, with the reason, on failure.
    bool Commit(std::string& error);
    /// Removes the temporary file now (also done by the destructor).
    void Discard();

private:
    std::string m_targetPath;
    std::string m_temporaryPath;
    bool m_committed = false;
};

/// "Cannot write file PATH: REASON"
std::string CannotWriteMessage(const std::string& path, const std::string& reason);

}  // namespace brimsol

// Replacing a file safely: the new contents go to a temporary file beside the target, written
// through the descriptor that created it, and take the target's name only when complete, so a
// failed or interrupted write never destroys the old file and never writes anywhere else.
//
// Where the file system allows it the temporary file has no name at all while it is written
// (O_TMPFILE), so that even a killed process leaves nothing behind; elsewhere it is a new
// ".NAME.brimsol-XXXXXX" file made with O_EXCL|O_NOFOLLOW, locked while its writer lives
// (flock and an open-file-description lock, so that tools using either kind see it) and
// marked as this program's own, and one that a killed writer left is removed by the next
// replacement of the same file. The folder is reached one component at a time without
// following a link that the kernel's protected_symlinks rule would refuse, and every step after
// that goes through the folder's descriptor, never by path again. A temporary name is removed
// only while it still names the file this object wrote.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace brimsol {

struct SafeFileOptions {
    /// Replace a file that has other hard links: they keep the old contents. Off, such a file
    /// is refused, because replacing it would silently separate the links.
    bool replaceLinkedFile = false;
    /// Try a temporary file without a name first. Off, the named temporary file is always
    /// used (tests cover that path with it).
    bool unnamedTemporary = true;
    /// The bytes that every file of this writer begins with while it is being written (a wave
    /// file's unfinished header, a table's first setting). On a file system without extended
    /// attributes they are what marks a named temporary file as this program's, so that the
    /// clean-up of a killed writer's file can tell it from a look-alike; empty, such files are
    /// never removed there.
    std::string leadingBytes;
    /// Not -1: write into this open file (one without a name, such as a scratch file for
    /// standard output) instead of replacing the target path, which then only names it in
    /// messages. The descriptor stays the caller's; Create empties the file.
    int intoDescriptor = -1;
};

/// A temporary file in the folder of a target path, removed by Discard and the destructor
/// unless Commit succeeded.
class SafeFileReplacement {
public:
    explicit SafeFileReplacement(std::string targetPath, SafeFileOptions options = {});
    ~SafeFileReplacement();
    SafeFileReplacement(const SafeFileReplacement&) = delete;
    SafeFileReplacement& operator=(const SafeFileReplacement&) = delete;

    /// Opens the target's folder and creates the temporary file, open for reading and writing
    /// at offset 0, and removes the temporary files of the same target that killed writers
    /// left there (only this program's own, marked so, locked by nobody in either way,
    /// unchanged for ten seconds, owned by this user, with no other link; never through a
    /// link). False, with the reason in `error`, when the folder cannot be opened or written,
    /// a symbolic link on the way is another user's in a shared sticky folder, the target is a
    /// folder or not a regular file, cannot be written, or has other hard links (unless the
    /// options allow it).
    bool Create(std::string& error);
    /// The temporary file's descriptor, owned by this object; -1 before Create and after
    /// Commit or Discard. Writers write through it and never close it.
    int Descriptor() const { return m_fd; }
    /// Writes all `size` bytes at the descriptor's position. False, with the reason, on failure.
    bool Write(const void* data, std::size_t size, std::string& error);
    /// The path the temporary file replaces (a symbolic link at the target is followed).
    const std::string& TargetPath() const { return m_targetPath; }
    /// The temporary file's current name in the folder; empty while it has none.
    const std::string& TemporaryName() const { return m_temporaryName; }
    /// Gives the file the replaced file's mode, owner and group (a new file: 0666 less the
    /// umask), flushes it to the disk, renames it over the target and flushes the folder. False,
    /// with the reason, when any step before the rename fails; the target is then untouched
    /// and the temporary file is gone (or, when another file had taken its name, that file is
    /// left as it is and the reason says so). A failing flush of the folder after the rename
    /// is not a failure: the new contents are in place.
    bool Commit(std::string& error);
    /// Removes the temporary file, if its name still names it, and closes every descriptor
    /// now (also done by the destructor). A file that another party put under the temporary
    /// name is never removed.
    void Discard();

private:
    bool Fail(std::string& error, const std::string& reason);
    bool CreateUnnamed(std::string& error, bool& unsupported);
    bool CreateNamed(std::string& error);
    bool GiveName(std::string& error);
    bool MatchOwnerAndMode(std::string& error);
    bool CreateInDescriptor(std::string& error);
    bool KnowIdentity(std::string& error);
    // What the temporary name names now; `error` words anything but Ours for a message.
    enum class NameState { Ours, Gone, Foreign, Unknown };
    NameState CheckName(std::string& error) const;
    void RemoveTemporaryName();

    std::string m_targetPath;
    SafeFileOptions m_options;
    std::string m_folderPath;
    std::string m_name;           // the target's name in the folder
    std::string m_temporaryName;  // the temporary file's name in the folder, when it has one
    int m_folderFd = -1;
    int m_fd = -1;
    bool m_targetExists = false;
    mode_t m_targetMode = 0;
    uid_t m_targetOwner = 0;
    gid_t m_targetGroup = 0;
    dev_t m_device = 0;  // the temporary file's identity, to notice a swapped name
    ino_t m_inode = 0;
};

/// "Cannot write file PATH: REASON", the path shown as MessageText shows it.
std::string CannotWriteMessage(const std::string& path, const std::string& reason);

/// How many other hard links the regular file at `path` has (a symbolic link followed): what
/// SafeFileReplacement refuses to separate unless SafeFileOptions::replaceLinkedFile is set.
/// 0 when there is no such file or it has no other link.
unsigned OtherHardLinks(const std::string& path);

/// True when both paths name the same existing file (same device and inode, links followed).
bool SameFile(const std::string& first, const std::string& second);

}  // namespace brimsol

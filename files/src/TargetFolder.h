// Finding the folder that a file to be replaced lives in, one path component at a time, so
// that the folder descriptor is exactly the folder that was checked: no component is looked
// up by path again, and a symbolic link is followed only where the kernel's
// protected_symlinks rule would follow it (whether or not the kernel applies the rule).
#pragma once

#include <string>

namespace brimsol {

struct TargetFolder {
    int fd = -1;             // the folder, open for reading; owned by the caller
    std::string folderPath;  // the folder as messages name it
    std::string name;        // the target's name in the folder
    std::string targetPath;  // the path the target is replaced at
};

/// Walks `path` from the root or the current folder: every folder is opened with O_NOFOLLOW,
/// and a symbolic link (among the folders or as the last name) is read and followed only when
/// it is not in a sticky folder writable by everyone, or belongs to this user or to that
/// folder's owner. The last name itself is not opened; it may be missing. When a link at the
/// last name was followed, `folderPath` and `targetPath` are the resolved, absolute ones;
/// else they are the path as given. False, with the reason in `error` (the system's text, or
/// the link that is refused and why), when a folder cannot be opened or the last name is a
/// folder ("." or ".." included).
bool OpenTargetFolder(const std::string& path, TargetFolder& folder, std::string& error);

}  // namespace brimsol

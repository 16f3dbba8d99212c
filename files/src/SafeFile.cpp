#include "files/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "TargetFolder.h"
#include "files/MessageText.h"

namespace brimsol {

namespace {

// Longest part of the target's name kept in the temporary name, so that
// ".NAME.brimsol-XXXXXX" stays within the 255 bytes a file name may have.
constexpr std::size_t kMaxNameInTemporary = 200;
constexpr char kTemporaryMark[] = ".brimsol-";  // what tells this program's temporary files
constexpr std::size_t kTemporaryRandomLetters = 6;
// A temporary file is locked by its writer from just after it is created; one younger than
// this may be in that moment and is never taken for a dead writer's.
constexpr std::chrono::seconds kStaleAfter{10};
constexpr mode_t kNewFileMode = 0666;        // what open(O_CREAT) asks for before the umask
constexpr mode_t kWhileWritingMode = 0600;   // nobody else reads a file that is not done
constexpr mode_t kKeptModeBits = 0777;       // set-user-ID and set-group-ID are not carried over
constexpr int kTemporaryNameAttempts = 100;  // names already taken before giving up

// What marks a named temporary file as this program's, beyond its name: an extended attribute
// where the file system keeps them, else the bytes that its writer always puts first.
//
// The attribute is the mark of choice because it is independent of the contents: a table's
// CSV text has no header to put a mark in, a wave file's header bytes are fixed (a marker
// chunk would change every output file), and no other tool sets an attribute of this name.
// It is set the moment the file is made (or, for a file without a name, before it gets one)
// and taken off again before the rename, so that a finished file carries no mark. File
// systems without user attributes (vfat, exFAT, NFS before 4.2, older tmpfs) are the very
// ones where named temporary files are the rule rather than the exception, so there the
// writer's leading bytes stand in: an unfinished wave file's header with its sizes still 0,
// or a table's first setting record. Where neither tells, nothing is removed.
constexpr char kMarkAttribute[] = "user.brimsol.temporary";
constexpr char kMarkValue[] = "brimsol";

mode_t CurrentUmask() {
    // /proc/self/status tells the umask without changing it; umask() itself can only be read
    // by setting it, which races with other threads creating files.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            } catch (const std::exception&) {
                break;
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// ".NAME.brimsol-" for the target NAME: every temporary file of that target starts so.
std::string TemporaryPrefixFor(const std::string& name) {
    return "." + name.substr(0, kMaxNameInTemporary) + kTemporaryMark;
}

// ".NAME.brimsol-XXXXXX" with six random letters and digits.
std::string TemporaryNameFor(const std::string& name) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string result = TemporaryPrefixFor(name);
    for (std::size_t k = 0; k < kTemporaryRandomLetters; ++k)
        result.push_back(kLetters[pick(generator)]);
    return result;
}

// Whether `entry` has the form of a temporary file of the target `name`.
bool IsTemporaryNameOf(const std::string& entry, const std::string& name) {
    const std::string prefix = TemporaryPrefixFor(name);
    if (entry.size() != prefix.size() + kTemporaryRandomLetters || entry.rfind(prefix, 0) != 0)
        return false;
    return entry.find_first_not_of(kLetters, prefix.size()) == std::string::npos;
}

// Locks the whole of the open file `fd` for this open file description, both ways: flock,
// which this program's writers have always taken, and an open-file-description lock, which
// conflicts with the POSIX locks (fcntl, lockf) of every other process as well. True when
// both were granted: nobody else holds a lock of either kind.
bool LockBothWays(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however long it grows
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

void Mark(int fd) {
    // Where this fails (no user attributes here), the leading bytes mark the file instead.
    ::fsetxattr(fd, kMarkAttribute, kMarkValue, sizeof kMarkValue - 1, 0);
}

void Unmark(int fd) {
    ::fremovexattr(fd, kMarkAttribute);
}

// Whether the open file carries this program's mark: the attribute, or, on a file system
// without attributes, `leadingBytes` at its start.
bool IsMarked(int fd, const std::string& leadingBytes) {
    char value[sizeof kMarkValue] = {};
    const ssize_t length = ::fgetxattr(fd, kMarkAttribute, value, sizeof value);
    if (length >= 0) {
        return static_cast<std::size_t>(length) == sizeof kMarkValue - 1 &&
               std::memcmp(value, kMarkValue, sizeof kMarkValue - 1) == 0;
    }
    if (errno != ENOTSUP || leadingBytes.empty()) return false;  // ENODATA: unmarked
    std::string start(leadingBytes.size(), '\0');
    const ssize_t got = ::pread(fd, start.data(), start.size(), 0);
    return got == static_cast<ssize_t>(start.size()) && start == leadingBytes;
}

// Removes the temporary files of the target `name` in the folder that writers of this program
// left behind when they were killed (SIGKILL, a crash, a power cut), where the file system
// has no unnamed files. Only what is certainly such a file goes: a regular file of this
// program's pattern for the same target, in the same folder, marked as this program's,
// owned by this user, with no other link, not changed for a while, and locked by nobody in
// either way, since a live writer holds both locks on its temporary file until it is renamed
// or removed (the kernel drops the locks of a process that died). Links are never followed;
// anything in doubt stays.
void RemoveStaleTemporaries(int folderFd, const std::string& name,
                            const std::string& leadingBytes) {
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* folder = ::fdopendir(listFd);
    if (folder == nullptr) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsTemporaryNameOf(entry->d_name, name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(folder);

    const auto now = std::chrono::system_clock::now();
    for (const std::string& candidate : candidates) {
        struct stat seen {};
        if (::fstatat(folderFd, candidate.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_nlink != 1) continue;
        const auto changed =
            std::chrono::system_clock::time_point(std::chrono::seconds(seen.st_mtim.tv_sec) +
                                                  std::chrono::nanoseconds(seen.st_mtim.tv_nsec));
        if (now - changed < kStaleAfter) continue;
        const int fd = ::openat(folderFd, candidate.c_str(),
                                O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // Still the file examined, this program's, and nobody's: then the name goes while the
        // locks are held.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev &&
            opened.st_ino == seen.st_ino && IsMarked(fd, leadingBytes) && LockBothWays(fd)) {
            struct stat named {};
            if (::fstatat(folderFd, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == seen.st_dev && named.st_ino == seen.st_ino) {
                ::unlinkat(folderFd, candidate.c_str(), 0);
            }
        }
        ::close(fd);
    }
}

// close() that keeps errno of the failure it reports; the descriptor is gone either way.
int CloseDescriptor(int& fd) {
    const int result = ::close(fd);
    fd = -1;
    return result;
}

}  // namespace

std::string CannotWriteMessage(const std::string& path, const std::string& reason) {
    return "Cannot write file " + MessageText(path) + ": " + reason;
}

unsigned OtherHardLinks(const std::string& path) {
    struct stat info {};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) return 0;
    if (!S_ISREG(info.st_mode) || info.st_nlink < 2) return 0;
    return static_cast<unsigned>(info.st_nlink - 1);
}

bool SameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

SafeFileReplacement::SafeFileReplacement(std::string targetPath, SafeFileOptions options)
        : m_targetPath(std::move(targetPath)), m_options(options) {}

SafeFileReplacement::~SafeFileReplacement() {
    Discard();
}

bool SafeFileReplacement::Fail(std::string& error, const std::string& reason) {
    error = reason;
    Discard();
    return false;
}

bool SafeFileReplacement::Create(std::string& error) {
    Discard();
    if (m_targetPath.empty()) return Fail(error, ErrnoText(ENOENT));
    if (m_targetPath.find('\0') != std::string::npos) return Fail(error, ErrnoText(EINVAL));

    if (m_options.intoDescriptor >= 0) return CreateInDescriptor(error);

    TargetFolder folder;
    std::string reason;
    if (!OpenTargetFolder(m_targetPath, folder, reason)) return Fail(error, reason);
    m_folderFd = folder.fd;
    m_folderPath = folder.folderPath;
    m_name = folder.name;
    m_targetPath = folder.targetPath;

    struct stat existing {};
    if (::fstatat(m_folderFd, m_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) return Fail(error, ErrnoText(EISDIR));
        // A device, FIFO or socket at the path would be replaced by the rename, not written; a
        // link that appeared after it was resolved is not followed.
        if (!S_ISREG(existing.st_mode)) return Fail(error, "not a regular file");
        if (existing.st_nlink > 1 && !m_options.replaceLinkedFile) {
            return Fail(error, "the file has " + std::to_string(existing.st_nlink - 1) +
                                   " other hard link" + (existing.st_nlink > 2 ? "s" : "") +
                                   ", which replacing it would separate from it");
        }
        if (::faccessat(m_folderFd, m_name.c_str(), W_OK, AT_EACCESS) != 0) {
            return Fail(error, ErrnoText(errno));
        }
        m_targetExists = true;
        m_targetMode = existing.st_mode & kKeptModeBits;
        m_targetOwner = existing.st_uid;
        m_targetGroup = existing.st_gid;
    } else if (errno != ENOENT) {
        return Fail(error, ErrnoText(errno));
    }

    bool unsupported = true;
    if (m_options.unnamedTemporary && !CreateUnnamed(error, unsupported) && !unsupported) {
        return false;
    }
    if (m_fd < 0 && !CreateNamed(error)) return false;
    // Held until the descriptor closes, after the rename or the removal: the sign of a live
    // writer. Where the file system has no locks the file is simply never taken for stale.
    LockBothWays(m_fd);
    RemoveStaleTemporaries(m_folderFd, m_name, m_options.leadingBytes);
    return true;
}

bool SafeFileReplacement::CreateInDescriptor(std::string& error) {
    m_fd = ::fcntl(m_options.intoDescriptor, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) return Fail(error, ErrnoText(errno));
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        return Fail(error, ErrnoText(errno));
    }
    return true;
}

bool SafeFileReplacement::KnowIdentity(std::string& error) {
    struct stat created {};
    if (::fstat(m_fd, &created) != 0) return Fail(error, ErrnoText(errno));
    m_device = created.st_dev;
    m_inode = created.st_ino;
    return true;
}

bool SafeFileReplacement::CreateUnnamed(std::string& error, bool& unsupported) {
    unsupported = false;
    m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kWhileWritingMode);
    if (m_fd >= 0) return KnowIdentity(error);
    const int reason = errno;
    // File systems without unnamed files say so in one of these ways.
    if (reason == EOPNOTSUPP || reason == EISDIR || reason == EINVAL || reason == ENOENT) {
        unsupported = true;
        return false;
    }
    return Fail(error, "cannot create a file in the folder " + MessageText(m_folderPath) + ": " +
                           ErrnoText(reason));
}

bool SafeFileReplacement::CreateNamed(std::string& error) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string candidate = TemporaryNameFor(m_name);
        // O_EXCL: a new file, never one that is there; O_NOFOLLOW: never through a link.
        m_fd = ::openat(m_folderFd, candidate.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kWhileWritingMode);
        if (m_fd >= 0) {
            struct stat created {};
            if (::fstat(m_fd, &created) != 0) {
                // Made a moment ago by this call, but of unknown identity: it cannot be
                // checked later, so it goes now.
                const int reason = errno;
                ::unlinkat(m_folderFd, candidate.c_str(), 0);
                return Fail(error, ErrnoText(reason));
            }
            m_device = created.st_dev;
            m_inode = created.st_ino;
            m_temporaryName = candidate;
            Mark(m_fd);
            return true;
        }
        if (errno != EEXIST) {
            return Fail(error, "cannot create a file in the folder " + MessageText(m_folderPath) +
                                   ": " + ErrnoText(errno));
        }
    }
    return Fail(error, "cannot create a file in the folder " + MessageText(m_folderPath) + ": " +
                           ErrnoText(EEXIST));
}

bool SafeFileReplacement::Write(const void* data, std::size_t size, std::string& error) {
    if (m_fd < 0) {
        error = ErrnoText(EBADF);
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            return false;
        }
        if (n == 0) {
            error = ErrnoText(ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SafeFileReplacement::MatchOwnerAndMode(std::string& error) {
    if (m_targetExists) {
        // The owner and group first: changing them clears mode bits. Only root may give a file
        // away; anyone may keep a group they belong to. Where neither is allowed the file
        // becomes the writer's own, as any new file would.
        if (::fchown(m_fd, m_targetOwner, m_targetGroup) != 0) {
            if (errno != EPERM) return Fail(error, ErrnoText(errno));
            if (::fchown(m_fd, static_cast<uid_t>(-1), m_targetGroup) != 0 && errno != EPERM) {
                return Fail(error, ErrnoText(errno));
            }
        }
    }
    const mode_t mode = m_targetExists ? m_targetMode : (kNewFileMode & ~CurrentUmask());
    if (::fchmod(m_fd, mode) != 0) return Fail(error, ErrnoText(errno));
    return true;
}

bool SafeFileReplacement::GiveName(std::string& error) {
    // linkat cannot replace a name, so the file gets a new name of its own first.
    const std::string viaProc = "/proc/self/fd/" + std::to_string(m_fd);
    Mark(m_fd);  // before the name exists, so that it never names an unmarked file
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string candidate = TemporaryNameFor(m_name);
        int linked =
            ::linkat(AT_FDCWD, viaProc.c_str(), m_folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {
            // No /proc: the same through the descriptor (needs CAP_DAC_READ_SEARCH).
            linked = ::linkat(m_fd, "", m_folderFd, candidate.c_str(), AT_EMPTY_PATH);
        }
        if (linked == 0) {
            m_temporaryName = candidate;
            return true;
        }
        if (errno != EEXIST) return Fail(error, ErrnoText(errno));
    }
    return Fail(error, ErrnoText(EEXIST));
}

SafeFileReplacement::NameState SafeFileReplacement::CheckName(std::string& error) const {
    struct stat named {};
    if (::fstatat(m_folderFd, m_temporaryName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            error = ErrnoText(errno);
            return NameState::Unknown;
        }
        error = "the temporary file " + MessageText(m_temporaryName) +
                " was removed while it was written";
        return NameState::Gone;
    }
    if (named.st_dev != m_device || named.st_ino != m_inode) {
        error = "the temporary file " + MessageText(m_temporaryName) +
                " was replaced by another file while it was written; that file was left as it is";
        return NameState::Foreign;
    }
    return NameState::Ours;
}

bool SafeFileReplacement::Commit(std::string& error) {
    if (m_fd < 0) {
        error = ErrnoText(EBADF);
        return false;
    }
    if (m_options.intoDescriptor >= 0) {
        if (CloseDescriptor(m_fd) != 0) return Fail(error, ErrnoText(errno));
        return true;
    }
    if (m_folderFd < 0) {
        error = ErrnoText(EBADF);
        return false;
    }
    if (!MatchOwnerAndMode(error)) return false;
    if (::fsync(m_fd) != 0) return Fail(error, ErrnoText(errno));
    if (m_temporaryName.empty() && !GiveName(error)) return false;
    Unmark(m_fd);  // the finished file carries no mark; a file without the attribute is fine
    if (CloseDescriptor(m_fd) != 0) return Fail(error, ErrnoText(errno));

    // Whoever can write the folder could have put something else under the temporary name:
    // only the file this object wrote is renamed, and another file there is left alone.
    std::string reason;
    const NameState state = CheckName(reason);
    if (state != NameState::Ours) {
        if (state != NameState::Unknown) m_temporaryName.clear();  // no longer ours to remove
        return Fail(error, reason);
    }
    if (::renameat(m_folderFd, m_temporaryName.c_str(), m_folderFd, m_name.c_str()) != 0) {
        return Fail(error, ErrnoText(errno));
    }
    m_temporaryName.clear();
    // The rename is durable once the folder is; the contents are already on the disk, so a
    // failure here cannot lose the old file and is not reported.
    ::fsync(m_folderFd);
    CloseDescriptor(m_folderFd);
    return true;
}

void SafeFileReplacement::RemoveTemporaryName() {
    // There is no unlink by descriptor: the name is checked just before it goes, so that a file
    // another party moved onto it survives. (A second swap in between these two calls is
    // possible only in a folder that is not sticky, where that party may remove the file
    // anyway.)
    std::string reason;
    if (CheckName(reason) == NameState::Ours) ::unlinkat(m_folderFd, m_temporaryName.c_str(), 0);
    m_temporaryName.clear();
}

void SafeFileReplacement::Discard() {
    if (m_fd >= 0) CloseDescriptor(m_fd);
    if (!m_temporaryName.empty() && m_folderFd >= 0) RemoveTemporaryName();
    m_temporaryName.clear();
    if (m_folderFd >= 0) CloseDescriptor(m_folderFd);
}

}  // namespace brimsol

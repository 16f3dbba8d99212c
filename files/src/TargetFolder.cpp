#include "TargetFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "files/MessageText.h"

namespace brimsol {

namespace {

constexpr int kMaxLinks = 40;  // links followed in one lookup, as the kernel allows (MAXSYMLINKS)
constexpr mode_t kSharedFolder = S_ISVTX | S_IWOTH;  // sticky and writable by everyone

// A path text split at its slashes, empty parts dropped.
struct PathText {
    std::vector<std::string> parts;
    bool absolute = false;
    bool namesFolder = false;  // ends in "/", "." or "..", or is "/" itself
};

PathText Split(const std::string& text) {
    PathText result;
    result.absolute = !text.empty() && text.front() == '/';
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) result.parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    result.namesFolder = result.parts.empty() || text.back() == '/' || result.parts.back() == "." ||
                         result.parts.back() == "..";
    return result;
}

// The kernel's protected_symlinks rule: in a sticky folder that everyone may write, a link is
// followed only when it belongs to the user who follows it or to the folder's owner, since
// anybody else could have planted it there to redirect someone else's file.
bool MayFollow(const struct stat& folder, const struct stat& link) {
    if ((folder.st_mode & kSharedFolder) != kSharedFolder) return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Where the walk stands: a folder opened with O_PATH, and its absolute path for messages.
class Walk {
public:
    ~Walk() { Close(); }

    bool Start(bool absolute, std::string& error) {
        Close();
        m_shown.clear();
        if (!absolute) {
            // The current folder's path only names things in messages; without it (a removed
            // folder) the walk goes on by descriptor alone.
            std::vector<char> buffer(4096);
            if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
                m_shown = Split(buffer.data()).parts;
            }
        }
        m_fd = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) error = std::strerror(errno);
        return m_fd >= 0;
    }
    // Moves into the folder `part` of the current one, never through a link. -1 with errno
    // (ENOTDIR or ELOOP for a link) when it is no folder.
    int Enter(const std::string& part) {
        const int next =
            ::openat(m_fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        Replace(next);
        if (part == "..") {
            if (!m_shown.empty()) m_shown.pop_back();
        } else {
            m_shown.push_back(part);
        }
        return 0;
    }
    int Fd() const { return m_fd; }
    std::string Shown() const {
        std::string text;
        for (const std::string& part : m_shown) text += "/" + part;
        return text.empty() ? "/" : text;
    }
    std::string ShownChild(const std::string& name) const {
        return m_shown.empty() ? "/" + name : Shown() + "/" + name;
    }

private:
    void Replace(int fd) {
        Close();
        m_fd = fd;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    std::vector<std::string> m_shown;
};

enum class LinkRead { NotALink, Read, Failed };

// Reads the link `name` in the walk's folder, if it is one, after the rule allows it. The
// link is opened itself (O_PATH | O_NOFOLLOW), so its owner and its text are those of one
// and the same link.
LinkRead ReadLink(const Walk& walk, const std::string& name, std::string& text,
                  std::string& error) {
    const int link = ::openat(walk.Fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) {
        if (errno == ENOENT) return LinkRead::NotALink;
        error = std::strerror(errno);
        return LinkRead::Failed;
    }
    struct stat linkInfo {};
    struct stat folderInfo {};
    LinkRead result = LinkRead::Read;
    if (::fstat(link, &linkInfo) != 0 || ::fstat(walk.Fd(), &folderInfo) != 0) {
        error = std::strerror(errno);
        result = LinkRead::Failed;
    } else if (!S_ISLNK(linkInfo.st_mode)) {
        result = LinkRead::NotALink;
    } else if (!MayFollow(folderInfo, linkInfo)) {
        error = "the symbolic link " + MessageText(walk.ShownChild(name)) +
                " in the shared folder " + MessageText(walk.Shown()) +
                " belongs to another user and is not followed";
        result = LinkRead::Failed;
    } else {
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
        if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
            error = std::strerror(length < 0 ? errno : ENAMETOOLONG);
            result = LinkRead::Failed;
        } else if (length == 0) {
            error = std::strerror(ENOENT);
            result = LinkRead::Failed;
        } else {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
        }
    }
    ::close(link);
    return result;
}

}  // namespace

bool OpenTargetFolder(const std::string& path, TargetFolder& folder, std::string& error) {
    folder = TargetFolder{};
    const PathText given = Split(path);
    if (given.namesFolder) {
        error = std::strerror(EISDIR);
        return false;
    }
    Walk walk;
    if (!walk.Start(given.absolute, error)) return false;
    std::deque<std::string> pending(given.parts.begin(), given.parts.end());
    int links = 0;
    bool lastWasLink = false;
    // Puts the parts of a link's text in place of the link; false when there were too many.
    const auto follow = [&](const std::string& text, bool last) {
        if (++links > kMaxLinks) {
            error = std::strerror(ELOOP);
            return false;
        }
        const PathText target = Split(text);
        if (last && target.namesFolder) {
            error = std::strerror(EISDIR);
            return false;
        }
        if (target.absolute && !walk.Start(true, error)) return false;
        pending.insert(pending.begin(), target.parts.begin(), target.parts.end());
        return true;
    };
    for (;;) {
        if (pending.empty()) {
            error = std::strerror(EISDIR);
            return false;
        }
        const std::string part = pending.front();
        pending.pop_front();
        std::string text;
        if (pending.empty()) {
            // The last name: followed while it is a link, else the name that is replaced.
            const LinkRead read = ReadLink(walk, part, text, error);
            if (read == LinkRead::Failed) return false;
            if (read == LinkRead::NotALink) {
                folder.name = part;
                break;
            }
            lastWasLink = true;
            if (!follow(text, true)) return false;
            continue;
        }
        if (part == ".") continue;
        if (walk.Enter(part) == 0) continue;
        const int reason = errno;
        if (reason != ENOTDIR && reason != ELOOP) {
            error = std::strerror(reason);
            return false;
        }
        switch (ReadLink(walk, part, text, error)) {
            case LinkRead::NotALink:
                error = std::strerror(ENOTDIR);
                return false;
            case LinkRead::Failed:
                return false;
            case LinkRead::Read:
                if (!follow(text, false)) return false;
                break;
        }
    }

    folder.fd = ::openat(walk.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (lastWasLink) {
        folder.folderPath = walk.Shown();
        folder.targetPath = walk.ShownChild(folder.name);
    } else {
        const std::size_t slash = path.rfind('/');
        folder.folderPath = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
        folder.targetPath = path;
    }
    return true;
}

}  // namespace brimsol

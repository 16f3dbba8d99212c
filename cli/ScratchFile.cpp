#include "ScratchFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/MessageText.h"

namespace brimsol {

namespace {

constexpr mode_t kPrivateFile = 0600;

}  // namespace

UnnamedScratchFile::UnnamedScratchFile() {
    const char* base = std::getenv("TMPDIR");
    const std::string folder = base != nullptr && *base != '\0' ? base : "/tmp";
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateFile);
    if (m_fd >= 0) {
        m_shownName = folder + "/(unnamed scratch file)";
        return;
    }
    const int reason = errno;
    // These say that the file system (or the kernel) has no files without a name; any other
    // failure is the folder's own and is reported.
    if (reason == EOPNOTSUPP || reason == EISDIR || reason == EINVAL) {
        m_fd = ::memfd_create("brimsol-render", MFD_CLOEXEC);
        if (m_fd >= 0) {
            m_shownName = "(scratch file in memory)";
            return;
        }
    }
    m_error = "Cannot make a scratch file in " + MessageText(folder) + ": " + std::strerror(reason);
}

UnnamedScratchFile::~UnnamedScratchFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string UnnamedScratchFile::ReopenPath() const {
    return "/proc/self/fd/" + std::to_string(m_fd);
}

}  // namespace brimsol

#include "files/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace brimsol {

namespace {

// Longest part of the target's name kept in the temporary name, so that ".NAME.XXXXXX"
// stays within the 255 bytes a file name may have.
constexpr std::size_t kMaxNameInTemporary = 200;
constexpr mode_t kNewFileMode = 0666;  // what open(O_CREAT) asks for before the umask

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

}  // namespace

std::string CannotWriteMessage(const std::string& path, const std::string& reason) {
    return "Cannot write file " + path + ": " + reason;
}

SafeFileReplacement::SafeFileReplacement(std::string targetPath)
        : m_targetPath(std::move(targetPath)) {}

SafeFileReplacement::~SafeFileReplacement() {
    Discard();
}

bool SafeFileReplacement::Create(std::string& error) {
    namespace fs = std::filesystem;
    if (m_targetPath.empty()) {
        error = ErrnoText(ENOENT);
        return false;
    }
    if (m_targetPath.find('\0') != std::string::npos) {
        error = ErrnoText(EINVAL);
        return false;
    }
    std::error_code ec;
    fs::path target(m_targetPath);
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status) || !target.has_filename()) {
        error = ErrnoText(EISDIR);
        return false;
    }
    // A device, FIFO or socket at the path would be replaced by the rename, not written.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    std::string name = target.filename().string();
    if (name.size() > kMaxNameInTemporary) name.resize(kMaxNameInTemporary);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + name + ".XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        error = ErrnoText(errno);
        return false;
    }
    ::close(fd);
    m_temporaryPath.assign(buffer.data());
    m_targetPath = target.string();
    return true;
}

bool SafeFileReplacement::Commit(std::string& error) {
    if (m_temporaryPath.empty()) {
        error = ErrnoText(ENOENT);
        return false;
    }
    if (::chmod(m_temporaryPath.c_str(), kNewFileMode & ~CurrentUmask()) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    if (std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    m_committed = true;
    m_temporaryPath.clear();
    return true;
}

void SafeFileReplacement::Discard() {
    if (!m_committed && !m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
    }
}

}  // namespace brimsol

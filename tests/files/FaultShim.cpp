#include "FaultShim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

namespace brimsol::test {
namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_calls{0};
std::atomic<long> g_failAt{0};
std::atomic<const char*> g_failed{""};

// True when this call of `name` is the one to fail.
bool ShouldFail(const char* name) {
    if (!g_armed.load()) return false;
    if (++g_calls != g_failAt.load()) return false;
    g_failed = name;
    return true;
}

template <class Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void ArmFault(long failAt) {
    g_calls = 0;
    g_failed = "";
    g_failAt = failAt;
    g_armed = true;
}

const char* FailedCall() {
    return g_failed.load();
}

long DisarmFault() {
    g_armed = false;
    return g_calls.load();
}

}  // namespace brimsol::test

using brimsol::test::Real;
using brimsol::test::ShouldFail;

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (ShouldFail("open")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (ShouldFail("open64")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (ShouldFail("openat")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    if (ShouldFail("write")) {
        errno = ENOSPC;
        return -1;
    }
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, data, size);
}

off_t lseek(int fd, off_t offset, int origin) {
    if (ShouldFail("lseek")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<off_t (*)(int, off_t, int)>("lseek");
    return real(fd, offset, origin);
}

int fsync(int fd) {
    if (ShouldFail("fsync")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

int rename(const char* from, const char* to) {
    if (ShouldFail("rename")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (ShouldFail("renameat")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromFolder, from, toFolder, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (ShouldFail("linkat")) {
        errno = EIO;
        return -1;
    }
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromFolder, from, toFolder, to, flags);
}

int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    if (ShouldFail("close")) {
        real(fd);  // as Linux does: the descriptor is gone even when close reports an error
        errno = EIO;
        return -1;
    }
    return real(fd);
}

}  // extern "C"

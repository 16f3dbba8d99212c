/*
 * Replaces a set of C library calls by defining them under the same names with C linkage, each
 * finding the library's own function through dlsym(RTLD_NEXT) and forwarding to it. ArmFault(n)
 * starts one shared counter across open, open64, openat, write, lseek, fsync, rename, renameat,
 * unlinkat, readlinkat, fstatat, linkat and close, and exactly the n-th counted call fails.
 * DisarmFault stops failing and returns the count, so a caller that sees fewer calls than n knows
 * nothing failed. Two flags make O_TMPFILE opens and the descriptor attribute calls fail without
 * counting, and a hook runs after each successful linkat.
 */
#include "FaultShim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

namespace brimsol::test {
namespace {

// Shared by all the replaced calls; atomics, since any thread of the test program may make these
// calls.
std::atomic<bool> g_armed{false};
std::atomic<long> g_calls{0};
std::atomic<long> g_failAt{0};
// Holds a string literal passed in from the macros, so the pointer stays valid after the call
// returns.
std::atomic<const char*> g_failed{""};
std::atomic<bool> g_noUnnamed{false};
std::atomic<bool> g_noAttributes{false};
// Not atomic; it is set through SetAfterLink and read by linkat.
std::function<void(int, const char*)> g_afterLink;

// True when this call of `name` is the one to fail.
bool ShouldFail(const char* name) {
    // The counter is incremented on every armed call, but only equality fails. For example,
    // ArmFault(3) lets calls 1 and 2 through, fails call 3, and lets calls 4 onward through while
    // still counting them.
    if (!g_armed.load()) return false;
    if (++g_calls != g_failAt.load()) return false;
    g_failed = name;
    return true;
}

// Sets errno to `error` and gives the -1 of a failed call.
int Failure(int error) {
    errno = error;
    return -1;
}

template <class Function>
Function Real(const char* name) {
    // RTLD_NEXT skips this program's own definition and finds the next one in load order, the C
    // library's.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void ArmFault(long failAt) {
    // The counter and target are reset before g_armed turns on, so counting starts from zero.
    g_calls = 0;
    g_failed = "";
    g_failAt = failAt;
    g_armed = true;
}

const char* FailedCall() {
    return g_failed.load();
}

void SetUnnamedFilesUnsupported(bool unsupported) {
    g_noUnnamed = unsupported;
}

void SetAttributesUnsupported(bool unsupported) {
    g_noAttributes = unsupported;
}

bool AttributesUnsupported() {
    return g_noAttributes.load();
}

void SetAfterLink(std::function<void(int folder, const char* name)> action) {
    g_afterLink = std::move(action);
}

bool UnnamedUnsupported(int flags) {
    // O_TMPFILE includes the O_DIRECTORY bit on Linux, so the full mask is compared and a plain
    // O_DIRECTORY open does not match.
    return g_noUnnamed.load() && (flags & O_TMPFILE) == O_TMPFILE;
}

void AfterLink(int folder, const char* name) {
    if (g_afterLink) g_afterLink(folder, name);
}

long DisarmFault() {
    g_armed = false;
    return g_calls.load();
}

}  // namespace brimsol::test

using brimsol::test::AfterLink;
using brimsol::test::AttributesUnsupported;
using brimsol::test::Failure;
using brimsol::test::Real;
using brimsol::test::ShouldFail;
using brimsol::test::UnnamedUnsupported;

// An open of the C library's: the mode is read only when the flags say one was passed; the
// call fails with EIO when its turn comes.
#define BRIMSOL_FAULT_OPEN(name, params, args)                            \
    int name params {                                                     \
        mode_t mode = 0;                                                  \
        if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) { \
            va_list list;                                                 \
            va_start(list, flags);                                        \
            mode = static_cast<mode_t>(va_arg(list, int));                \
            va_end(list);                                                 \
        }                                                                 \
        static const auto real = Real<int(*) params>(#name);              \
        if (UnnamedUnsupported(flags)) return Failure(EOPNOTSUPP);        \
        return ShouldFail(#name) ? Failure(EIO) : real args;              \
    }

// Any other call of the C library's that reports failure as -1: fails with `error` when its
// turn comes.
#define BRIMSOL_FAULT_CALL(result, name, error, params, args)   \
    result name params {                                        \
        static const auto real = Real<result(*) params>(#name); \
        return ShouldFail(#name) ? Failure(error) : real args;  \
    }

extern "C" {

// The open variants read the mode argument only when O_CREAT or O_TMPFILE is set. They check the
// unnamed-file flag before ShouldFail, so refused O_TMPFILE opens are not counted. A failing write
// reports ENOSPC and every other call reports EIO. The attribute calls never count.
BRIMSOL_FAULT_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))
BRIMSOL_FAULT_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))
BRIMSOL_FAULT_OPEN(openat, (int folder, const char* path, int flags, ...),
                   (folder, path, flags, mode))
BRIMSOL_FAULT_CALL(ssize_t, write, ENOSPC, (int fd, const void* data, size_t size),
                   (fd, data, size))
BRIMSOL_FAULT_CALL(off_t, lseek, EIO, (int fd, off_t offset, int origin), (fd, offset, origin))
BRIMSOL_FAULT_CALL(int, fsync, EIO, (int fd), (fd))
BRIMSOL_FAULT_CALL(int, rename, EIO, (const char* from, const char* to), (from, to))
BRIMSOL_FAULT_CALL(int, renameat, EIO,
                   (int fromFolder, const char* from, int toFolder, const char* to),
                   (fromFolder, from, toFolder, to))
BRIMSOL_FAULT_CALL(int, unlinkat, EIO, (int folder, const char* name, int flags),
                   (folder, name, flags))
BRIMSOL_FAULT_CALL(ssize_t, readlinkat, EIO,
                   (int folder, const char* name, char* buffer, size_t size),
                   (folder, name, buffer, size))
BRIMSOL_FAULT_CALL(int, fstatat, EIO, (int folder, const char* name, struct stat* info, int flags),
                   (folder, name, info, flags))

// The extended attribute calls on a descriptor: ENOTSUP while attributes are "unsupported".
#define BRIMSOL_NO_ATTRIBUTES_CALL(result, name, params, args)         \
    result name params {                                               \
        static const auto real = Real<result(*) params>(#name);        \
        return AttributesUnsupported() ? Failure(ENOTSUP) : real args; \
    }

BRIMSOL_NO_ATTRIBUTES_CALL(int, fsetxattr,
                           (int fd, const char* name, const void* value, size_t size, int flags),
                           (fd, name, value, size, flags))
BRIMSOL_NO_ATTRIBUTES_CALL(ssize_t, fgetxattr, (int fd, const char* name, void* value, size_t size),
                           (fd, name, value, size))
BRIMSOL_NO_ATTRIBUTES_CALL(int, fremovexattr, (int fd, const char* name), (fd, name))

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    // Each replacement resolves the real function once, in a function-local static.
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    // The failure is reported before the real call, so no link is made.
    if (ShouldFail("linkat")) return Failure(EIO);
    const int result = real(fromFolder, from, toFolder, to, flags);
    // The hook gets the destination folder descriptor and name, and runs only when the link
    // succeeded.
    if (result == 0) AfterLink(toFolder, to);
    return result;
}

int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    if (ShouldFail("close")) {
        real(fd);  // as Linux does: the descriptor is gone even when close reports an error
        // errno is set after the real close, so that whatever the real call leaves in errno does
        // not replace EIO.
        errno = EIO;
        return -1;
    }
    return real(fd);
}

}  // extern "C"

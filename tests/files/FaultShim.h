// Failing system calls on purpose: this test program defines open, write, lseek, fsync,
// rename, link, unlink, readlink, fstatat and close itself, ahead of the C library, and passes
// every call on to the C library's own, except the one chosen to fail while the shim is armed.
// It can also imitate a file system without unnamed files or extended attributes, and let a
// test act at the moment a file gets a new name.
#pragma once

#include <functional>

namespace brimsol::test {

/// From now on counts the calls of the shim's functions and fails the `failAt`-th (from 1)
/// with EIO (ENOSPC for a write). A failed close still releases the descriptor.
void ArmFault(long failAt);
/// Stops counting and failing; returns how many calls were counted since ArmFault.
long DisarmFault();
/// The name of the function that the shim failed last ("fsync", "renameat", ...).
const char* FailedCall();

/// While true, every open with O_TMPFILE fails with EOPNOTSUPP, as on NFS or vfat.
void SetUnnamedFilesUnsupported(bool unsupported);

/// While true, every extended attribute call on a descriptor fails with ENOTSUP, as on vfat.
void SetAttributesUnsupported(bool unsupported);

/// Called (once set, until reset with an empty function) after every successful linkat, with
/// the folder descriptor and the new name.
void SetAfterLink(std::function<void(int folder, const char* name)> action);

}  // namespace brimsol::test

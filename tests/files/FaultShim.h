// Failing system calls on purpose: this test program defines open, write, lseek, fsync,
// rename, link and close itself, ahead of the C library, and passes every call on to the C
// library's own, except the one chosen to fail while the shim is armed.
#pragma once

namespace brimsol::test {

/// From now on counts the calls of the shim's functions and fails the `failAt`-th (from 1)
/// with EIO (ENOSPC for a write). A failed close still releases the descriptor.
void ArmFault(long failAt);
/// Stops counting and failing; returns how many calls were counted since ArmFault.
long DisarmFault();
/// The name of the function that the shim failed last ("fsync", "renameat", ...).
const char* FailedCall();

}  // namespace brimsol::test

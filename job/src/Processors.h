// How many processors this process may run on: the render pool's size. The machine's count
// of online processors overstates it under `taskset` or a cpuset, and a pool larger than the
// processors it gets only adds switching between its threads.
#pragma once

namespace brimsol {

/// The processors of this thread's CPU affinity mask, which the threads it starts inherit
/// (as `nproc` counts them); the online processors when the mask cannot be read; at least 1.
unsigned UsableProcessors();

/// Narrows this thread's affinity mask to the first `count` processors of the one it has
/// (to all of them when it has no more), for the threads and programs it then starts, as
/// `taskset` would; true when the mask then holds exactly `count` processors.
bool KeepFirstProcessors(unsigned count);

}  // namespace brimsol

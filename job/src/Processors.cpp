/*
 * Counts the processors this process's affinity mask allows, falling back to the online count, and
 * narrows that mask to its first processors. UsableProcessors sizes the shared render pool;
 * KeepFirstProcessors changes what threads started afterwards inherit.
 */
#include "Processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace brimsol {

unsigned UsableProcessors() {
    // A machine with more processors than a set holds makes sched_getaffinity fail with
    // EINVAL: ask again with a larger set.
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int result = sched_getaffinity(0, bytes, set);
        // Kept before CPU_FREE so that the EINVAL test below sees this call's own error.
        const int error = errno;
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (result == 0 && count > 0) return static_cast<unsigned>(count);
        if (result == 0 || error != EINVAL) break;
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

bool KeepFirstProcessors(unsigned count) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return false;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    unsigned left = count;
    for (int cpu = 0; cpu < CPU_SETSIZE && left > 0; ++cpu) {
        if (CPU_ISSET(cpu, &mask)) {
            CPU_SET(cpu, &kept);
            --left;
        }
    }
    // With fewer processors than `count` in the mask, all of them are kept yet false comes back; a
    // count of 0 leaves an empty set, which the kernel refuses.
    return sched_setaffinity(0, sizeof kept, &kept) == 0 && left == 0;
}

}  // namespace brimsol

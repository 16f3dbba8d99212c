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
        const int error = errno;
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (result == 0 && count > 0) return static_cast<unsigned>(count);
        if (result == 0 || error != EINVAL) break;
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace brimsol

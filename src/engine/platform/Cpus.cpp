#include "engine/platform/Cpus.h"

#include <sched.h>

#include <cerrno>

#include <algorithm>
#include <thread>
#include <vector>

namespace engine::platform {

int UsableCpuCount() {
    // A mask sized for machines with more CPUs than CPU_SETSIZE too.
    for (int cpus = 1024; cpus <= 65536; cpus *= 4) {
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        std::vector<unsigned char> buffer(bytes);
        auto* set = reinterpret_cast<cpu_set_t*>(buffer.data());
        if (sched_getaffinity(0, bytes, set) == 0) return std::max(1, CPU_COUNT_S(bytes, set));
        if (errno != EINVAL) break;
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}

}  // namespace engine::platform

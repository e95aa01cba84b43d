#pragma once
// How many CPUs this process may run on: its affinity mask (taskset, a container's cpuset),
// not the machine's count. Worker pools size themselves by it.

namespace engine::platform {

// At least 1. Asked afresh on each call (the mask can change while the process runs).
int UsableCpuCount();

}  // namespace engine::platform

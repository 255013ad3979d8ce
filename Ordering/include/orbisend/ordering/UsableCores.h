// The cores this process may run on: those of its CPU affinity (taskset, a
// container's cpuset), not every core the machine has.
#pragma once

namespace orbisend {

// At least 1.
unsigned UsableCores();

} // namespace orbisend

// How many threads decode thumbnails: one a core the process may run on, so
// that the first screen of a folder comes as fast as the machine can decode
// it, but never fewer than two, so that one slow file does not hold up the
// rest. On battery half as many: the pictures come a little later and the
// battery lasts longer. The threads run at a lowered priority, so the GUI
// thread still wins a core when it needs one.
#pragma once

#include <filesystem>

namespace orbisend {

inline constexpr int kMinimumDecoderThreads = 2;

// The rule above, for `cores` the process may use.
int DecoderThreadsFor(int cores, bool onBattery);

// The cores this process may run on (its affinity mask, as taskset sets it),
// else those online; at least 1.
int UsableCores();

// Whether the machine runs from a battery now: a power supply of type
// "Battery" under `powerSupplies` (sysfs' power_supply class), not a
// device's such as a wireless mouse's, reports "Discharging". A machine
// without one is on mains.
bool RunningOnBattery(const std::filesystem::path& powerSupplies = "/sys/class/power_supply");

// DecoderThreadsFor this machine as it is now.
int DecoderThreads();

} // namespace orbisend

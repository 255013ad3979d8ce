#include "common/DecoderThreads.h"

#include <algorithm>
#include <fstream>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>

namespace orbisend {

namespace {

// The first line of a sysfs attribute; empty when it cannot be read.
std::string Attribute(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

int DecoderThreadsFor(int cores, bool onBattery) {
    const int threads = onBattery ? cores / 2 : cores;
    return std::max(threads, kMinimumDecoderThreads);
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0)
            return count;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool RunningOnBattery(const std::filesystem::path& powerSupplies) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(powerSupplies, error), end; !error && it != end;
         it.increment(error)) {
        // A wireless mouse's or keyboard's battery is of scope "Device".
        if (Attribute(it->path() / "type") == "Battery" &&
            Attribute(it->path() / "scope") != "Device" &&
            Attribute(it->path() / "status") == "Discharging")
            return true;
    }
    return false;
}

int DecoderThreads() {
    return DecoderThreadsFor(UsableCores(), RunningOnBattery());
}

} // namespace orbisend

// Peak resident memory and wall time of a program run as a child.
//
// A child's peak memory as the kernel counts it starts from the memory of
// the process that executed it, so a program spawned from a large benchmark
// process would report at least that process's size. Programs are therefore
// run through a fresh, small copy of the benchmark (its `--measure` mode),
// which starts the program, times it and reports its peak.
#pragma once

#include <string>
#include <vector>

namespace lumetra::bench {

struct ChildRun {
    double seconds = 0;
    double peakMiB = 0;
};

// The `--measure` side: runs `command` (null-terminated, searched on PATH),
// prints "<seconds> <peak KiB>" and returns the command's exit status.
int MeasureCommand(char** command);

// Runs `args` through `self --measure` (`self` being the benchmark's own
// program) with the given extra environment ("NAME=value"); false when the
// program could not be run or failed.
bool RunMeasured(const std::string& self, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, ChildRun* run);

} // namespace lumetra::bench

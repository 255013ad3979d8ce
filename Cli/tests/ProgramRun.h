// Runs the lumetra program as a child process with extra environment
// variables, standard input and a time limit, and collects what it printed.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool timedOut = false;
};

// A started program, to signal from another thread. It holds the process itself, not its
// number: once the run has reaped it, that number may already be another process's (a test
// running beside this one), and a late signal must reach nobody.
class ProgramHandle {
public:
    explicit ProgramHandle(int pid);
    ~ProgramHandle();
    ProgramHandle(const ProgramHandle&) = delete;
    ProgramHandle& operator=(const ProgramHandle&) = delete;

    // False when the program has ended and been reaped.
    bool signal(int number) const;

private:
    int fd_ = -1;
};

// In a forked child: becomes `program` with the extra environment; never returns.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment);

// `started`, when given, learns the child's process id as soon as it runs; a thread that
// signals it later takes a ProgramHandle there, while the child cannot have been reaped yet.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& input = {},
                         std::chrono::seconds limit = std::chrono::seconds(120),
                         const std::function<void(int pid)>& started = {});

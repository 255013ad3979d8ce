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

// `started`, when given, learns the child's process id as soon as it runs.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& input = {},
                         std::chrono::seconds limit = std::chrono::seconds(120),
                         const std::function<void(int pid)>& started = {});

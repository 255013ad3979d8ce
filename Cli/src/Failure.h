// How the headless client fails: one clear line and a non-zero exit.
#pragma once

#include "lumetra/Status.h"

#include <stdexcept>
#include <string>

namespace lumetra::cli {

class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string& message, int exitCode = 1)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

// Throws CliError "<what>: <reason>" when `hr` is a failure; the reason is
// the thread's error information, else the status in hexadecimal.
void Check(HRESULT hr, const std::string& what);
// The error information of the last failure on this thread, or the status.
std::string FailureReason(HRESULT hr);

} // namespace lumetra::cli

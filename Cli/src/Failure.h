// How the headless client fails: one plain line of what happened and what to do, a
// technical line for --verbose, a short code for scripts, and a non-zero exit.
#pragma once

#include "lumetra/Status.h"

#include <stdexcept>
#include <string>

namespace lumetra::cli {

class CliError : public std::runtime_error {
public:
    // `answered`: the command has already written its JSON answer to standard output.
    // The technical line and the code are those of the last FailureReason on this
    // thread, so that every message built from one carries them without its caller
    // passing them on.
    explicit CliError(const std::string& message, int exitCode = 1, bool answered = false);
    int exitCode() const { return exitCode_; }
    const std::string& detail() const { return detail_; }
    const std::string& code() const { return code_; }
    bool answered() const { return answered_; }

private:
    int exitCode_;
    std::string detail_;
    std::string code_;
    bool answered_;
};

// Throws CliError "<what>: <reason>" when `hr` is a failure.
void Check(HRESULT hr, const std::string& what);
// Why the last failure on this thread happened, in plain words: what the service or the
// network did and what to try. Its technical line (the thread's error information and
// the status) is kept for the next CliError.
std::string FailureReason(HRESULT hr);
// The object model's report of a failure, from any thread; the next FailureReason
// without error information of its own explains itself by it.
void NoteServiceReport(const std::string& text);

} // namespace lumetra::cli

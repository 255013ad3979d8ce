// How the headless client fails: one plain line of what happened and what to do, a
// technical line for --verbose, a short code for scripts, and a non-zero exit. The order
// core's failures end the run with exit 1; the client's own name their exit.
#pragma once

#include "orbisend/ordering/OrderFailure.h"

#include <string>

namespace lumetra::cli {

class CliError : public orbisend::OrderFailure {
public:
    // `answered`: the command has already written its JSON answer to standard output.
    explicit CliError(const std::string& message, int exitCode = 1, bool answered = false)
        : orbisend::OrderFailure(message), exitCode_(exitCode), answered_(answered) {}
    int exitCode() const { return exitCode_; }
    bool answered() const { return answered_; }

private:
    int exitCode_;
    bool answered_;
};

using orbisend::Check;
using orbisend::FailureReason;
using orbisend::NoteServiceReport;

} // namespace lumetra::cli

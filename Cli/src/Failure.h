// How the headless client fails: one clear line and a non-zero exit. The order core's
// failures end the run with exit 1; the client's own name their exit.
#pragma once

#include "orbisend/ordering/OrderFailure.h"

#include <string>

namespace lumetra::cli {

class CliError : public orbisend::OrderFailure {
public:
    explicit CliError(const std::string& message, int exitCode = 1)
        : orbisend::OrderFailure(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

using orbisend::Check;
using orbisend::FailureReason;

} // namespace lumetra::cli

// What resume and cancel read from the command line to take up an order of the history: the
// connection, and the password of the order's customer account when the user gives one.
#pragma once

#include "Arguments.h"
#include "orbisend/ordering/HistoryOrderSession.h"

#include <optional>
#include <string>
#include <vector>

namespace lumetra::cli {

using orbisend::HistoryOrderSession;

// The options both commands take.
std::vector<OptionRule> HistoryOrderOptionRules();

// --customer-password-file, read; nothing without it.
std::optional<std::string> CustomerPasswordArgument(const Arguments& args);

} // namespace lumetra::cli

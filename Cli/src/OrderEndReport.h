// How an order's run ends in the headless client, for order, resume and cancel alike: the
// order core applies the end rule, and the user is told in words.
#pragma once

#include "Command.h"
#include "orbisend/ordering/OrderRun.h"

#include <string>

namespace lumetra::cli {

using orbisend::OrderRunFacts;

// What the order core's run needs of the terminal: Ctrl-C and signals stop it, a second
// Ctrl-C within a few seconds of the first cancels the order. The progress line is drawn when
// standard output and error are a terminal and no JSON is asked for.
orbisend::RunControls TerminalRunControls(LONG retries, LONG secondsBetweenRetries, Output& output);

// A run that did not end confirmed fails (CliError, exit 130 for the user's stop or cancel,
// else 1) after the rule was applied. `orderAgain` is the command for the same photos, shown
// once the service refused a resumed order.
void ConfirmedOrFail(const orbisend::OrderRunResult& result, Output& output,
                     const std::string& orderAgain = {});

// Tells the user how a run that did not reach its goal ended, and fails with `exitCode`
// (CliError). Confirmed and cancelled runs the commands report themselves.
[[noreturn]] void FailWithEnd(const orbisend::OrderEnd& end, const OrderRunFacts& facts,
                              Output& output, int exitCode, const std::string& orderAgain = {});

} // namespace lumetra::cli

// How the end of an order's run reaches a script: nothing when the run reached its goal, else
// the exception that says what became of the order (its number and state among its
// attributes) in the module's words.
#pragma once

#include "Interruptible.h"
#include "orbisend/ordering/OrderRun.h"

namespace lumetra::python {

// With the GIL. A run stopped by Ctrl-C or by the progress callback raises what stopped it,
// with the order's number and state set on it.
void RaiseUnlessReached(const orbisend::OrderRunResult& result, orbisend::EndMessage goal,
                        Interruptible& interruptible);

} // namespace lumetra::python

// The end rule carried out, the same way in both clients: the cancel the rule asks for is
// tried, and the history hears the state that gives. The confirmation comes before this
// (its answer is one of the rule's facts); how a client calls the service (at once, or off
// its window's thread) is its own, so the cancel comes as a call to make.
#pragma once

#include "orbisend/ordering/OrderEnd.h"

#include <functional>

namespace orbisend {

class OrderJournal;

// `cancelOnService` runs only when the rule says to cancel. An end that leaves the order
// unfinished writes nothing: the history holds it unfinished already.
OrderEnd CarryOutOrderEnd(OrderRun run, UploadEnd upload, Confirmation confirmation,
                          const std::function<CancelResult()>& cancelOnService,
                          OrderJournal& journal);

} // namespace orbisend

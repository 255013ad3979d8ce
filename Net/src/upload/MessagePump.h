// The calling thread's waiting messages, dispatched while an upload on that
// thread waits for an item: the program installs what dispatches them (its
// event loop's "process pending events"); without it nothing is pumped.
#pragma once

#include <functional>

namespace lumetra::net {

void SetMessagePump(std::function<void()> pump);
// Dispatches what waits in the calling thread's queue, then returns.
void PumpWaitingMessages();

} // namespace lumetra::net

// Ctrl-C, kill and a closed terminal during an order's run. The first of them stops the
// upload and keeps the order unfinished; a second Ctrl-C cancels it.
#pragma once

#include <atomic>
#include <chrono>

namespace lumetra::cli {

// Catches SIGINT, SIGTERM and SIGHUP from now on.
void CatchInterrupts();
// Set by the first of them; the upload watches it.
const std::atomic<bool>& StopRequested();
// Ctrl-C came twice.
bool CancelRequested();
// After a stop by Ctrl-C, waits up to `window` for a second one; true when it came. A stop by
// another signal does not wait: nobody is there to press a key.
bool AwaitSecondInterrupt(std::chrono::milliseconds window);

} // namespace lumetra::cli

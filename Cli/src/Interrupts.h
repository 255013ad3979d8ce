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
// Ctrl-C came once: someone is there who may still press it again. A kill or a closed terminal
// has nobody to ask.
bool StoppedAtTheKeyboard();
// Waits up to `window` for a second Ctrl-C; true when it came.
bool AwaitSecondInterrupt(std::chrono::milliseconds window);

} // namespace lumetra::cli

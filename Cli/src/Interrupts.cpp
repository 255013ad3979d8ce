#include "Interrupts.h"

#include <csignal>
#include <thread>

namespace lumetra::cli {

namespace {

std::atomic<bool> g_stop{false};
std::atomic<int> g_interrupts{0};

extern "C" void OnStopSignal(int signal) {
    if (signal == SIGINT)
        g_interrupts.fetch_add(1);
    g_stop = true;
}

} // namespace

void CatchInterrupts() {
    for (int stop : {SIGINT, SIGTERM, SIGHUP})
        std::signal(stop, OnStopSignal);
}

const std::atomic<bool>& StopRequested() {
    return g_stop;
}

bool CancelRequested() {
    return g_interrupts.load() >= 2;
}

bool StoppedAtTheKeyboard() {
    return g_interrupts.load() == 1;
}

bool AwaitSecondInterrupt(std::chrono::milliseconds window) {
    const auto end = std::chrono::steady_clock::now() + window;
    while (!CancelRequested() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return CancelRequested();
}

} // namespace lumetra::cli

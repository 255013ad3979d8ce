/*
 * Holds one pump for the whole process, copied under the lock but called outside it, so a pump may
 * itself call SetMessagePump.
 */
#include "upload/MessagePump.h"

#include <mutex>

namespace lumetra::net {

namespace {
std::mutex g_mutex;
std::function<void()> g_pump;
} // namespace

void SetMessagePump(std::function<void()> pump) {
    std::lock_guard lock(g_mutex);
    g_pump = std::move(pump);
}

void PumpWaitingMessages() {
    std::function<void()> pump;
    {
        std::lock_guard lock(g_mutex);
        pump = g_pump;
    }
    if (pump)
        pump();
}

} // namespace lumetra::net

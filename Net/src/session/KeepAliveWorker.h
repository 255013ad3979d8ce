// The background refresh that keeps a logged-in session from expiring.
//
// The worker owns copies of everything it reads, shared with nobody but its
// stopper, so that neither a logout nor the release of the connection (even
// one that stops waiting for it) can leave it reading freed state.
#pragma once

#include "lumetra/Status.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace lumetra::net {

// The length of the worker's "minute". Tests shorten it; callers see the
// interval in minutes either way.
void SetKeepAliveMinute(std::chrono::milliseconds minute);
std::chrono::milliseconds KeepAliveMinute();

class KeepAliveWorker {
public:
    struct Target {
        std::string httpBase;
        std::string sessionId;
        std::string userAgent;
    };

    // Starts the worker, or gives null when no thread can be started. The
    // interval is read before every wait, so a change takes effect then.
    static std::unique_ptr<KeepAliveWorker> Start(Target target,
                                                  std::shared_ptr<std::atomic<LONG>> interval);

    ~KeepAliveWorker();
    KeepAliveWorker(const KeepAliveWorker&) = delete;
    KeepAliveWorker& operator=(const KeepAliveWorker&) = delete;

    // Signals the worker and waits up to three minutes for it to end; a
    // refresh under way is abandoned. A worker that is still not done after
    // that is left to end on its own.
    void Stop();

private:
    struct State;
    explicit KeepAliveWorker(std::shared_ptr<State> state);
    static void Run(std::shared_ptr<State> state);
    static void Refresh(State& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace lumetra::net

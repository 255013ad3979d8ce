/*
 * Keeps a session alive from a background thread that sleeps for the interval, sends a refresh
 * request and sleeps again. Start builds the State that the thread and the worker object share,
 * and Run loops on it until the interval drops to zero or below or Stop sets the stop flag. Run
 * reports its end through the done flag, which decides whether Stop joins the thread or detaches
 * it.
 */
#include "session/KeepAliveWorker.h"

#include "channel/Url.h"
#include "http/HttpRequest.h"

#include <condition_variable>
#include <mutex>
#include <system_error>

namespace lumetra::net {

namespace {
std::atomic<long long> g_minuteMs{60000};
constexpr int kStopWaitMinutes = 3;
} // namespace

void SetKeepAliveMinute(std::chrono::milliseconds minute) {
    g_minuteMs = minute.count();
}
std::chrono::milliseconds KeepAliveMinute() {
    return std::chrono::milliseconds(g_minuteMs.load());
}

// The mutex guards stop and done, and the condition variable announces both. The abort flag is
// atomic because a request reads it without the mutex.
struct KeepAliveWorker::State {
    Target target;
    std::shared_ptr<std::atomic<LONG>> interval;
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool done = false;
    std::atomic<bool> abort{false};
};

KeepAliveWorker::KeepAliveWorker(std::shared_ptr<State> state) : state_(std::move(state)) {
}

std::unique_ptr<KeepAliveWorker>
KeepAliveWorker::Start(Target target, std::shared_ptr<std::atomic<LONG>> interval) {
    auto state = std::make_shared<State>();
    state->target = std::move(target);
    state->interval = std::move(interval);
    std::unique_ptr<KeepAliveWorker> worker(new KeepAliveWorker(state));
    try {
        worker->thread_ = std::thread(&KeepAliveWorker::Run, state);
    } catch (const std::system_error&) {
        // The worker destroyed here has no running thread, so its Stop returns at once.
        return nullptr;
    }
    return worker;
}

KeepAliveWorker::~KeepAliveWorker() {
    Stop();
}

void KeepAliveWorker::Stop() {
    // Joining and detaching both leave the thread unjoinable, so a second Stop, such as the
    // destructor's after an explicit one, does nothing.
    if (!thread_.joinable())
        return;
    std::unique_lock lock(state_->mutex);
    state_->stop = true;
    // The stop flag ends the sleep between refreshes, while the abort flag reaches a request
    // already under way.
    state_->abort = true;
    state_->changed.notify_all();
    bool done = state_->changed.wait_for(lock, KeepAliveMinute() * kStopWaitMinutes,
                                         [&] { return state_->done; });
    lock.unlock();
    if (done) {
        thread_.join();
    } else {
        thread_.detach(); // it holds its own state and ends by itself
    }
}

void KeepAliveWorker::Run(std::shared_ptr<State> state) {
    while (true) {
        LONG minutes = state->interval->load();
        // This ends the thread for good; raising the interval later does not bring it back.
        if (minutes <= 0)
            break;
        std::unique_lock lock(state->mutex);
        // With an interval of 5 and the normal minute this sleeps 300,000 ms. It gives true only
        // for a stop, and a timeout leads on to the refresh.
        if (state->changed.wait_for(lock, KeepAliveMinute() * minutes, [&] { return state->stop; }))
            break;
        // The request runs without the mutex, since Stop needs it to set its flags.
        lock.unlock();
        Refresh(*state);
    }
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->changed.notify_all();
}

// The answer is not examined: a refresh that fails is simply tried again at
// the next interval, and nothing is reported.
void KeepAliveWorker::Refresh(State& state) {
    // An exception that left the thread's function would end the program.
    try {
        std::string url;
        std::string query =
            "?sid=" + state.target.sessionId + "&force=1&no-cache=" + MakeNoCacheToken();
        if (Failed(ComposeScriptUrl(state.target.httpBase, "RefreshSession.cpl", query,
                                    kShortQueryLength, &url)))
            return;
        HttpRequest request;
        request.setAbortFlag(&state.abort);
        if (Failed(request.open("GET", url)))
            return;
        request.setRequestHeader("User-Agent", state.target.userAgent);
        request.setRequestHeader("Pragma", "no-cache");
        request.setRequestHeader("Cache-Control", "no-cache");
        request.send();
    } catch (...) {
    }
}

} // namespace lumetra::net

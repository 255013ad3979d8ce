// Threads for handler calls: one per call, so that a handler that blocks holds up nobody else.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace lumetra::lab {

class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads();

    // Runs `job` on a new thread; threads that have finished are joined on the way.
    void run(std::function<void()> job);
    // Waits for every job; run() must not be called any more.
    void joinAll();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void joinFinished();

    std::mutex mutex_;
    std::list<Worker> workers_;
};

} // namespace lumetra::lab

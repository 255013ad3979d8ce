/*
 * Runs each job on its own thread and joins finished ones whenever a new job starts, so ended
 * threads do not pile up.
 */
#include "WorkerThreads.h"

namespace lumetra::lab {

WorkerThreads::~WorkerThreads() {
    joinAll();
}

void WorkerThreads::run(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    joinFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job = std::move(job), finished]() mutable {
        job();
        job = nullptr; // what the job holds goes before the thread counts as finished
        finished->store(true);
    });
    workers_.push_back({std::move(thread), std::move(finished)});
}

void WorkerThreads::joinAll() {
    std::list<Worker> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(workers_);
    }
    // Joined without the lock, so a job that calls run() meanwhile cannot deadlock.
    for (Worker& worker : all) {
        worker.thread.join();
    }
}

// The caller holds mutex_. The flag is a thread's last step, so these joins hardly wait.
void WorkerThreads::joinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace lumetra::lab

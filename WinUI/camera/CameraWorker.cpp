#include "CameraWorker.h"

#include "common/BackgroundPriority.h"
#include "orbisend/camera/CameraDetection.h"

#include <chrono>

namespace orbisend {

using namespace camera;

namespace {

// How long the program's end waits for a device call in flight.
constexpr auto kStopWait = std::chrono::seconds(3);
// How often a waiting download looks at its abort flag.
constexpr auto kAbortPoll = std::chrono::milliseconds(20);

} // namespace

// What the thread and its callers share; the thread keeps it alive, so a
// thread left running at the end still has everything it touches.
struct CameraWorker::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> urgent;
    std::deque<Task> previews;
    bool stop = false;
    bool ended = false;
    std::atomic<bool> stopping{false};
    // Worker thread only.
    std::map<std::string, std::unique_ptr<CameraDevice>> devices;

    CameraDevice* DeviceFor(const CameraInfo& info, CameraStatus* status) {
        auto it = devices.find(info.port);
        if (it != devices.end() && it->second->Info() == info) {
            *status = CameraStatus::Ok;
            return it->second.get();
        }
        std::unique_ptr<CameraDevice> device;
        *status = CameraDevice::Open(info, &device);
        if (*status != CameraStatus::Ok)
            return nullptr;
        return (devices[info.port] = std::move(device)).get();
    }
    // A device that went is opened anew when it comes back.
    void Settle(const CameraInfo& info, CameraStatus status) {
        if (status == CameraStatus::Gone || status == CameraStatus::Busy)
            devices.erase(info.port);
    }

    void Run() {
        LowerThisThreadsPriority();
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return stop || !urgent.empty() || !previews.empty(); });
            if (stop)
                break;
            std::deque<Task>& queue = urgent.empty() ? previews : urgent;
            Task task = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
        devices.clear();
        ended = true;
        changed.notify_all();
    }
};

CameraWorker::CameraWorker() : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_] { shared->Run(); });
}

CameraWorker::~CameraWorker() {
    std::unique_lock lock(shared_->mutex);
    shared_->stop = true;
    shared_->stopping = true;
    shared_->changed.notify_all();
    if (shared_->changed.wait_for(lock, kStopWait, [this] { return shared_->ended; })) {
        lock.unlock();
        thread_.join();
    } else {
        thread_.detach();
    }
}

void CameraWorker::Post(Task task, bool urgent) {
    {
        std::lock_guard lock(shared_->mutex);
        (urgent ? shared_->urgent : shared_->previews).push_back(std::move(task));
    }
    shared_->changed.notify_all();
}

void CameraWorker::Detect(Detected done) {
    Post(
        [done = std::move(done)] {
            std::vector<CameraInfo> cameras;
            const CameraStatus status = DetectCameras(&cameras);
            done(status, std::move(cameras));
        },
        true);
}

void CameraWorker::List(const CameraInfo& info, Listed done) {
    Shared* shared = shared_.get();
    Post(
        [shared, info, done = std::move(done)] {
            std::vector<CameraPhoto> photos;
            CameraStatus status = CameraStatus::Ok;
            if (CameraDevice* device = shared->DeviceFor(info, &status))
                status = device->ListPhotos(&photos);
            shared->Settle(info, status);
            done(status, std::move(photos));
        },
        true);
}

void CameraWorker::Preview(const CameraInfo& info, const CameraPhoto& photo, Previewed done) {
    Shared* shared = shared_.get();
    Post(
        [shared, info, photo, done = std::move(done)] {
            std::string bytes;
            CameraStatus status = CameraStatus::Ok;
            if (CameraDevice* device = shared->DeviceFor(info, &status))
                status = device->Preview(photo, &bytes);
            shared->Settle(info, status);
            done(status, std::move(bytes));
        },
        false);
}

void CameraWorker::DropPreviews() {
    std::lock_guard lock(shared_->mutex);
    shared_->previews.clear();
}

DownloadResult CameraWorker::Download(const CameraInfo& info, const CameraPhoto& photo,
                                      const std::filesystem::path& target,
                                      const std::atomic<bool>* abort) {
    // The task's own flag: set when the caller stops waiting, so that the
    // device call ends as soon as the device lets it.
    struct Call {
        std::atomic<bool> abort{false};
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        DownloadResult result;
    };
    auto call = std::make_shared<Call>();
    Shared* shared = shared_.get();
    Post(
        [shared, info, photo, target, call] {
            DownloadResult result;
            result.status = CameraStatus::Cancelled;
            if (!call->abort && !shared->stopping) {
                CameraStatus status = CameraStatus::Ok;
                if (CameraDevice* device = shared->DeviceFor(info, &status))
                    result = DownloadPhoto(*device, photo, target, &call->abort);
                else
                    result.status = status;
                shared->Settle(info, result.status);
            }
            std::lock_guard lock(call->mutex);
            call->result = std::move(result);
            call->finished = true;
            call->done.notify_all();
        },
        true);
    std::unique_lock lock(call->mutex);
    while (!call->finished) {
        if ((abort && abort->load()) || shared_->stopping) {
            call->abort = true;
            DownloadResult cancelled;
            cancelled.status = CameraStatus::Cancelled;
            return cancelled;
        }
        call->done.wait_for(lock, kAbortPoll);
    }
    return call->result;
}

} // namespace orbisend

#include "panes/FolderThumbnailCache.h"

#include "common/BackgroundPriority.h"
#include "common/DecoderThreads.h"
#include "panes/FolderThumbnail.h"

#include <QRunnable>

namespace orbisend {

FolderThumbnailCache::FolderThumbnailCache(int side, QObject* parent)
    : QObject(parent), side_(side), generation_(std::make_shared<std::atomic<int>>(0)) {
    // One decoder a core: they run at a lowered priority, so the GUI
    // thread still wins one when it needs it.
    pool_.setMaxThreadCount(DecoderThreads());
}

FolderThumbnailCache::~FolderThumbnailCache() {
    // Raised before the wait, so a running job gives up at its next check instead of posting a
    // result.
    ++*generation_;
    pool_.clear();
    pool_.waitForDone();
}

const QPixmap* FolderThumbnailCache::Find(const QString& path) {
    auto it = thumbnails_.constFind(path);
    if (it != thumbnails_.constEnd())
        return &*it;
    if (pending_.contains(path) || unreadable_.contains(path))
        return nullptr;
    pending_.insert(path);
    const int generation = *generation_;
    auto cancelled = generation_;
    const int side = side_;
    // The newest request first: what the view shows now, not what it
    // scrolled past.
    pool_.start(QRunnable::create([this, path, generation, cancelled, side] {
                    if (*cancelled != generation)
                        return;
                    LowerThisThreadsPriority();
                    QImage image = DecodeFolderThumbnail(path, side);
                    if (*cancelled != generation)
                        return;
                    // The destructor waits for this job, so `this` outlives the call.
                    QMetaObject::invokeMethod(
                        this,
                        [this, path, image = std::move(image), generation] {
                            Deliver(path, image, generation);
                        },
                        Qt::QueuedConnection);
                }),
                ++requests_);
    return nullptr;
}

void FolderThumbnailCache::CancelPending() {
    ++*generation_;
    pool_.clear();
    pending_.clear();
}

void FolderThumbnailCache::Deliver(const QString& path, const QImage& image, int generation) {
    // A call posted before CancelPending can still arrive. It must not clear a pending mark that a
    // newer request for the same path has set.
    if (generation != *generation_)
        return;
    pending_.remove(path);
    if (image.isNull()) {
        unreadable_.insert(path);
    } else {
        // Eviction follows order of arrival, as Find moves nothing: with 600 held, the next image
        // pushes out the first delivered.
        if (int(order_.size()) >= kCapacity) {
            thumbnails_.remove(order_.front());
            order_.pop_front();
        }
        thumbnails_.insert(path, QPixmap::fromImage(image));
        order_.push_back(path);
    }
    emit Ready(path);
}

} // namespace orbisend

// Makes the thumbnails of order items off the GUI thread: loader threads,
// one a core (common/DecoderThreads.h), take requests from a first-in
// first-out queue and ask each item's image for a thumbnail of the size it
// is drawn at. The memory the thumbnails hold stays under a budget: a load
// that would go past it first releases the oldest thumbnails, and a trimmer
// gives the freed memory back to the system. One loader per main window.
//
// Each image object decodes on the loader thread that asks it, without a
// thread pool of its own, so the loader's threads are all the decoding
// threads there are.
//
// Until its thumbnail comes an item shows a placeholder shared by every item
// of the same size and colour.
//
// Notices reach the item's `owner` as queued MessageEvents (lParam = the
// ItemInfo pointer): ThumbnailReady, ImageReadFailed, ThumbnailReleased. An
// item may be gone when its notice arrives: the owner looks it up before
// using it.
//
// Lock order: an item's `lock` before the loader's lock; the queue's mutex
// is never held while the same path takes an item's `lock`.
//
// Before an item is freed it must leave the queue, the resident list and
// any load in progress: Cancel, Forget, then Reset (which waits for the
// loader threads).
#pragma once

#include "loader/MTQueue.h"
#include "loader/MemoryBudget.h"

#include <QImage>
#include <QSize>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <lumetra/Geometry.h>
#include <lumetra/image/LumetraImage.h>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orbisend {

struct ItemInfo;

// What one load asks for: the box, its background and quality, the item's
// upright picture size, and whether the desktop's shared thumbnail cache may
// serve and keep it.
struct ThumbnailRequest {
    QSize box;
    lumetra::COLORREF background = 0;
    bool highQuality = false;
    QSize picture;
    bool shared = false;
};

class CThumbnailLoader {
public:
    static constexpr std::uint64_t kMinimumBudget = kMinimumMemoryBudget;
    static constexpr std::chrono::milliseconds kTrimPeriod{3000};

    CThumbnailLoader();
    // Stops and waits for the threads.
    ~CThumbnailLoader();
    CThumbnailLoader(const CThumbnailLoader&) = delete;
    CThumbnailLoader& operator=(const CThumbnailLoader&) = delete;

    // A quarter of the available physical memory, from kMinimumBudget to 1 GiB.
    static std::uint64_t DefaultBudget();

    // Starts the loaders, and the trimmer unless `budget` is 0.
    bool Start(std::uint64_t budget);
    // How many loader threads the next Start runs; 0, the default, takes
    // DecoderThreads() at the Start.
    void SetThreadCount(int threads);
    // The loader threads running.
    int ThreadCount() const;
    // Empties the queue and waits for every thread.
    bool Stop();

    // GUI thread, from painting: records the size, installs a placeholder
    // when the item has none, supersedes an earlier request and queues it.
    // `size` counts the screen's pixels; on a screen with `ratio` of them to
    // each pixel of the window, the thumbnail carries that ratio, so that it
    // is drawn pixel for pixel instead of stretched.
    void Request(ItemInfo* item, QSize size, lumetra::COLORREF background, bool highQuality,
                 qreal ratio = 1.0);
    // Takes the item out of the queue and makes a load in progress end early.
    void Cancel(ItemInfo* item);
    // Takes the item off the resident list; reports whether it was there.
    bool Forget(ItemInfo* item);
    // GUI thread, for an item scrolled far out of view: cancels its load and
    // drops its thumbnail or placeholder, so that its next paint asks again.
    void Release(ItemInfo* item);
    // Used before items are removed.
    void Reset(bool clearResident, bool reRequestPending);

    // For tests and benchmarks.
    struct LoadCounts {
        std::uint64_t started = 0;
        std::uint64_t loaded = 0;
        std::uint64_t aborted = 0; // ended early, or finished after a cancel
        std::uint64_t failed = 0;
        std::uint64_t shared = 0; // shown from the desktop's thumbnail cache
    };
    // GUI thread; takes effect at the next Start.
    void SetTrimPeriod(std::chrono::milliseconds period);
    // Trims now, on the calling thread, as the trimmer does on its own.
    void TrimNow();
    CMTQueue::Counts QueueCounts() const;
    std::uint64_t ResidentBytes() const;
    std::size_t ResidentCount() const;
    LoadCounts Loads() const;
    // Bitmaps of the image object still wrapped by a QImage, in the process.
    static std::int64_t LiveBitmaps();
    // The bytes of the distinct placeholders the loader keeps for sharing.
    std::uint64_t PlaceholderBytes() const;

private:
    struct Resident {
        ItemInfo* item;
        std::uint64_t bytes;
    };
    using ResidentList = std::list<Resident>;
    struct Placeholder {
        QSize size;
        qreal ratio;
        QRgb colour;
        QImage image;
    };

    void LoaderThread();
    void TrimmerThread(std::chrono::milliseconds period);
    void Load(ItemInfo* item);
    lumetra::HRESULT MakeThumbnail(lumetra::image::ILumetraImage* image,
                                   const ThumbnailRequest& request, lumetra::LONG* abortFlag,
                                   QImage* out, lumetra::LONG* realWidth,
                                   lumetra::LONG* realHeight);
    QImage PlaceholderFor(QSize size, lumetra::COLORREF background, qreal ratio);
    // Both under `lock_`.
    bool ForgetLocked(const ItemInfo* item);
    // Releases the oldest thumbnails until `bytes` more fit the budget.
    void MakeRoomLocked(std::uint64_t bytes);
    // Gives memory the GUI thread has freed since the last pass back to the
    // system.
    void ReturnFreedMemory();
    // Waits up to `period` unless stopping; answers whether to go on.
    bool PauseUnlessStopping(std::chrono::milliseconds period);

    CMTQueue queue_;
    std::vector<std::thread> threads_;
    int threadCount_ = 0; // read by Start only
    int runningLoaders_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    std::chrono::milliseconds trimPeriod_ = kTrimPeriod; // read by Start only
    std::uint64_t budget_ = 0;

    // The loader's lock: the resident list, oldest first, with the bytes each
    // entry held when it was installed, so that trimming never reads an
    // item's fields without the item's lock.
    mutable std::mutex lock_;
    ResidentList resident_;
    std::unordered_map<const ItemInfo*, ResidentList::iterator> residentIndex_;
    std::uint64_t residentBytes_ = 0;
    std::uint64_t releasedBytes_ = 0; // since the trimmer last gave memory back

    // The newest few placeholders: a zoom or a new background makes another.
    mutable std::mutex placeholderLock_;
    std::vector<Placeholder> placeholders_;

    std::atomic<std::uint64_t> started_{0};
    std::atomic<std::uint64_t> loaded_{0};
    std::atomic<std::uint64_t> aborted_{0};
    std::atomic<std::uint64_t> failed_{0};
    std::atomic<std::uint64_t> sharedHits_{0};
};

} // namespace orbisend

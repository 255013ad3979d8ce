// Makes the thumbnails of order items off the GUI thread: two loader
// threads take requests from a first-in first-out queue and ask each item's
// image for a thumbnail of the size it is drawn at; a trimmer keeps the
// memory the thumbnails hold under a budget. One loader per main window.
//
// Notices reach the item's `owner` as queued MessageEvents (lParam = the
// ItemInfo pointer): ThumbnailReady, ImageReadFailed, ThumbnailReleased. An
// item may be gone when its notice arrives: the owner looks it up before
// using it.
//
// Lock order: an item's `lock` before the loader's lock; the queue's mutex
// is never held while the same path takes an item's `lock`.
#pragma once

#include <QSize>
#include <cstdint>
#include <lumetra/Geometry.h>

namespace orbisend {

struct ItemInfo;

class CThumbnailLoader {
public:
    static constexpr std::uint64_t kMinimumBudget = 10 * 1024 * 1024;

    CThumbnailLoader();
    // Stops and waits for the threads.
    ~CThumbnailLoader();
    CThumbnailLoader(const CThumbnailLoader&) = delete;
    CThumbnailLoader& operator=(const CThumbnailLoader&) = delete;

    // Half the available physical memory, at least kMinimumBudget.
    static std::uint64_t DefaultBudget();

    // Starts the loaders, and the trimmer unless `budget` is 0.
    bool Start(std::uint64_t budget);
    // Empties the queue and waits for every thread.
    bool Stop();

    // GUI thread, from painting: records the size, installs a placeholder
    // when the item has none, supersedes an earlier request and queues it.
    void Request(ItemInfo* item, QSize size, lumetra::COLORREF background, bool highQuality);
    // Takes the item out of the queue and makes a load in progress end early.
    void Cancel(ItemInfo* item);
    // Takes the item off the resident list; reports whether it was there.
    bool Forget(ItemInfo* item);
    // Used before items are removed.
    void Reset(bool clearResident, bool reRequestPending);
};

} // namespace orbisend

/*
 * Carries a work area's state from the GUI thread to one writer thread through a single slot,
 * pending_, guarded by mutex_. Changed starts the timer, Take fills the slot and wakes the writer,
 * and WriterThread empties it into the store. The counters taken_ and written_ let Flush tell when
 * its snapshot has been dealt with; a failed save counts too.
 */
#include "WorkAreaJournal.h"

#include "common/BackgroundPriority.h"

#include <QDebug>

namespace orbisend {

WorkAreaJournal::WorkAreaJournal(std::filesystem::path folder, Snapshot snapshot, int delayMs,
                                 QObject* parent)
    : QObject(parent), snapshot_(std::move(snapshot)) {
    delay_.setSingleShot(true);
    delay_.setInterval(delayMs);
    connect(&delay_, &QTimer::timeout, this, &WorkAreaJournal::Take);
    writer_ = std::thread(&WorkAreaJournal::WriterThread, this, std::move(folder));
}

WorkAreaJournal::~WorkAreaJournal() {
    if (delay_.isActive())
        Take();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

void WorkAreaJournal::Changed() {
    if (!delay_.isActive())
        delay_.start();
}

void WorkAreaJournal::Flush() {
    delay_.stop();
    Take();
    std::unique_lock lock(mutex_);
    // Replaced snapshots count in both counters, so the two meet again: with one being written and
    // a second pending, a third makes taken_ 3 and written_ 1, and the two saves then bring
    // written_ to 3.
    changed_.wait(lock, [this] { return written_ >= taken_; });
}

void WorkAreaJournal::Take() {
    std::vector<SavedItem> items = snapshot_();
    {
        std::lock_guard lock(mutex_);
        // Only the newest state matters: an older one not yet written is
        // replaced, and counts as written with it.
        if (pending_)
            ++written_;
        pending_ = std::move(items);
        ++taken_;
    }
    changed_.notify_all();
}

void WorkAreaJournal::WriterThread(std::filesystem::path folder) {
    LowerThisThreadsPriority();
    // The connection belongs to this thread alone.
    WorkAreaStore store(folder);
    if (!store.IsOpen())
        qWarning("The work area cannot be kept for the next start: %s", store.Error().c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || pending_; });
        if (!pending_)
            return;
        std::vector<SavedItem> items = std::move(*pending_);
        // A moved-from optional still holds a value, so without the reset the loop would save the
        // moved-from list next.
        pending_.reset();
        lock.unlock();
        if (store.IsOpen() && !store.Save(items))
            qWarning("The work area could not be written: %s", store.Error().c_str());
        lock.lock();
        ++written_;
        changed_.notify_all();
    }
}

} // namespace orbisend

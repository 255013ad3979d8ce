// Writes a work area's items to its state file as they change: a change
// starts a short wait, the items are read on the GUI thread at its end (a
// plain copy of their options) and written by a thread of its own, so that
// neither a burst of edits nor a slow disk holds the window up. Whatever is
// pending is written before the journal goes.
#pragma once

#include "WorkAreaStore.h"

#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orbisend {

class WorkAreaJournal : public QObject {
    Q_OBJECT
public:
    using Snapshot = std::function<std::vector<SavedItem>()>;

    // `snapshot` reads the items on the GUI thread.
    WorkAreaJournal(std::filesystem::path folder, Snapshot snapshot, int delayMs,
                    QObject* parent = nullptr);
    ~WorkAreaJournal() override;

    // Something changed: the items are written after the wait. Changes
    // during the wait join that write; a drag does not put it off.
    void Changed();
    // Reads the items now and returns once they are written.
    void Flush();

private:
    void Take();
    void WriterThread(std::filesystem::path folder);

    Snapshot snapshot_;
    QTimer delay_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::vector<SavedItem>> pending_;
    int taken_ = 0;   // snapshots handed over
    int written_ = 0; // snapshots written (or failed)
    bool stop_ = false;
    std::thread writer_;
};

} // namespace orbisend

// Reads the folder the view shows on a thread of its own, again whenever
// the folder changes (a picture copied in or deleted, a folder made), and
// hands each reading to the GUI thread. Changes that come in a burst, a
// card being copied in, are read together at most every kSettleMs.
#pragma once

#include "panes/FolderEntry.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orbisend {

class FolderReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 250;

    // `read` takes each reading of the folder watched now, on the GUI
    // thread: what has been read so far while a slow folder is read, then
    // the whole (`complete`).
    using Reading = std::function<void(std::vector<FolderEntry> entries, bool complete)>;
    explicit FolderReader(Reading read, QObject* parent = nullptr);
    // Cancels the reading under way and waits for it.
    ~FolderReader() override;

    // Reads `folder` now and after each change; stops watching the one before.
    void Watch(const QString& folder);

private:
    void Start();
    // Any thread: the reading goes to the GUI thread.
    void Post(std::vector<FolderEntry> entries, bool complete, int generation);
    void Deliver(std::vector<FolderEntry> entries, bool complete, int generation);

    Reading read_;
    QString folder_;
    QThreadPool pool_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::shared_ptr<std::atomic<int>> generation_;
};

} // namespace orbisend

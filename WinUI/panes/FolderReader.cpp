#include "panes/FolderReader.h"

#include "panes/FolderListing.h"

#include <QRunnable>

namespace orbisend {

FolderReader::FolderReader(Reading read, QObject* parent)
    : QObject(parent), read_(std::move(read)), generation_(std::make_shared<std::atomic<int>>(0)) {
    // One reading at a time: a newer one cancels the older.
    pool_.setMaxThreadCount(1);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FolderReader::Start);
    // Not restarted by each change of a burst, so a long copy is still
    // shown as it goes.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!settle_.isActive())
            settle_.start();
    });
}

FolderReader::~FolderReader() {
    ++*generation_;
    pool_.clear();
    pool_.waitForDone();
}

void FolderReader::Watch(const QString& folder) {
    settle_.stop();
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    folder_ = folder;
    // A folder that cannot be watched (gone, or out of watches) is still read.
    watcher_.addPath(folder);
    Start();
}

void FolderReader::Start() {
    const int generation = ++*generation_;
    auto current = generation_;
    const QString folder = folder_;
    pool_.clear();
    pool_.start(QRunnable::create([this, folder, generation, current] {
        auto cancelled = [&] { return *current != generation; };
        if (cancelled())
            return;
        ListingProgress progress;
        progress.sofar = [&](std::vector<FolderEntry> sofar) {
            Post(std::move(sofar), false, generation);
        };
        std::vector<FolderEntry> entries =
            ListFolder(folder, Listed::FoldersAndPictures, cancelled, progress);
        if (!cancelled())
            Post(std::move(entries), true, generation);
    }));
}

void FolderReader::Post(std::vector<FolderEntry> entries, bool complete, int generation) {
    // The destructor waits for the job that calls this, so `this` outlives it.
    QMetaObject::invokeMethod(
        this,
        [this, entries = std::move(entries), complete, generation]() mutable {
            Deliver(std::move(entries), complete, generation);
        },
        Qt::QueuedConnection);
}

void FolderReader::Deliver(std::vector<FolderEntry> entries, bool complete, int generation) {
    if (generation == *generation_)
        read_(std::move(entries), complete);
}

} // namespace orbisend

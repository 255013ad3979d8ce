// Thumbnails of the folder view's image files, made on a thread pool of its
// own (a decoder a usable core, see DecoderThreads) and kept for the most recently shown files. Results come back
// to the GUI thread as queued calls; the cache cancels and waits for its
// jobs when it goes.
#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <memory>

namespace orbisend {

class FolderThumbnailCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kCapacity = 600;

    explicit FolderThumbnailCache(int side, QObject* parent = nullptr);
    ~FolderThumbnailCache() override;

    int Side() const { return side_; }
    // GUI thread: the thumbnail when made; otherwise queues it (once) and
    // gives null. A file that could not be read gives null for good.
    const QPixmap* Find(const QString& path);
    // Drops the queued requests: the view went to another folder.
    void CancelPending();
    bool Idle() const { return pending_.isEmpty(); }

signals:
    void Ready(const QString& path);

private:
    void Deliver(const QString& path, const QImage& image, int generation);

    int side_;
    QThreadPool pool_;
    std::shared_ptr<std::atomic<int>> generation_;
    QHash<QString, QPixmap> thumbnails_;
    std::deque<QString> order_; // oldest first
    QSet<QString> pending_;
    QSet<QString> unreadable_;
    int requests_ = 0;
};

} // namespace orbisend

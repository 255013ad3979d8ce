// Reads the order history on a thread of its own: opens the file (which checks it whole, a
// while for a long history), then the list a page at a time, newest first, and hands the
// pages to the thread that made the loader. Pages that came while the GUI thread was busy are
// handed over together, so that it takes them in one go rather than one event each. The reading is
// stopped and waited for when the loader goes.
#pragma once

#include "dialogs/HistoryPage.h"

#include <QObject>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orbisend {

class HistoryPageLoader {
public:
    // `deliver` runs on the thread that made the loader, while the loader lasts; the last
    // page it gets says `last`.
    HistoryPageLoader(std::filesystem::path file, std::function<void(HistoryPage)> deliver);
    ~HistoryPageLoader();
    HistoryPageLoader(const HistoryPageLoader&) = delete;
    HistoryPageLoader& operator=(const HistoryPageLoader&) = delete;

private:
    void Run(const std::filesystem::path& file);
    void Post(HistoryPage page);
    void Deliver();

    // The hand-overs are queued to it, and dropped with it when the loader goes first.
    QObject context_;
    std::function<void(HistoryPage)> deliver_;
    std::mutex mutex_;
    std::unique_ptr<HistoryPage> waiting_; // taken by the receiver's thread
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace orbisend

// The upload engine's callback object for the upload page. The engine calls
// it on its own threads: print files are made ahead on the idle cores, off
// the GUI thread, and each is removed once sent; progress reaches the page
// through queued signals of a relay that lives on the GUI thread. An abort
// request stops the print files being made at once and is read by the next
// progress report. A pause holds the next item back before it is sent: the
// item under way still finishes, and nothing further goes out until the
// pause ends.
#pragma once

#include "orbisend/ordering/PrintFilePipeline.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <lumetra/Object.h>
#include <lumetra/net/LumetraOrder.h>
#include <memory>
#include <mutex>

namespace orbisend {

class OrderJournal;

class CUploadRelay : public QObject {
    Q_OBJECT
signals:
    void Began(unsigned images, quint64 totalBytes);
    void Progressed(unsigned uploaded, quint64 sent, quint64 total);
    void Ended(unsigned uploaded, int status);
};

class CUploadCallbacks final
    : public lumetra::Object<CUploadCallbacks, lumetra::net::ILumetraUploadProgressCB,
                             lumetra::net::ILumetraItemUploadCB> {
public:
    // `journal`, when given, hears of each image the image server took.
    CUploadCallbacks(std::string printFileFolder, OrderJournal* journal);
    ~CUploadCallbacks() override;

    CUploadRelay* Relay() const { return relay_.get(); }
    // Also stops a print file being made, and ends a pause.
    void RequestAbort();
    void Pause();
    void Resume();
    // Images the image server took in this run.
    unsigned Acknowledged() const { return acknowledged_.load(); }

    lumetra::HRESULT OnBeginUpload(lumetra::ULONG images, std::uint64_t totalBytes,
                                   lumetra::net::LONG_PTR) override;
    lumetra::HRESULT OnProgress(lumetra::ULONG uploaded, std::uint64_t sent, std::uint64_t total,
                                lumetra::net::LONG_PTR) override;
    lumetra::HRESULT OnEndUpload(lumetra::ULONG uploaded, lumetra::HRESULT status,
                                 lumetra::net::LONG_PTR) override;
    lumetra::HRESULT OnPreItemUpload(lumetra::net::ILumetraOrder*, lumetra::net::ILumetraItem* item,
                                     lumetra::net::LONG_PTR) override;
    lumetra::HRESULT OnPostItemUpload(lumetra::net::ILumetraOrder*,
                                      lumetra::net::ILumetraItem* item, lumetra::HRESULT hr,
                                      lumetra::net::LONG_PTR) override;

private:
    bool AbortRequested() const;
    // Returns once no pause holds the run, or an abort ends it.
    void WaitWhilePaused();

    // Written once, atomically.
    lumetra::LONG abort_ = 0;
    PrintFilePipeline pipeline_;
    OrderJournal* journal_;
    std::atomic<unsigned> acknowledged_{0};
    std::mutex pauseMutex_;
    std::condition_variable pauseEnded_;
    bool paused_ = false;
    std::unique_ptr<CUploadRelay> relay_;
};

} // namespace orbisend

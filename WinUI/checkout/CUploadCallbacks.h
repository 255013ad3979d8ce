// The upload engine's callback object for the upload page. The engine calls
// it on its own threads: print files are made and removed right there, off
// the GUI thread, and progress reaches the page through queued signals of a
// relay that lives on the GUI thread. An abort request stops a print file
// being made at once and is read by the next progress report.
#pragma once

#include "orbisend/ordering/PrintFilePreparation.h"

#include <QObject>
#include <atomic>
#include <lumetra/Object.h>
#include <lumetra/net/LumetraOrder.h>
#include <memory>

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
    // Also stops a print file being made.
    void RequestAbort();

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

    // Read by the image object while it works; written once, atomically.
    lumetra::LONG abort_ = 0;
    PrintFilePreparation preparation_;
    OrderJournal* journal_;
    std::unique_ptr<CUploadRelay> relay_;
};

} // namespace orbisend

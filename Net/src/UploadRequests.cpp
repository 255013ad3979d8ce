// The image upload of a connection: one item's file posted to the image
// server, with transport failures tried again. It runs on upload threads
// while the connection's owner goes on, so it reads the session only through
// the target taken at Login, which it holds while it runs.
#include "Connection.h"
#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "channel/Url.h"
#include "form/FormDataEncoder.h"
#include "lumetra/Text.h"
#include "order/FileFacts.h"
#include "upload/TransferMeter.h"
#include "upload/UploadCancel.h"

#include <algorithm>
#include <chrono>

namespace lumetra::net {

namespace {

enum Site {
    kSiteState = 1,
    kSiteEncoder = 2,
    kSiteAlternate = 3,
    kSiteImage = 4,
    kSiteTooLarge = 5,
    kSiteTransfer = 6
};

// Every upload report carries this name, whichever of the public upload methods was called.
constexpr const char* kMethod = "UploadItemImageExWorker";
constexpr LONG kMaxRetries = 256;
constexpr LONG kMaxSecondsBetweenRetries = 3600;

} // namespace

// Returns a copy of the shared pointer made under the lock, so the target stays alive for the
// caller after the lock is released and even after Logout. Null means not logged in.
std::shared_ptr<const CLumetraConnection::UploadTarget>
CLumetraConnection::CurrentUploadTarget() const {
    std::lock_guard lock(uploadTargetMutex_);
    return uploadTarget_;
}

// Zero retries means exactly one attempt.
HRESULT CLumetraConnection::UploadItemImage(ILumetraItem* item) {
    return UploadItemImageEx(item, 0, 0);
}

HRESULT CLumetraConnection::UploadItemImageEx(ILumetraItem* item, LONG retries,
                                              LONG secondsBetweenRetries) {
    return UploadItemImageCancellable(item, retries, secondsBetweenRetries, nullptr);
}

// Repeats the single attempt only after transport failures. The first attempt is not counted:
// retries of 2 allows up to three sends.
HRESULT CLumetraConnection::UploadItemImageCancellable(ILumetraItem* item, LONG retries,
                                                       LONG secondsBetweenRetries,
                                                       const UploadCancel* cancel,
                                                       TransferMeter* meter) {
    // Stands in for a null cancel, so the loop can query and pause on one object without null
    // checks.
    const UploadCancel never;
    const UploadCancel& stop = cancel ? *cancel : never;
    return Guarded([&] {
        // Out-of-range values are adjusted, not refused: -5 becomes 0 and 1000 becomes 256. At
        // both limits the pauses alone add up to 256 hours.
        retries = std::clamp<LONG>(retries, 0, kMaxRetries);
        secondsBetweenRetries =
            std::clamp<LONG>(secondsBetweenRetries, 0, kMaxSecondsBetweenRetries);
        while (true) {
            // Fetched anew on each pass, so a retry after another Login uses the new session and
            // one after Logout stops here.
            std::shared_ptr<const UploadTarget> target = CurrentUploadTarget();
            if (!target) {
                ReportMessage(MSG_NOT_LOGGED_IN, kMethod, kSiteState);
                return E_UNEXPECTED;
            }
            bool transportFailed = false;
            HRESULT hr = UploadItemImageOnce(*target, item, stop, meter, &transportFailed);
            // Cancellation is tested before the result, so it yields E_ABORT whatever the attempt
            // returned.
            if (stop.Cancelled())
                return E_ABORT;
            if (!transportFailed || retries == 0)
                return hr;
            --retries;
            // Everything is done again after the pause: a file the caller
            // prepares anew in the meantime is what goes out.
            if (!stop.Pause(std::chrono::seconds(secondsBetweenRetries)))
                return E_ABORT;
        }
    });
}

HRESULT CLumetraConnection::UploadItemImageOnce(const UploadTarget& target, ILumetraItem* item,
                                                const UploadCancel& cancel, TransferMeter* meter,
                                                bool* transportFailed) {
    ComPtr<ILumetraItemInternal> internal;
    if (!item || Failed(ComPtr<ILumetraItem>(item).As(&internal)))
        return E_INVALIDARG;

    std::string alternate, path;
    std::uint64_t originalBytes = 0, sentBytes = 0;
    HRESULT hr = item->get_AlternateImagePathName(&alternate);
    if (Failed(hr))
        return hr;
    if (Failed(hr = item->get_ImageFileSizeBytes(&originalBytes)))
        return hr;
    if (!alternate.empty()) {
        if (!IsExistingFile(alternate)) {
            ReportMessage(MSG_INVALID_ALTERNATE_IMAGE_PATH, kMethod, kSiteAlternate);
            return E_INVALIDARG;
        }
        path = alternate;
        if (Failed(hr = item->get_AlternateImageFileSizeBytes(&sentBytes)))
            return hr;
    } else {
        if (Failed(hr = item->get_ImagePathName(&path)))
            return hr;
        sentBytes = originalBytes;
    }
    if (!IsExistingFile(path)) {
        ReportMessage(MSG_INVALID_IMAGE_PATH, kMethod, kSiteImage);
        return E_INVALIDARG;
    }
    std::string name;
    if (Failed(hr = internal->GetClientImageId(&name)))
        return hr;

    ComPtr<ILumetraFormDataEncoder> body;
    if (Failed(hr = NewEncoder(kMethod, &body)))
        return hr;
    lastZorvStatus_ = 0;
    hr = body->AppendFile("file1", path, "image/jpeg");
    if (hr == E_FORMDATA_TOO_LARGE) {
        // Its size does not fit the request's length field: sent anyway, the
        // body would arrive corrupt.
        ReportMessage(MSG_IMAGE_TOO_LARGE, kMethod, kSiteTooLarge);
        return hr;
    }
    if (Failed(hr))
        return hr;

    Request request(kMethod, "UploadItemImage");
    request.base = Base::Explicit;
    request.explicitBase = target.imageServer;
    request.script = "cli+-+" + target.sessionId + "+1+-+-+-+-+yes+" + name + ".xup";
    // The session is a credential: reports name the image server and the
    // file, not the session.
    request.reportedScript = "cli+-+***+1+-+-+-+-+yes+" + name + ".xup";
    request.deadline = false;
    request.abortFlag = cancel.Flag();
    if (meter)
        meter->Reset();
    request.meter = meter;
    request.answerRoot = "Upload";
    request.userAgent = target.userAgent;
    request.body = body.Get();
    XmlDocument answer;
    if (Failed(hr = RunRequest(request, &answer, transportFailed)))
        return hr;

    LONG transferStatus = 0;
    if (Failed(hr = ReadNodeLong(answer.asNode(), "/Upload/Images/Image/TransferStatus", true,
                                 &transferStatus)))
        return hr;
    if (transferStatus != 0) {
        std::string message = Format(LoadMessage(MSG_TRANSFER_STATUS), transferStatus);
        ReportError(kMethod, kSiteTransfer, std::string(Utf16Prefix(message, 511)));
        return E_FAIL;
    }
    std::string imageId;
    if (Failed(
            hr = ReadNodeIdentifier(answer.asNode(), "/Upload/Images/Image/ImgId", true, &imageId)))
        return hr;
    if (Failed(hr = internal->SetServerImageName(imageId)))
        return hr;
    statistics_.AddItem(originalBytes, sentBytes);
    return S_OK;
}

} // namespace lumetra::net

#include "orbisend/ordering/PrintFilePreparation.h"

#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"
#include "orbisend/ordering/WriteErrors.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr std::size_t kMaxPath = 260;

// The image object turns the photo before it is scaled, by moving pixels
// rather than resampling them, and the clip and canvas are of the turned
// photo: a print turned afterwards would be coded as a JPEG twice. An object
// that cannot turn must not print the photo as it lies.
HRESULT TurnPicture(image::ILumetraImage* picture, LONG rotation) {
    ComPtr<image::ILumetraImageRotation> turn;
    if (Failed(ComPtr<image::ILumetraImage>(picture).As(&turn)))
        return rotation == 0 ? S_OK : E_NOINTERFACE;
    return turn->put_Rotation(rotation);
}

} // namespace

int PrintJpegQuality(LONG dpi) {
    if (dpi <= 150)
        return 75;
    if (dpi >= 400)
        return 90;
    return 75 + (dpi - 150) / 16;
}

PrintFilePreparation::PrintFilePreparation(std::string sessionFolder, const LONG* abortFlag)
    : sessionFolder_(std::move(sessionFolder)), abortFlag_(abortFlag) {
}

bool PrintFilePreparation::Aborted() const {
    return abortFlag_ &&
           std::atomic_ref<LONG>(*const_cast<LONG*>(abortFlag_)).load(std::memory_order_relaxed);
}

// A fresh name made of a GUID, created exclusively so that no other file (or
// link planted in the folder) is ever written through.
HRESULT PrintFilePreparation::NewTemporaryFile(std::string* path) const {
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string candidate = sessionFolder_ + "/" + GuidToString(NewGuid()) + ".Tmp.Jpg";
        if (candidate.size() > kMaxPath)
            return E_UNEXPECTED;
        int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            *path = std::move(candidate);
            return S_OK;
        }
        if (errno != EEXIST)
            return IsNoRoomError(errno) ? kDiskFull : E_UNEXPECTED;
    }
    return E_UNEXPECTED;
}

HRESULT PrintFilePreparation::ReadJob(ILumetraItem* item, PrintJob* job) {
    if (!item || !job)
        return E_INVALIDARG;
    try {
        HRESULT hr = S_OK;
        if (Failed(hr = item->get_ImagePathName(&job->source)))
            return hr;
        if (job->source.empty())
            return E_UNEXPECTED;

        ComPtr<ILumetraItemInternal> internal;
        if (Failed(hr = ComPtr<ILumetraItem>(item).As(&internal)))
            return hr;
        if (Failed(hr = internal->GetCanvasRect(&job->canvas)))
            return hr;
        if (Failed(hr = internal->GetClipRect(&job->clip)))
            return hr;
        if (Failed(hr = internal->GetRotation(&job->rotation)))
            return hr;

        ComPtr<ILumetraProduct> product;
        if (Failed(hr = item->get_Product(product.GetAddressOf())))
            return hr;
        if (!product)
            return E_UNEXPECTED;
        if (Failed(hr = product->get_OptimalDPI(&job->dpi)))
            return hr;

        LONG whiteBorders = 0;
        if (Failed(hr = item->get_WhiteBorders(&whiteBorders)))
            return hr;
        // A filled print's clip is the part of the photo that covers the
        // canvas, rounded to whole pixels: keeping its rounded shape would
        // leave white lines or bands at the edges, so it is stretched over the
        // canvas (by less than a pixel of the photo). A print with white
        // borders keeps the photo's shape.
        job->keepAspect = whiteBorders ? 1 : 0;
        return S_OK;
    } catch (...) {
        return E_POINTER;
    }
}

HRESULT PrintFilePreparation::MakePrintFile(const PrintJob& job, std::string* path) const {
    if (!path)
        return E_INVALIDARG;
    if (Aborted())
        return E_ABORT;
    try {
        std::string temporary;
        HRESULT hr = NewTemporaryFile(&temporary);
        if (Failed(hr))
            return hr;
        // The reserved name goes again on any failure below.
        struct Cleanup {
            std::string path;
            ~Cleanup() {
                if (!path.empty())
                    ::unlink(path.c_str());
            }
        } cleanup{temporary};

        ComPtr<image::ILumetraImage> picture;
        if (Failed(hr = CreateInstance(image::kImageVersionIndependentProgId, &picture)))
            return hr;
        // An image object that cannot be stopped still makes the print file.
        ComPtr<image::ILumetraImageInternal> control;
        if (abortFlag_ && Succeeded(picture.As(&control)))
            control->put_AbortFlag(abortFlag_);
        if (Failed(hr = TurnPicture(picture.Get(), job.rotation)))
            return hr;
        if (Failed(hr = picture->put_PathName(job.source)))
            return hr;
        ULONG resolution = static_cast<ULONG>(job.dpi > 0 ? job.dpi : 0);
        if (Failed(hr = picture->FitToCanevas(&job.canvas, &job.clip, resolution, resolution,
                                              kWhite, job.keepAspect, 1)))
            return hr;
        // The image object reports any failure to save as E_FAIL; the error number its
        // write left tells a full disk (or a file size limit) from a picture that could
        // not be coded, so that the user hears to make room and resume.
        errno = 0;
        if (Failed(hr = picture->SaveAsJpeg(temporary, PrintJpegQuality(job.dpi))))
            return hr == E_FAIL && IsNoRoomError(errno) ? kDiskFull : hr;
        cleanup.path.clear();
        *path = std::move(temporary);
        return S_OK;
    } catch (...) {
        return E_POINTER;
    }
}

HRESULT PrintFilePreparation::PrepareItem(ILumetraItem* item) const {
    if (!item)
        return E_INVALIDARG;
    if (Aborted())
        return E_ABORT;
    try {
        PrintJob job;
        HRESULT hr = ReadJob(item, &job);
        if (Failed(hr))
            return hr;
        std::string printFile;
        if (Failed(hr = MakePrintFile(job, &printFile)))
            return hr;
        if (Failed(hr = item->put_AlternateImagePathName(printFile))) {
            ::unlink(printFile.c_str());
            return hr;
        }
        return S_OK;
    } catch (...) {
        return E_POINTER;
    }
}

HRESULT PrintFilePreparation::FinishItem(ILumetraItem* item) const {
    if (!item)
        return E_INVALIDARG;
    try {
        std::string alternate;
        HRESULT hr = item->get_AlternateImagePathName(&alternate);
        if (Failed(hr))
            return hr;
        if (!alternate.empty())
            ::unlink(alternate.c_str());
        return item->put_AlternateImagePathName("");
    } catch (...) {
        return E_POINTER;
    }
}

} // namespace orbisend

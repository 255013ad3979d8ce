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

HRESULT PrintFilePreparation::PrepareItem(ILumetraItem* item) const {
    if (!item)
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

        std::string source;
        if (Failed(hr = item->get_ImagePathName(&source)))
            return hr;
        if (source.empty())
            return E_UNEXPECTED;

        ComPtr<ILumetraItemInternal> internal;
        if (Failed(hr = ComPtr<ILumetraItem>(item).As(&internal)))
            return hr;
        RECT canvas, clip;
        if (Failed(hr = internal->GetCanvasRect(&canvas)))
            return hr;
        if (Failed(hr = internal->GetClipRect(&clip)))
            return hr;
        LONG rotation = 0;
        if (Failed(hr = internal->GetRotation(&rotation)))
            return hr;

        ComPtr<ILumetraProduct> product;
        if (Failed(hr = item->get_Product(product.GetAddressOf())))
            return hr;
        LONG dpi = 0;
        if (Failed(hr = product->get_OptimalDPI(&dpi)))
            return hr;

        LONG whiteBorders = 0;
        if (Failed(hr = item->get_WhiteBorders(&whiteBorders)))
            return hr;
        // A filled print's clip is the part of the photo that covers the
        // canvas, rounded to whole pixels: keeping its rounded shape would
        // leave white lines or bands at the edges, so it is stretched over the
        // canvas (by less than a pixel of the photo). A print with white
        // borders keeps the photo's shape.
        const LONG keepAspect = whiteBorders ? 1 : 0;

        ComPtr<image::ILumetraImage> picture;
        if (Failed(hr = CreateInstance(image::kImageVersionIndependentProgId, &picture)))
            return hr;
        // An image object that cannot be stopped still makes the print file.
        ComPtr<image::ILumetraImageInternal> control;
        if (abortFlag_ && Succeeded(picture.As(&control)))
            control->put_AbortFlag(abortFlag_);
        if (Failed(hr = TurnPicture(picture.Get(), rotation)))
            return hr;
        if (Failed(hr = picture->put_PathName(source)))
            return hr;
        ULONG resolution = static_cast<ULONG>(dpi > 0 ? dpi : 0);
        if (Failed(hr = picture->FitToCanevas(&canvas, &clip, resolution, resolution, kWhite,
                                              keepAspect, 1)))
            return hr;
        // The image object reports any failure to save as E_FAIL; the error number its
        // write left tells a full disk (or a file size limit) from a picture that could
        // not be coded, so that the user hears to make room and resume.
        errno = 0;
        if (Failed(hr = picture->SaveAsJpeg(temporary, PrintJpegQuality(dpi))))
            return hr == E_FAIL && IsNoRoomError(errno) ? kDiskFull : hr;
        if (Failed(hr = item->put_AlternateImagePathName(temporary)))
            return hr;
        cleanup.path.clear();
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

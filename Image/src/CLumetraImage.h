// The image object: one picture file, its facts and metadata, its
// thumbnails, and the print canvas fitted from it. Decoding lives in plain
// functions; the object adds its lock and its state.
#pragma once

#include "CanvasFitter.h"
#include "FileFacts.h"
#include "KeptMetadata.h"
#include "PictureFile.h"
#include "ThumbnailRenderer.h"
#include "lumetra/Object.h"
#include "lumetra/image/LumetraImage.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace lumetra::image {

class CLumetraImage final : public Object<CLumetraImage, ILumetraImage, ILumetraImageInternal,
                                          ILumetraImageRotation, ILumetraImagingThreads> {
public:
    CLumetraImage();
    ~CLumetraImage() override;

    HRESULT get_PathName(std::string* path) override;
    HRESULT put_PathName(const std::string& path) override;
    HRESULT get_DisplayName(std::string* name) override;
    HRESULT get_Width(ULONG* width) override;
    HRESULT get_Height(ULONG* height) override;
    HRESULT get_Size(SIZE* size) override;
    HRESULT get_Rect(RECT* rect) override;
    HRESULT get_XResolution(double* dpi) override;
    HRESULT get_YResolution(double* dpi) override;
    HRESULT get_FileSize(std::uint64_t* bytes) override;
    HRESULT get_FileCreationTime(DATE* date) override;
    HRESULT get_FileModificationTime(DATE* date) override;
    HRESULT get_CameraModel(std::string* model) override;
    HRESULT get_DatePictureTaken(DATE* date) override;
    HRESULT get_DisplayType(std::string* type) override;
    HRESULT get_OriginalPathName(std::string* path) override;
    HRESULT put_OriginalPathName(const std::string& path) override;

    HRESULT GetThumbnailImage(ULONG nWidth, ULONG nHeight, COLORREF crBackground, LONG fHighQuality,
                              HBITMAP* lphBitmap, LONG* lpnRealWidth, LONG* lpnRealHeight) override;
    HRESULT GetThumbnailImageEx(ULONG nWidth, ULONG nHeight, COLORREF crBackground,
                                LONG fHighQuality, HBITMAP* lphBitmap, LONG* lpnRealWidth,
                                LONG* lpnRealHeight, LONG* lpAbortFlag) override;
    HRESULT FitToCanevas(const RECT* lprcCanevas, const RECT* lprcClipRect, ULONG nXResDPI,
                         ULONG nYResDPI, COLORREF crBackground, LONG fMaintainAspect,
                         LONG fAutoRotatePortrait) override;
    HRESULT SaveAsJpeg(const std::string& bstrTarget, LONG lQuality) override;

    HRESULT put_AbortFlag(const LONG* lpAbortFlag) override;

    HRESULT get_Rotation(LONG* degrees) override;
    HRESULT put_Rotation(LONG degrees) override;

    // In ImagingThreads.cpp.
    HRESULT get_ThreadsPerPicture(LONG* threads) override;
    HRESULT put_ThreadsPerPicture(LONG threads) override;

private:
    bool HasImageLocked() const { return !path_.empty(); }
    // A property of the current image, read under the lock; fails without one.
    template <class T, class Read> HRESULT ReadLocked(T* out, Read&& read) {
        if (!out)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImageStatus();
        *out = read();
        return S_OK;
    }
    static HRESULT NoImageStatus();
    void ForgetPictureLocked();
    // Size and resolution of the current image: the canvas when one is fitted.
    ULONG WidthLocked() const;
    ULONG HeightLocked() const;
    HRESULT SetPathLocked(const std::string& path);
    HRESULT ThumbnailLocked(ULONG width, ULONG height, COLORREF background, bool highQuality,
                            const LONG* abortFlag, HBITMAP* bitmap, LONG* realWidth,
                            LONG* realHeight);
    HRESULT FitLocked(const CanvasRequest& request);
    RenderStatus CanvasThumbnailLocked(const ThumbnailRequest& request, const AbortCheck& abort,
                                       Thumbnail* out);
    // What a save writes: the canvas fitted, or else the whole picture.
    HRESULT CanvasSourceLocked(const AbortCheck& abort, VipsImagePtr* source);
    HRESULT PictureSourceLocked(const AbortCheck& abort, VipsImagePtr* source);
    HRESULT SaveLocked(const std::string& target, int quality);

    std::mutex mutex_;
    const bool librariesUsable_;
    std::string path_;
    std::optional<std::string> originalPath_;
    std::string displayName_;
    std::string displayType_;
    // The file's picture as probed, and as shown: turned by the user's turn.
    PictureInfo stored_;
    PictureInfo picture_;
    int quarterTurns_ = 0; // clockwise, 0..3
    FileFacts facts_;
    KeptMetadata kept_;
    // The canvas fitted, drawn from the file when its pixels are asked for.
    std::optional<CanvasRequest> canvas_;
    // Set without the lock: it is meant to reach work that holds it.
    std::atomic<const LONG*> abortFlag_{nullptr};
};

} // namespace lumetra::image

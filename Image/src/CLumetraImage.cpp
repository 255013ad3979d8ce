#include "CLumetraImage.h"

#include "CLumetraBitmap.h"
#include "ImagingSession.h"
#include "JpegWriter.h"
#include "Messages.h"
#include "MetadataValues.h"
#include "PixelOps.h"
#include "ThumbnailRenderer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <new>

namespace lumetra::image {

namespace {

// No exception crosses the interface.
template <class F> HRESULT Guarded(F&& body) {
    // The mutex is locked inside the body, so unwinding has released it before a handler runs.
    // Exceptions other than a failed allocation end as E_POINTER without a message.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ReportError(MSG_OUT_OF_MEMORY, E_OUTOFMEMORY);
    } catch (...) {
        return E_POINTER;
    }
}

HRESULT NoImage() {
    return ReportError(MSG_NO_IMAGE, E_UNEXPECTED);
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

unsigned WholeDpi(double dpi) {
    // Rounds, then clamps to 1 through 65535: 71.6 becomes 72, and a resolution of 0 becomes 1.
    return static_cast<unsigned>(std::clamp(std::lround(dpi), 1L, 65535L));
}

constexpr COLORREF kWhite = 0x00FFFFFF;

// Another thread sets the flag while the work runs.
AbortCheck AbortCheckOf(const LONG* flag) {
    // A null flag gives an empty check, which is why SaveLocked tests the check itself before
    // calling it.
    if (!flag)
        return {};
    return [flag] {
        // The cast is there because atomic_ref is built on the non-const type; the value is only
        // loaded. Relaxed order is enough, as the flag announces no other data.
        return std::atomic_ref<LONG>(*const_cast<LONG*>(flag)).load(std::memory_order_relaxed) != 0;
    };
}

} // namespace

// Construction succeeds even when the libraries are not usable; the result is kept, and
// SetPathLocked turns it into an error.
CLumetraImage::CLumetraImage() : librariesUsable_(ImagingSession::Acquire()) {
}

CLumetraImage::~CLumetraImage() {
    // The canvas holds a libvips image, so it has to go before the session is released. Left to
    // the member destructors, it would go only after this body.
    canvas_.reset();
    ImagingSession::Release();
}

void CLumetraImage::ForgetPictureLocked() {
    path_.clear();
    displayName_.clear();
    displayType_.clear();
    stored_ = picture_ = PictureInfo{};
    facts_ = FileFacts{};
    kept_.clear();
    canvas_.reset();
}

ULONG CLumetraImage::WidthLocked() const {
    return static_cast<ULONG>(canvas_ ? DrawnSize(*canvas_).width : picture_.width);
}

ULONG CLumetraImage::HeightLocked() const {
    return static_cast<ULONG>(canvas_ ? DrawnSize(*canvas_).height : picture_.height);
}

// Lets ReadLocked, a template in the header, reach the helper that is local to this file.
HRESULT CLumetraImage::NoImageStatus() {
    return NoImage();
}

HRESULT CLumetraImage::get_PathName(std::string* path) {
    if (!path)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImage();
        *path = path_;
        return S_OK;
    });
}

HRESULT CLumetraImage::put_PathName(const std::string& path) {
    if (path.empty())
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        return SetPathLocked(path);
    });
}

HRESULT CLumetraImage::SetPathLocked(const std::string& path) {
    ForgetPictureLocked();

    FileFacts facts;
    switch (ReadFileFacts(path, &facts)) {
    case FileFactsStatus::Ok:
        break;
    case FileFactsStatus::NotFound:
        return ReportError(MSG_FILE_NOT_FOUND, E_INVALIDARG);
    case FileFactsStatus::AccessDenied:
        return ReportError(MSG_ACCESS_DENIED, E_ACCESSDENIED);
    case FileFactsStatus::Failed:
        return ReportError(MSG_FIND_FIRST_FILE_FAILED, E_FAIL);
    }

    if (!librariesUsable_)
        return ReportError(MSG_NOT_INITIALIZED, E_FAIL);
    PictureInfo picture;
    switch (ProbePicture(path, &picture)) {
    case OpenStatus::Ok:
        break;
    case OpenStatus::AccessDenied:
        return ReportError(MSG_ACCESS_DENIED, E_ACCESSDENIED);
    case OpenStatus::OutOfMemory:
        return ReportError(MSG_OUT_OF_MEMORY, E_OUTOFMEMORY);
    case OpenStatus::NotAnImage:
        return ReportError(MSG_INCOMPATIBLE_FILE_TYPE, E_FAIL);
    case OpenStatus::TooLarge:
        return ReportError(MSG_PICTURE_TOO_LARGE, E_PICTURE_TOO_LARGE);
    }

    path_ = path;
    displayName_ = FileNameOf(path);
    displayType_ = MimeTypeName(picture.format);
    stored_ = picture;
    picture_ = TurnedPicture(picture, quarterTurns_);
    facts_ = facts;
    try {
        kept_ = ReadKeptMetadata(path);
    } catch (const std::bad_alloc&) {
        kept_.clear();
        return ReportError(MSG_OUT_OF_MEMORY, E_OUTOFMEMORY);
    }
    return S_OK;
}

HRESULT CLumetraImage::get_DisplayName(std::string* name) {
    if (!name)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImage();
        *name = displayName_;
        return S_OK;
    });
}

HRESULT CLumetraImage::get_Width(ULONG* width) {
    return ReadLocked(width, [&] { return WidthLocked(); });
}

HRESULT CLumetraImage::get_Height(ULONG* height) {
    return ReadLocked(height, [&] { return HeightLocked(); });
}

HRESULT CLumetraImage::get_Size(SIZE* size) {
    if (!size)
        return E_INVALIDARG;
    // One lock covers both values, so the pair describes the same picture or canvas. Separate
    // width and height calls could fall on either side of a change.
    std::lock_guard lock(mutex_);
    if (!HasImageLocked())
        return NoImage();
    size->cx = static_cast<LONG>(WidthLocked());
    size->cy = static_cast<LONG>(HeightLocked());
    return S_OK;
}

HRESULT CLumetraImage::get_Rect(RECT* rect) {
    return ReadLocked(rect, [&] {
        return RECT{0, 0, static_cast<LONG>(WidthLocked()), static_cast<LONG>(HeightLocked())};
    });
}

HRESULT CLumetraImage::get_XResolution(double* dpi) {
    return ReadLocked(dpi, [&] { return canvas_ ? canvas_->xDpi : picture_.xDpi; });
}

HRESULT CLumetraImage::get_YResolution(double* dpi) {
    return ReadLocked(dpi, [&] { return canvas_ ? canvas_->yDpi : picture_.yDpi; });
}

HRESULT CLumetraImage::get_FileSize(std::uint64_t* bytes) {
    return ReadLocked(bytes, [&] { return facts_.size; });
}

HRESULT CLumetraImage::get_FileCreationTime(DATE* date) {
    return ReadLocked(date, [&] { return DateFromFileTime(facts_.creation); });
}

HRESULT CLumetraImage::get_FileModificationTime(DATE* date) {
    return ReadLocked(date, [&] { return DateFromFileTime(facts_.lastWrite); });
}

HRESULT CLumetraImage::get_CameraModel(std::string* model) {
    if (!model)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImage();
        // Works on the metadata kept since the path was set, so the file is not opened again; the
        // helper's own status goes straight to the caller.
        return CameraModelOf(kept_, model);
    });
}

HRESULT CLumetraImage::get_DatePictureTaken(DATE* date) {
    if (!date)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImage();
        return DatePictureTakenOf(kept_, date);
    });
}

HRESULT CLumetraImage::get_DisplayType(std::string* type) {
    if (!type)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImage();
        *type = displayType_;
        return S_OK;
    });
}

HRESULT CLumetraImage::get_OriginalPathName(std::string* path) {
    if (!path)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        // The test is for the original path alone, so this getter also answers when no picture is
        // set.
        if (!originalPath_)
            return ReportError(MSG_NO_ORIGINAL_PATH, E_UNEXPECTED);
        *path = *originalPath_;
        return S_OK;
    });
}

// Also changes the display name: "/photos/a.jpg" makes it "a.jpg". Setting a path later overwrites
// that name but not the original path, so for the name to last this call must come after
// put_PathName.
HRESULT CLumetraImage::put_OriginalPathName(const std::string& path) {
    if (path.empty())
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        originalPath_ = path;
        displayName_ = FileNameOf(path);
        return S_OK;
    });
}

HRESULT CLumetraImage::GetThumbnailImage(ULONG nWidth, ULONG nHeight, COLORREF crBackground,
                                         LONG fHighQuality, HBITMAP* lphBitmap, LONG* lpnRealWidth,
                                         LONG* lpnRealHeight) {
    // With a null flag the call cannot be stopped. The flag from put_AbortFlag is not consulted
    // for thumbnails, which follow only the one passed in.
    return GetThumbnailImageEx(nWidth, nHeight, crBackground, fHighQuality, lphBitmap, lpnRealWidth,
                               lpnRealHeight, nullptr);
}

HRESULT CLumetraImage::GetThumbnailImageEx(ULONG nWidth, ULONG nHeight, COLORREF crBackground,
                                           LONG fHighQuality, HBITMAP* lphBitmap,
                                           LONG* lpnRealWidth, LONG* lpnRealHeight,
                                           LONG* lpAbortFlag) {
    if (!lphBitmap || nWidth == 0 || nHeight == 0)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImage();
        return ThumbnailLocked(nWidth, nHeight, crBackground, fHighQuality != 0, lpAbortFlag,
                               lphBitmap, lpnRealWidth, lpnRealHeight);
    });
}

HRESULT CLumetraImage::ThumbnailLocked(ULONG width, ULONG height, COLORREF background,
                                       bool highQuality, const LONG* abortFlag, HBITMAP* bitmap,
                                       LONG* realWidth, LONG* realHeight) {
    *bitmap = nullptr;
    if (realWidth)
        *realWidth = 0;
    if (realHeight)
        *realHeight = 0;
    if (width > INT_MAX || height > INT_MAX)
        return ReportError(MSG_OUT_OF_MEMORY, E_FAIL);

    ThumbnailRequest request{static_cast<int>(width), static_cast<int>(height), background,
                             highQuality};
    const AbortCheck abort = AbortCheckOf(abortFlag);
    Thumbnail thumbnail;
    RenderStatus status = canvas_ ? CanvasThumbnailLocked(request, abort, &thumbnail)
                                  : RenderThumbnail(path_, picture_, request, abort, &thumbnail);
    // A thumbnail always leaves the picture as its file gives it.
    canvas_.reset();

    switch (status) {
    case RenderStatus::Ok:
        break;
    case RenderStatus::Aborted:
        return E_ABORT;
    case RenderStatus::OutOfMemory:
        return ReportError(MSG_OUT_OF_MEMORY, E_FAIL);
    case RenderStatus::Failed:
        // The file decoded in full for the first time and did not hold up.
        return ReportError(MSG_PICTURE_DAMAGED, E_FAIL);
    }
    auto object = MakeObject<CLumetraBitmap>(std::move(thumbnail.bitmap));
    if (!object)
        return E_FAIL;
    *bitmap = object.Detach();
    if (realWidth)
        *realWidth = static_cast<LONG>(thumbnail.placement.width);
    if (realHeight)
        *realHeight = static_cast<LONG>(thumbnail.placement.height);
    return S_OK;
}

HRESULT CLumetraImage::FitToCanevas(const RECT* lprcCanevas, const RECT* lprcClipRect,
                                    ULONG nXResDPI, ULONG nYResDPI, COLORREF crBackground,
                                    LONG fMaintainAspect, LONG fAutoRotatePortrait) {
    if (!lprcCanevas)
        return E_INVALIDARG;
    // A resolution must fit the JPEG header it ends up in.
    if (nXResDPI == 0 || nYResDPI == 0 || nXResDPI > 65535 || nYResDPI > 65535)
        return E_INVALIDARG;
    // Widened before subtracting: edges at -2000000000 and 2000000000 are 4000000000 apart, more
    // than a signed 32-bit value holds.
    const std::int64_t canvasWidth = std::int64_t{lprcCanevas->right} - lprcCanevas->left;
    const std::int64_t canvasHeight = std::int64_t{lprcCanevas->bottom} - lprcCanevas->top;

    CanvasRequest request;
    if (lprcClipRect) {
        // The rectangle's edges become a position and a size: left 10 and right 110 give a width
        // of 100. Without a clip rectangle the request's clip stays as constructed.
        request.clip = Placement{lprcClipRect->left, lprcClipRect->top,
                                 std::int64_t{lprcClipRect->right} - lprcClipRect->left,
                                 std::int64_t{lprcClipRect->bottom} - lprcClipRect->top};
    }
    request.xDpi = nXResDPI;
    request.yDpi = nYResDPI;
    request.background = crBackground;
    request.maintainAspect = fMaintainAspect != 0;
    request.rotatePortrait = fAutoRotatePortrait != 0;

    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return ReportError(MSG_NO_IMAGE, E_FAIL);
        // The previous canvas goes before the size checks, so a fit that fails from here on leaves
        // the plain picture current. The argument errors above leave an existing canvas in place.
        canvas_.reset();
        if (canvasWidth <= 0 || canvasHeight <= 0)
            return E_FAIL;
        if (canvasWidth * canvasHeight > kMaxCanvasPixels)
            return ReportError(MSG_OUT_OF_MEMORY, E_OUTOFMEMORY);
        request.width = static_cast<int>(canvasWidth);
        request.height = static_cast<int>(canvasHeight);
        return FitLocked(request);
    });
}

// The canvas's pixels are computed only when they are asked for, by a save
// or a thumbnail, and then strip by strip: a poster is never held whole. A
// damaged picture is therefore met there.
HRESULT CLumetraImage::FitLocked(const CanvasRequest& request) {
    const AbortCheck abort = AbortCheckOf(abortFlag_.load());
    if (abort && abort())
        return E_ABORT;
    canvas_ = request;
    return S_OK;
}

RenderStatus CLumetraImage::CanvasThumbnailLocked(const ThumbnailRequest& request,
                                                  const AbortCheck& abort, Thumbnail* out) {
    VipsImagePtr canvas;
    switch (DrawCanvas(path_, picture_, *canvas_, abort, &canvas)) {
    case CanvasStatus::Ok:
        return RenderThumbnailOf(canvas.get(), request, abort, out);
    case CanvasStatus::Aborted:
        return RenderStatus::Aborted;
    case CanvasStatus::OutOfMemory:
        return RenderStatus::OutOfMemory;
    case CanvasStatus::Failed:
        break;
    }
    return RenderStatus::Failed;
}

HRESULT CLumetraImage::SaveAsJpeg(const std::string& bstrTarget, LONG lQuality) {
    if (bstrTarget.empty() || lQuality < 0 || lQuality > 100)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        if (!HasImageLocked())
            return NoImage();
        return SaveLocked(bstrTarget, static_cast<int>(lQuality));
    });
}

HRESULT CLumetraImage::CanvasSourceLocked(const AbortCheck& abort, VipsImagePtr* source) {
    switch (DrawCanvas(path_, picture_, *canvas_, abort, source)) {
    case CanvasStatus::Ok:
        return S_OK;
    case CanvasStatus::Aborted:
        return E_ABORT;
    case CanvasStatus::OutOfMemory:
        return ReportError(MSG_OUT_OF_MEMORY, E_OUTOFMEMORY);
    case CanvasStatus::Failed:
        break;
    }
    return ReportError(MSG_PICTURE_DAMAGED, E_FAIL);
}

// The whole picture at its own size, upright.
HRESULT CLumetraImage::PictureSourceLocked(const AbortCheck& abort, VipsImagePtr* source) {
    VipsImagePtr picture;
    VipsImagePtr rgb;
    if (OpenPicture(path_, picture_.format, 1, &picture) != OpenStatus::Ok)
        return E_FAIL;
    if (!ToRgb8(picture.get(), RgbFromColorRef(kWhite), &rgb)) {
        vips_error_clear();
        return E_FAIL;
    }
    switch (TurnUpright(rgb.get(), picture_.orientation, abort, source)) {
    case RenderStatus::Ok:
        return S_OK;
    case RenderStatus::Aborted:
        return E_ABORT;
    default:
        return E_FAIL;
    }
}

HRESULT CLumetraImage::SaveLocked(const std::string& target, int quality) {
    const AbortCheck abort = AbortCheckOf(abortFlag_.load());
    VipsImagePtr source;
    HRESULT drawn =
        canvas_ ? CanvasSourceLocked(abort, &source) : PictureSourceLocked(abort, &source);
    if (Failed(drawn))
        return drawn;
    const unsigned xDpi = canvas_ ? canvas_->xDpi : WholeDpi(picture_.xDpi);
    const unsigned yDpi = canvas_ ? canvas_->yDpi : WholeDpi(picture_.yDpi);
    switch (WriteJpegFile(source.get(), quality, xDpi, yDpi, kept_, abort, target)) {
    case SaveStatus::Ok:
        return S_OK;
    case SaveStatus::Aborted:
        return E_ABORT;
    case SaveStatus::OutOfMemory:
        return ReportError(MSG_OUT_OF_MEMORY, E_OUTOFMEMORY);
    case SaveStatus::PixelsFailed:
        // The file decoded in full for the first time and did not hold up.
        return ReportError(MSG_PICTURE_DAMAGED, E_FAIL);
    case SaveStatus::FileFailed: {
        // The caller tells a full disk from the error number of the failed
        // write; nothing freed on the way out may change it.
        const int why = errno;
        source.reset();
        errno = why;
        break;
    }
    }
    return E_FAIL;
}

HRESULT CLumetraImage::put_AbortFlag(const LONG* lpAbortFlag) {
    // Returns at once even while a fit or save is running. Only the pointer is stored, and null
    // makes later work run without an abort check.
    abortFlag_.store(lpAbortFlag);
    return S_OK;
}

HRESULT CLumetraImage::get_Rotation(LONG* degrees) {
    if (!degrees)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    *degrees = quarterTurns_ * 90;
    return S_OK;
}

HRESULT CLumetraImage::put_Rotation(LONG degrees) {
    if (degrees % 90 != 0 || degrees < -270 || degrees > 360)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    quarterTurns_ = static_cast<int>(((degrees / 90) % 4 + 4) % 4);
    canvas_.reset();
    if (HasImageLocked())
        picture_ = TurnedPicture(stored_, quarterTurns_);
    return S_OK;
}

} // namespace lumetra::image

// Lumetra.Image: the imaging object. Interfaces, class ids and the small
// value types its members use; the object is created by ProgID or CLSID
// through the component runtime.
//
// Text is UTF-8; text results are copies owned by the caller. Object results
// carry one reference owned by the caller.
#pragma once

#include "lumetra/Date.h"
#include "lumetra/Geometry.h"
#include "lumetra/Unknown.h"

#include <cstdint>
#include <string>

namespace lumetra::image {

inline constexpr CLSID CLSID_LumetraImage = MakeGuid("1B201E3D-0609-43DB-A92A-356C1D4C5C4E");
inline constexpr GUID LIBID_LumetraImage = MakeGuid("E2537450-25B9-4A17-BA0C-EEABD4F7F703");
inline constexpr const char* kImageProgId = "Lumetra.Img.Image.1";
inline constexpr const char* kImageVersionIndependentProgId = "Lumetra.Img.Image";
// `PathName` put: the picture has more pixels than the object can hold, so
// that a caller can tell the user its size is the reason, not damage.
inline constexpr HRESULT E_PICTURE_TOO_LARGE = static_cast<HRESULT>(0x80040201u);

using lumetra::E_ACCESSDENIED;

using lumetra::COLORREF;
using lumetra::RECT;
using lumetra::SIZE;

// An owned 24-bit bitmap. Rows run top-down; each pixel is three bytes in the
// order red, green, blue; each row starts on a 4-byte boundary (`Stride`
// bytes apart). The pixels stay valid and unchanged for the life of the
// object, so a view can wrap them without copying (QImage::Format_RGB888 with
// a cleanup function that releases the bitmap).
class ILumetraBitmap : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("5E0C2B1A-7D3F-4C8E-9A61-2F4B8D7E3C15");

    virtual HRESULT get_Width(LONG* width) = 0;
    virtual HRESULT get_Height(LONG* height) = 0;
    virtual HRESULT get_Stride(LONG* stride) = 0;
    virtual HRESULT get_Bits(const std::uint8_t** bits) = 0;
};

// The thumbnail result: a bitmap reference owned by the caller.
using HBITMAP = ILumetraBitmap*;

class ILumetraImage : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("B02B8C0A-1F24-43DB-93D6-981927FD9608");

    virtual HRESULT get_PathName(std::string* path) = 0;
    virtual HRESULT put_PathName(const std::string& path) = 0;
    virtual HRESULT get_DisplayName(std::string* name) = 0;
    virtual HRESULT get_Width(ULONG* width) = 0;
    virtual HRESULT get_Height(ULONG* height) = 0;
    virtual HRESULT get_Size(SIZE* size) = 0;
    virtual HRESULT get_Rect(RECT* rect) = 0;
    virtual HRESULT get_XResolution(double* dpi) = 0;
    virtual HRESULT get_YResolution(double* dpi) = 0;
    virtual HRESULT get_FileSize(std::uint64_t* bytes) = 0;
    virtual HRESULT get_FileCreationTime(DATE* date) = 0;
    virtual HRESULT get_FileModificationTime(DATE* date) = 0;
    virtual HRESULT get_CameraModel(std::string* model) = 0;
    virtual HRESULT get_DatePictureTaken(DATE* date) = 0;
    virtual HRESULT get_DisplayType(std::string* type) = 0;
    virtual HRESULT get_OriginalPathName(std::string* path) = 0;
    virtual HRESULT put_OriginalPathName(const std::string& path) = 0;

    virtual HRESULT GetThumbnailImage(ULONG nWidth, ULONG nHeight, COLORREF crBackground,
                                      LONG fHighQuality, HBITMAP* lphBitmap, LONG* lpnRealWidth,
                                      LONG* lpnRealHeight) = 0;
    // `lpAbortFlag` may be set to non-zero by another thread while the call
    // runs; the call then ends with E_ABORT. It may be null.
    virtual HRESULT GetThumbnailImageEx(ULONG nWidth, ULONG nHeight, COLORREF crBackground,
                                        LONG fHighQuality, HBITMAP* lphBitmap, LONG* lpnRealWidth,
                                        LONG* lpnRealHeight, LONG* lpAbortFlag) = 0;
    virtual HRESULT FitToCanevas(const RECT* lprcCanevas, const RECT* lprcClipRect, ULONG nXResDPI,
                                 ULONG nYResDPI, COLORREF crBackground, LONG fMaintainAspect,
                                 LONG fAutoRotatePortrait) = 0;
    virtual HRESULT SaveAsJpeg(const std::string& bstrTarget, LONG lQuality) = 0;
};

// Lets another thread stop an image object's long work: once the value that
// `lpAbortFlag` points at is non-zero, a running or later FitToCanevas or
// SaveAsJpeg ends with E_ABORT within a few rows of pixels. The value is only
// read; it must stay valid until the flag is replaced or the object goes.
// A null flag stops nothing.
class ILumetraImageInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("0E88993A-9D43-4AA3-A539-B9C39499A5CB");

    virtual HRESULT put_AbortFlag(const LONG* lpAbortFlag) = 0;
};

// Turns the picture an image object shows by quarter turns clockwise, on top
// of the turn its file's orientation asks for: its size, resolution,
// thumbnails, clip rectangles, canvases and saved JPEGs are all of the turned
// picture. The file itself is never changed. The turn stays when another
// file is named.
class ILumetraImageRotation : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("6C1F4A52-3B8E-4D27-9E05-7A2D91C4B8F3");

    // 0, 90, 180 or 270.
    virtual HRESULT get_Rotation(LONG* degrees) = 0;
    // 0, 90, 180 or 270 (and -90, -180, -270, 360, which mean the same);
    // anything else is E_INVALIDARG and keeps the turn. A fitted canvas is
    // dropped, as a thumbnail drops it.
    virtual HRESULT put_Rotation(LONG degrees) = 0;
};

// How many threads libvips gives the work of each picture, for the whole
// process: a client that works on several pictures at once (print files made
// side by side on every core) sets it so that their threads together fit the
// cores instead of each picture taking them all. 0 gives libvips' own choice
// back (the cores, or VIPS_CONCURRENCY).
class ILumetraImagingThreads : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("F856E20E-6272-494D-AAC5-1998B93850F5");

    virtual HRESULT get_ThreadsPerPicture(LONG* threads) = 0;
    virtual HRESULT put_ThreadsPerPicture(LONG threads) = 0;
};

} // namespace lumetra::image

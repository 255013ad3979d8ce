/*
 * Hands out the size, row stride and pixel address of a bitmap fixed at construction. Each getter
 * rejects a null pointer, and the pixel address points into the object itself, so the caller must
 * hold its reference while reading.
 */
#include "CLumetraBitmap.h"

namespace lumetra::image {

HRESULT CLumetraBitmap::get_Width(LONG* width) {
    if (!width)
        return E_INVALIDARG;
    *width = bitmap_.width;
    return S_OK;
}

HRESULT CLumetraBitmap::get_Height(LONG* height) {
    if (!height)
        return E_INVALIDARG;
    *height = bitmap_.height;
    return S_OK;
}

HRESULT CLumetraBitmap::get_Stride(LONG* stride) {
    if (!stride)
        return E_INVALIDARG;
    *stride = bitmap_.stride;
    return S_OK;
}

HRESULT CLumetraBitmap::get_Bits(const std::uint8_t** bits) {
    if (!bits)
        return E_INVALIDARG;
    *bits = bitmap_.bits.data();
    return S_OK;
}

} // namespace lumetra::image

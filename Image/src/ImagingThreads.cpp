// The image object's ILumetraImagingThreads: libvips' thread count is one
// for the process, so every image object answers for all of them.
#include "CLumetraImage.h"

#include <vips/vips.h>

namespace lumetra::image {

HRESULT CLumetraImage::get_ThreadsPerPicture(LONG* threads) {
    if (!threads)
        return E_INVALIDARG;
    *threads = vips_concurrency_get();
    return S_OK;
}

HRESULT CLumetraImage::put_ThreadsPerPicture(LONG threads) {
    if (threads < 0)
        return E_INVALIDARG;
    // 0 and below are libvips' own default.
    vips_concurrency_set(static_cast<int>(threads));
    return S_OK;
}

} // namespace lumetra::image

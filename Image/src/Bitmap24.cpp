/*
 * Copies a libvips image row by row into a bitmap that owns its pixels, so the result does not
 * depend on the source image.
 */
#include "Bitmap24.h"

#include <cstring>

namespace lumetra::image {

Bitmap24 BitmapFromImage(VipsImage* image) {
    Bitmap24 bitmap;
    bitmap.width = image->Xsize;
    bitmap.height = image->Ysize;
    // Rounds a row up to a multiple of 4: 5 pixels make 15 bytes, so the stride is 16.
    bitmap.stride = (bitmap.width * 3 + 3) & ~3;
    bitmap.bits.resize(static_cast<std::size_t>(bitmap.stride) * bitmap.height);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 3;
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(bitmap.bits.data() + static_cast<std::size_t>(y) * bitmap.stride,
                    VIPS_IMAGE_ADDR(image, 0, y), rowBytes);
    }
    return bitmap;
}

} // namespace lumetra::image

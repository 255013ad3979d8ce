// BMP pixels decoded by us into a picture in memory: palette bitmaps of 1, 4
// and 8 bits (run-length ones unpacked first), 16- and 32-bit ones with or
// without bit fields, and 24-bit ones. No other decoder sees a BMP: the one
// of ImageMagick kept about 17 KB of every file it refused, and a program
// shown a folder of broken files would grow without end.
#pragma once

#include "BmpHeader.h"
#include "VipsImageHandle.h"

#include <vector>

namespace lumetra::image {

// The picture of the bitmap `file` (whose header is `header`), upright, as
// 8-bit sRGB: three bands, four where bit fields give it an alpha channel.
// False when the file's palette or pixels end early; std::bad_alloc when the
// picture cannot be held.
bool DecodeBmp(const std::vector<unsigned char>& file, const BmpHeader& header, VipsImagePtr* out);

} // namespace lumetra::image

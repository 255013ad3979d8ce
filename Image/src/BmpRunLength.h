// Run-length BMPs are unpacked into the plain layout of one palette index a
// byte before their pixels are decoded. A stream that ends before its last
// row is refused: only whole bitmaps are drawn.
#pragma once

#include "BmpHeader.h"

#include <vector>

namespace lumetra::image {

bool IsRunLength(const BmpHeader& header);

// The run-length bitmap `file` (whose header is `header`) as an uncompressed
// 8-bit bitmap with the same palette, resolution and row order. False when
// the stream ends before its end-of-bitmap mark and before its last row;
// std::bad_alloc when the unpacked copy cannot be held. `out` may be `file`.
bool UnpackRunLength(const std::vector<unsigned char>& file, const BmpHeader& header,
                     std::vector<unsigned char>* out);

} // namespace lumetra::image

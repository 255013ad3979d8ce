// Run-length BMPs are unpacked here, into the plain layout of one palette
// index a byte, before ImageMagick sees them: its own run-length reader
// keeps about 17 KB of every stream it rejects, and a program that is shown
// many broken files would grow without end. A stream that ends before its
// last row is refused here, so only whole bitmaps reach the decoder.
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

// JPEG output: an RGB image encoded at a quality, with its resolution and
// the kept camera metadata, written to a file.
#pragma once

#include "KeptMetadata.h"
#include "PixelOps.h"
#include "VipsImageHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::image {

// Encodes a three-band 8-bit image (quality 0-100) into JPEG bytes carrying
// the resolution in its JFIF and EXIF headers and the kept items in EXIF.
// `abort` may be empty; when it answers true the encoding fails within a
// few rows.
bool EncodeJpeg(VipsImage* image, int quality, unsigned xDpi, unsigned yDpi,
                const KeptMetadata& items, const AbortCheck& abort,
                std::vector<std::uint8_t>* jpeg);

// Writes bytes to a file, replacing any existing one.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace lumetra::image

// JPEG output: an RGB image encoded at a quality, with its resolution and
// the kept camera metadata, written to a file as its pixels are computed.
#pragma once

#include "JpegCompressor.h"
#include "KeptMetadata.h"
#include "PixelOps.h"
#include "VipsImageHandle.h"

#include <string>

namespace lumetra::image {

enum class SaveStatus { Ok, Aborted, OutOfMemory, PixelsFailed, FileFailed };

// Encodes a three-band 8-bit image (quality 0-100) into the file at `path`,
// replacing it, with the resolution and the kept items in its EXIF block and
// the image's colour profile. The pixels are computed
// strip by strip on the calling thread and encoded as they come (see
// PullStrips), so neither the image nor the coded file is ever held whole.
// `abort` may be empty; when it answers true the work stops within a strip.
// On any failure the file is removed: a cut-off JPEG must not pass for a
// print file. On FileFailed errno holds the error of the write that failed.
SaveStatus WriteJpegFile(VipsImage* image, int quality, unsigned xDpi, unsigned yDpi,
                         const KeptMetadata& items, const AbortCheck& abort,
                         const std::string& path);

} // namespace lumetra::image

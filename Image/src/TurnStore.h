// A large picture to be turned, held in a temporary file rather than in
// memory. Turning reads a picture out of order (a row of the result is a
// column of the picture), which a decoder cannot do, so the picture is
// computed once, strip by strip, into square tiles of the file; the turned
// picture then reads back only the tiles each of its strips needs.
#pragma once

#include "FileDescriptor.h"
#include "PixelOps.h"

#include <cstdint>
#include <memory>

namespace lumetra::image {

class TurnStore {
public:
    // A store for `in`'s pixels, in a file that goes with the store (it has
    // no name); null when no temporary file can be made.
    static std::unique_ptr<TurnStore> Create(VipsImage* in);
    TurnStore(const TurnStore&) = delete;
    TurnStore& operator=(const TurnStore&) = delete;

    // Computes `in` into the file, as PullStrips does.
    RenderStatus Fill(VipsImage* in, const AbortCheck& abort);

    // The stored picture shown as the EXIF `orientation` shows it, read
    // from the file as it is pulled; the image takes the store with it.
    static bool Turned(std::unique_ptr<TurnStore> store, int orientation, VipsImagePtr* out);

private:
    TurnStore(int fd, VipsImage* in);
    static int Generate(VipsRegion* out, void* sequence, void* a, void* b, gboolean* stop);
    static void* Start(VipsImage* out, void* a, void* b);
    static int Stop(void* sequence, void* a, void* b);
    bool ReadTiles(int firstColumn, int lastColumn, int firstRow, int lastRow,
                   std::uint8_t* into) const;

    FileDescriptor fd_;
    VipsImagePtr format_; // the stored picture's header, without pixels
    int width_;
    int height_;
    std::size_t pixelBytes_;
    int tilesAcross_;
    int orientation_ = 1;
};

} // namespace lumetra::image

// libjpeg's compressor for one baseline JPEG of three-band 8-bit rows, fed
// a few rows at a time. libjpeg reports its errors by jumping out of its
// calls; each call here catches that and answers false instead, and no C++
// object lives across a jump.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace lumetra::image {

class JpegCompressor {
public:
    JpegCompressor();
    ~JpegCompressor();
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    // Writes the file's first markers to `destination`, which must outlive
    // the compressor; `quality` is 1 to 100; `profile` (may be null) is
    // embedded as the colour profile.
    bool Start(jpeg_destination_mgr* destination, int width, int height, int quality,
               const void* profile, std::size_t profileLength);
    bool WriteRows(JSAMPROW* rows, int count);
    bool Finish();

private:
    struct ErrorManager {
        jpeg_error_mgr pub; // first: libjpeg sees only this part
        std::jmp_buf jump;
    };
    static void OnError(j_common_ptr info);
    static void OnMessage(j_common_ptr info);

    ErrorManager errors_{};
    jpeg_compress_struct info_{};
    bool created_ = false;
};

} // namespace lumetra::image

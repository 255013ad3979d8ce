// Where libjpeg's output goes: a file, written a buffer at a time. The
// file's header (every marker up to the first scan) is held back until it
// is whole and given its metadata there, the kept camera tags and the
// resolution, so that the coded pixels pass straight through to the file.
#pragma once

#include "KeptMetadata.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace lumetra::image {

class JpegFileSink {
public:
    // `fd` is written, never closed; `items` must outlive the sink.
    JpegFileSink(int fd, const KeptMetadata& items, unsigned xDpi, unsigned yDpi);
    JpegFileSink(const JpegFileSink&) = delete;
    JpegFileSink& operator=(const JpegFileSink&) = delete;

    jpeg_destination_mgr* Destination() { return &manager_.pub; }
    // True once every byte libjpeg gave reached the file, header rewritten.
    bool Complete() const { return !failed_ && headerWritten_; }
    bool Failed() const { return failed_; }
    // The error number of the write that failed (a full disk, a file size
    // limit), 0 while none did.
    int WriteError() const { return writeError_; }

private:
    struct Manager {
        jpeg_destination_mgr pub; // first: libjpeg sees only this part
        JpegFileSink* sink;
    };
    static JpegFileSink* Of(j_compress_ptr info);
    static void OnInit(j_compress_ptr info);
    static boolean OnFull(j_compress_ptr info);
    static void OnEnd(j_compress_ptr info);

    void Pass(const std::uint8_t* bytes, std::size_t count);
    void PassHeader(const std::uint8_t* bytes, std::size_t count);
    bool WriteAll(const std::uint8_t* bytes, std::size_t count);

    Manager manager_{};
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> header_;
    int fd_;
    const KeptMetadata& items_;
    unsigned xDpi_;
    unsigned yDpi_;
    bool headerWritten_ = false;
    bool failed_ = false;
    int writeError_ = 0;
};

} // namespace lumetra::image

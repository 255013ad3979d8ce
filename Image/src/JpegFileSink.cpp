#include "JpegFileSink.h"

#include "lumetra/WholeTransfer.h"

#include <cerrno>
#include <jerror.h>
#include <new>
#include <unistd.h>

namespace lumetra::image {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::uint8_t kStartOfScan = 0xDA;

// The length of a JPEG's header up to the end of its first start-of-scan
// segment, or 0 while `bytes` do not hold all of it yet. libjpeg writes
// every marker segment with its length and no fill bytes.
std::size_t HeaderLength(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 2; // past the start-of-image marker
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return 0;
        const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        const std::size_t end = at + 2 + length;
        if (bytes[at + 1] == kStartOfScan)
            return end <= bytes.size() ? end : 0;
        at = end;
    }
    return 0;
}

} // namespace

JpegFileSink::JpegFileSink(int fd, const KeptMetadata& items, unsigned xDpi, unsigned yDpi)
    : fd_(fd), items_(items), xDpi_(xDpi), yDpi_(yDpi) {
    manager_.pub.init_destination = OnInit;
    manager_.pub.empty_output_buffer = OnFull;
    manager_.pub.term_destination = OnEnd;
    manager_.sink = this;
}

JpegFileSink* JpegFileSink::Of(j_compress_ptr info) {
    return reinterpret_cast<Manager*>(info->dest)->sink;
}

void JpegFileSink::OnInit(j_compress_ptr info) {
    JpegFileSink* sink = Of(info);
    try {
        sink->buffer_.resize(kBufferBytes);
    } catch (const std::bad_alloc&) {
        sink->failed_ = true;
    }
    // libjpeg must not write into a buffer that is not there.
    if (sink->failed_)
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    sink->manager_.pub.next_output_byte = sink->buffer_.data();
    sink->manager_.pub.free_in_buffer = sink->buffer_.size();
}

// libjpeg calls this with the buffer exactly full.
boolean JpegFileSink::OnFull(j_compress_ptr info) {
    JpegFileSink* sink = Of(info);
    sink->Pass(sink->buffer_.data(), sink->buffer_.size());
    sink->manager_.pub.next_output_byte = sink->buffer_.data();
    sink->manager_.pub.free_in_buffer = sink->buffer_.size();
    return TRUE;
}

void JpegFileSink::OnEnd(j_compress_ptr info) {
    JpegFileSink* sink = Of(info);
    sink->Pass(sink->buffer_.data(), sink->buffer_.size() - sink->manager_.pub.free_in_buffer);
}

// Once anything failed the rest is dropped: the caller removes the file.
void JpegFileSink::Pass(const std::uint8_t* bytes, std::size_t count) {
    if (failed_)
        return;
    if (headerWritten_) {
        failed_ = !WriteAll(bytes, count);
        return;
    }
    try {
        PassHeader(bytes, count);
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

void JpegFileSink::PassHeader(const std::uint8_t* bytes, std::size_t count) {
    header_.insert(header_.end(), bytes, bytes + count);
    const std::size_t length = HeaderLength(header_);
    if (length == 0)
        return;
    std::vector<std::uint8_t> header(header_.begin(),
                                     header_.begin() + static_cast<std::ptrdiff_t>(length));
    if (!WriteJpegMetadata(&header, items_, xDpi_, yDpi_) ||
        !WriteAll(header.data(), header.size()) ||
        !WriteAll(header_.data() + length, header_.size() - length)) {
        failed_ = true;
        return;
    }
    headerWritten_ = true;
    header_ = {};
}

bool JpegFileSink::WriteAll(const std::uint8_t* bytes, std::size_t count) {
    errno = 0;
    if (TransferWhole(count, [&](std::size_t done, std::size_t left) {
            return ::write(fd_, bytes + done, left);
        }))
        return true;
    // Kept now: the rest of the encode runs on and may change errno.
    writeError_ = errno != 0 ? errno : EIO;
    return false;
}

} // namespace lumetra::image

#include "BmpRunLength.h"

#include <cstdint>
#include <utility>

namespace lumetra::image {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

// Offsets of the fields rewritten in the unpacked copy.
constexpr std::size_t kFileSizeAt = 2;
constexpr std::size_t kBitsAt = kFileHeaderBytes + 14;
constexpr std::size_t kCompressionAt = kFileHeaderBytes + 16;
constexpr std::size_t kImageSizeAt = kFileHeaderBytes + 20;
constexpr std::size_t kColoursUsedAt = kFileHeaderBytes + 32;

void PutLe(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

class RunStream {
public:
    RunStream(const unsigned char* begin, const unsigned char* end) : p_(begin), end_(end) {}
    bool next(unsigned* value) {
        if (p_ == end_)
            return false;
        *value = *p_++;
        return true;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// The rows as they are stored, one index a byte. Pixels run on from the end
// of a row into the next one, as the decoders that wrote these files expect,
// and stop at the end of the bitmap.
class IndexRows {
public:
    IndexRows(unsigned char* pixels, std::size_t width, std::size_t height, std::size_t stride)
        : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

    bool done() const { return y_ >= height_; }
    void put(unsigned index) {
        const std::size_t at = y_ * width_ + x_++;
        if (at < width_ * height_)
            pixels_[at / width_ * stride_ + at % width_] = static_cast<unsigned char>(index);
    }
    void endLine() {
        x_ = 0;
        ++y_;
    }
    void move(unsigned right, unsigned up) {
        x_ += right;
        y_ += up;
    }

private:
    unsigned char* pixels_;
    std::size_t width_, height_, stride_;
    std::size_t x_ = 0, y_ = 0;
};

// Pixel `i` of a run whose byte is `byte`: the whole byte at 8 bits, at 4
// bits the high half first.
unsigned Pixel(unsigned byte, std::size_t i, bool fourBits) {
    if (!fourBits)
        return byte;
    return (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
}

bool ReadAbsolute(RunStream& in, unsigned count, bool fourBits, IndexRows& rows) {
    const unsigned bytes = fourBits ? (count + 1) / 2 : count;
    unsigned byte = 0;
    for (unsigned i = 0; i < count; ++i) {
        if ((!fourBits || i % 2 == 0) && !in.next(&byte))
            return false;
        rows.put(Pixel(byte, i, fourBits));
    }
    // Absolute runs are padded to a whole 16-bit word; a stream that ends
    // there is judged by the rows it has filled.
    unsigned pad = 0;
    if (bytes % 2 != 0)
        in.next(&pad);
    return true;
}

bool Decode(RunStream& in, bool fourBits, IndexRows& rows) {
    while (!rows.done()) {
        unsigned count = 0, value = 0;
        if (!in.next(&count) || !in.next(&value))
            return false;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                rows.put(Pixel(value, i, fourBits));
            continue;
        }
        switch (value) {
        case 0:
            rows.endLine();
            break;
        case 1:
            return true; // end of bitmap; the rows not reached keep index 0
        case 2: {
            unsigned right = 0, up = 0;
            if (!in.next(&right) || !in.next(&up))
                return false;
            rows.move(right, up);
            break;
        }
        default:
            if (!ReadAbsolute(in, value, fourBits, rows))
                return false;
        }
    }
    return true;
}

} // namespace

bool IsRunLength(const BmpHeader& header) {
    return header.compression == kBmpRunLength8 || header.compression == kBmpRunLength4;
}

bool UnpackRunLength(const std::vector<unsigned char>& file, const BmpHeader& header,
                     std::vector<unsigned char>* out) {
    const std::size_t offset = header.pixelOffset;
    if (offset < kFileHeaderBytes + header.infoSize || offset > file.size())
        return false;
    const auto width = static_cast<std::size_t>(header.width);
    const auto height = static_cast<std::size_t>(header.height);
    const std::size_t stride = (width + 3) / 4 * 4;
    const std::size_t pixelBytes = stride * height;
    std::vector<unsigned char> unpacked;
    unpacked.reserve(offset + pixelBytes);
    // Headers and palette as they were; the pixels follow at the same offset.
    unpacked.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    unpacked.resize(offset + pixelBytes, 0);

    RunStream in(file.data() + offset, file.data() + file.size());
    IndexRows rows(unpacked.data() + offset, width, height, stride);
    if (!Decode(in, header.compression == kBmpRunLength4, rows))
        return false;

    PutLe(unpacked, kFileSizeAt, static_cast<std::uint32_t>(unpacked.size()), 4);
    PutLe(unpacked, kBitsAt, 8, 2);
    PutLe(unpacked, kCompressionAt, 0, 4);
    PutLe(unpacked, kImageSizeAt, static_cast<std::uint32_t>(pixelBytes), 4);
    // At 8 bits a count of 0 would mean 256 colours, more than a 4-bit
    // palette holds.
    if (header.coloursUsed == 0 && header.bitsPerPixel == 4)
        PutLe(unpacked, kColoursUsedAt, 16, 4);
    *out = std::move(unpacked);
    return true;
}

} // namespace lumetra::image

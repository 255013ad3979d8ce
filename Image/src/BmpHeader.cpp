#include "BmpHeader.h"

namespace lumetra::image {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12; // OS/2 1.x: 16-bit sizes

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const unsigned char* p) {
    // The top byte is widened before its shift, since a byte of 128 or more shifted by 24 does not
    // fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool KnownDepth(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Uncompressed, run-length (8 and 4 bits) and bit-field layouts; embedded
// JPEG or PNG streams would hand the file to yet another decoder.
bool KnownCompression(std::uint32_t compression, std::uint16_t bits) {
    switch (compression) {
    case 0:
        return true;
    case kBmpRunLength8:
        return bits == 8;
    case kBmpRunLength4:
        return bits == 4;
    case kBmpBitFields:
    case kBmpAlphaBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

} // namespace

bool ReadBmpHeader(const unsigned char* bytes, std::size_t size, BmpHeader* out) {
    if (size < kFileHeaderBytes + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const unsigned char* info = bytes + kFileHeaderBytes;
    const std::uint32_t infoSize = Le32(info);
    BmpHeader header;
    header.infoSize = infoSize;
    header.pixelOffset = Le32(bytes + 10);
    if (infoSize == kCoreHeaderBytes) {
        if (size < kFileHeaderBytes + kCoreHeaderBytes)
            return false;
        header.width = Le16(info + 4);
        header.height = Le16(info + 6);
        header.bitsPerPixel = Le16(info + 10);
        if (Le16(info + 8) != 1 || !KnownDepth(header.bitsPerPixel) || header.bitsPerPixel > 24)
            return false;
    } else {
        // BITMAPINFOHEADER and its longer successors share these fields.
        constexpr std::size_t kInfoFields = 40;
        if (infoSize < kInfoFields || size < kFileHeaderBytes + kInfoFields)
            return false;
        header.width = static_cast<std::int32_t>(Le32(info + 4));
        header.height = static_cast<std::int32_t>(Le32(info + 8));
        const std::uint16_t bits = Le16(info + 14);
        header.bitsPerPixel = bits;
        header.compression = Le32(info + 16);
        header.coloursUsed = Le32(info + 32);
        // Negative heights store the rows top down.
        header.topDown = header.height < 0;
        if (header.height < 0)
            header.height = -header.height;
        if (Le16(info + 12) != 1 || !KnownDepth(bits) ||
            !KnownCompression(header.compression, bits))
            return false;
        header.xPixelsPerMetre = static_cast<std::int32_t>(Le32(info + 24));
        header.yPixelsPerMetre = static_cast<std::int32_t>(Le32(info + 28));
    }
    if (header.width <= 0 || header.height <= 0)
        return false;
    *out = header;
    return true;
}

} // namespace lumetra::image

// The header of a BMP file, read by us before any pixel decoder sees the
// file: its size and resolution are known without decoding, and a header
// that claims more pixels than we would hold never reaches the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumetra::image {

struct BmpHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;    // rows, whichever way they are stored
    double xPixelsPerMetre = 0; // 0 when the file states none
    double yPixelsPerMetre = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0; // kBmpRunLength8, kBmpRunLength4 or another layout
    std::uint32_t infoSize = 0;    // the bitmap header's own length
    std::uint32_t coloursUsed = 0; // 0: as many as the depth allows
    std::uint32_t pixelOffset = 0; // where the pixel data starts in the file
    bool topDown = false;          // the first row stored is the top one
};

inline constexpr std::uint32_t kBmpRunLength8 = 1;
inline constexpr std::uint32_t kBmpRunLength4 = 2;
inline constexpr std::uint32_t kBmpBitFields = 3;
inline constexpr std::uint32_t kBmpAlphaBitFields = 6;

// Reads the file header and the bitmap header from the first bytes of a
// file. False when they do not describe a bitmap of a known layout (header
// size, planes, bit depth, compression).
bool ReadBmpHeader(const unsigned char* bytes, std::size_t size, BmpHeader* out);

} // namespace lumetra::image

/*
 * Finds the first frame header of a JPEG and works out how much memory its coefficients take.
 * ReadJpegFrame walks the marker segments, skipping each by its length, and passes the frame's
 * body to ParseFrame, which checks it. CoefficientBytes then needs only the parsed frame.
 */
#include "JpegFrame.h"

#include <algorithm>
#include <fstream>

namespace lumetra::image {

namespace {

constexpr int kBlockSide = 8;
constexpr std::int64_t kBytesPerBlock = 64 * 2; // 64 coefficients of 16 bits
constexpr int kMaxComponents = 4;

bool IsFrameMarker(int marker) {
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

std::int64_t RoundUp(std::int64_t a, std::int64_t multiple) {
    return CeilDiv(a, multiple) * multiple;
}

bool ParseFrame(const unsigned char* p, std::size_t length, JpegFrame* frame) {
    // precision, height, width, component count, then three bytes each.
    if (length < 6)
        return false;
    const int count = p[5];
    // The length is checked against the component count before any component bytes are read.
    if (count < 1 || count > kMaxComponents || length < 6 + 3 * static_cast<std::size_t>(count))
        return false;
    // The header is parsed into a local, so the caller's frame is untouched when a later check
    // fails.
    JpegFrame parsed;
    parsed.height = (p[1] << 8) | p[2];
    parsed.width = (p[3] << 8) | p[4];
    for (int i = 0; i < count; ++i) {
        // One byte holds both factors, horizontal in the high half: 0x22 means 2 and 2. The + 1
        // steps over the component's id.
        const int sampling = p[6 + 3 * i + 1];
        JpegComponent c{sampling >> 4, sampling & 0x0F};
        if (c.horizontalSampling < 1 || c.horizontalSampling > 4 || c.verticalSampling < 1 ||
            c.verticalSampling > 4)
            return false;
        parsed.components.push_back(c);
    }
    // JPEG lets a height of zero be supplied after the scan; such a frame is refused here.
    if (parsed.width <= 0 || parsed.height <= 0)
        return false;
    *frame = std::move(parsed);
    return true;
}

} // namespace

bool ReadJpegFrame(const std::string& path, JpegFrame* frame) {
    std::ifstream in(path, std::ios::binary);
    unsigned char soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return false;
    for (;;) {
        int c = in.get();
        while (c == 0xFF)
            c = in.get(); // fill bytes before a marker
        if (c == EOF || c == 0xDA || c == 0xD9)
            return false; // a scan or the end before any frame header
        const int marker = c;
        unsigned char size[2];
        if (!in.read(reinterpret_cast<char*>(size), 2))
            return false;
        const int length = (size[0] << 8) | size[1];
        // The length counts its own two bytes, so less than 2 is impossible and would make the
        // body size negative.
        if (length < 2)
            return false;
        if (IsFrameMarker(marker)) {
            std::vector<unsigned char> body(static_cast<std::size_t>(length - 2));
            if (!in.read(reinterpret_cast<char*>(body.data()),
                         static_cast<std::streamsize>(body.size())))
                return false;
            return ParseFrame(body.data(), body.size(), frame);
        }
        // Seeking beyond the end of a file can succeed; the next get then returns EOF and ends the
        // loop.
        if (!in.seekg(length - 2, std::ios::cur))
            return false;
    }
}

std::int64_t CoefficientBytes(const JpegFrame& frame) {
    int maxH = 1;
    int maxV = 1;
    for (const JpegComponent& c : frame.components) {
        maxH = std::max(maxH, c.horizontalSampling);
        maxV = std::max(maxV, c.verticalSampling);
    }
    // For 100 x 100 with 2x2 luma and two 1x1 chroma components, luma needs 13 blocks each way,
    // padded to 14, so 196; each chroma needs 7 x 7 = 49. The total of 294 blocks takes 37632
    // bytes.
    std::int64_t blocks = 0;
    for (const JpegComponent& c : frame.components) {
        // Each component's blocks, padded to whole units of its sampling.
        const std::int64_t across =
            CeilDiv(frame.width * c.horizontalSampling, std::int64_t{kBlockSide} * maxH);
        const std::int64_t down =
            CeilDiv(frame.height * c.verticalSampling, std::int64_t{kBlockSide} * maxV);
        blocks += RoundUp(across, c.horizontalSampling) * RoundUp(down, c.verticalSampling);
    }
    return blocks * kBytesPerBlock;
}

} // namespace lumetra::image

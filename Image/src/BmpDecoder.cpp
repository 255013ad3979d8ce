#include "BmpDecoder.h"

#include <array>
#include <cstdint>
#include <new>
#include <utility>

namespace lumetra::image {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12; // OS/2 1.x: palette entries of 3 bytes
constexpr std::uint32_t kInfoHeaderBytes = 40;

std::uint32_t Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One colour of a 16- or 32-bit pixel, in 8 bits: a wider field keeps its
// top bits, a narrower one is repeated down to fill them (5 bits abcde give
// abcdeabc), so that its full value is 255.
class Channel {
public:
    Channel() = default;
    explicit Channel(std::uint32_t mask) : mask_(mask) {
        if (mask == 0)
            return;
        shift_ = __builtin_ctz(mask);
        width_ = 32 - __builtin_clz(mask >> shift_);
    }
    bool present() const { return width_ != 0; }
    unsigned char of(std::uint32_t pixel) const {
        if (width_ == 0)
            return 0;
        const std::uint32_t v = (pixel & mask_) >> shift_;
        if (width_ >= 8)
            return static_cast<unsigned char>(v >> (width_ - 8));
        std::uint32_t eight = 0;
        for (int at = 8 - width_; at > -width_; at -= width_)
            eight |= at >= 0 ? v << at : v >> -at;
        return static_cast<unsigned char>(eight);
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int width_ = 0; // 0: the pixel has no such colour
};

using Colour = std::array<unsigned char, 3>; // red, green, blue

struct Layout {
    std::size_t width = 0;
    std::size_t rows = 0;
    unsigned bits = 0;
    std::size_t stride = 0;
    std::size_t pixels = 0; // offset of the first stored row
    std::vector<Colour> palette;
    Channel red, green, blue, alpha;
};

bool BitFields(const BmpHeader& h) {
    return h.compression == kBmpBitFields || h.compression == kBmpAlphaBitFields;
}

// Where the masks of a bit-field bitmap are: in the longer headers, or in
// the 12 or 16 bytes after a 40-byte one. False when the file ends first.
bool ReadMasks(const std::vector<unsigned char>& file, const BmpHeader& h, Layout* layout) {
    std::size_t at = kFileHeaderBytes + kInfoHeaderBytes;
    const bool withAlpha = h.infoSize >= 56 || h.compression == kBmpAlphaBitFields;
    if (at + (withAlpha ? 16 : 12) > file.size())
        return false;
    layout->red = Channel(Le32(&file[at]));
    layout->green = Channel(Le32(&file[at + 4]));
    layout->blue = Channel(Le32(&file[at + 8]));
    if (withAlpha)
        layout->alpha = Channel(Le32(&file[at + 12]));
    return true;
}

void PlainMasks(unsigned bits, Layout* layout) {
    if (bits == 16) {
        layout->red = Channel(0x7C00);
        layout->green = Channel(0x03E0);
        layout->blue = Channel(0x001F);
    } else {
        layout->red = Channel(0x00FF0000);
        layout->green = Channel(0x0000FF00);
        layout->blue = Channel(0x000000FF);
    }
}

// The palette after the headers (and the masks a 40-byte header is followed
// by); its end is where the pixels start unless the file says otherwise.
bool ReadPalette(const std::vector<unsigned char>& file, const BmpHeader& h, Layout* layout) {
    std::size_t at = kFileHeaderBytes + h.infoSize;
    if (h.infoSize == kInfoHeaderBytes && BitFields(h))
        at += h.compression == kBmpAlphaBitFields ? 16 : 12;
    if (layout->bits <= 8) {
        const std::size_t most = std::size_t{1} << layout->bits;
        const std::size_t count = h.coloursUsed == 0 || h.coloursUsed > most ? most : h.coloursUsed;
        const std::size_t entry = h.infoSize == kCoreHeaderBytes ? 3 : 4;
        if (at + count * entry > file.size())
            return false;
        for (std::size_t i = 0; i < count; ++i, at += entry)
            layout->palette.push_back({file[at + 2], file[at + 1], file[at]});
    }
    layout->pixels = h.pixelOffset != 0 ? h.pixelOffset : at;
    return true;
}

bool ReadLayout(const std::vector<unsigned char>& file, const BmpHeader& h, Layout* layout) {
    layout->width = static_cast<std::size_t>(h.width);
    layout->rows = static_cast<std::size_t>(h.height);
    layout->bits = h.bitsPerPixel;
    layout->stride = (layout->bits * layout->width + 31) / 32 * 4;
    if (BitFields(h)) {
        if (!ReadMasks(file, h, layout))
            return false;
    } else {
        PlainMasks(layout->bits, layout);
    }
    if (!ReadPalette(file, h, layout))
        return false;
    const std::size_t rowBytes = (layout->bits * layout->width + 7) / 8;
    return layout->pixels <= file.size() &&
           (file.size() - layout->pixels) >= (layout->rows - 1) * layout->stride + rowBytes;
}

void DecodeRow(const unsigned char* in, const Layout& layout, unsigned char* out) {
    const std::size_t bands = layout.alpha.present() ? 4 : 3;
    for (std::size_t x = 0; x < layout.width; ++x, out += bands) {
        if (layout.bits <= 8) {
            const std::size_t bit = x * layout.bits;
            const unsigned shift = 8 - layout.bits - bit % 8;
            const std::size_t index = (in[bit / 8] >> shift) & ((1u << layout.bits) - 1);
            const Colour c = index < layout.palette.size() ? layout.palette[index] : Colour{};
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        } else if (layout.bits == 24) {
            out[0] = in[x * 3 + 2];
            out[1] = in[x * 3 + 1];
            out[2] = in[x * 3];
        } else {
            const std::uint32_t pixel = layout.bits == 16 ? Le16(in + x * 2) : Le32(in + x * 4);
            out[0] = layout.red.of(pixel);
            out[1] = layout.green.of(pixel);
            out[2] = layout.blue.of(pixel);
            if (bands == 4)
                out[3] = layout.alpha.of(pixel);
        }
    }
}

// Pixels per millimetre as libvips keeps them; 1 when the file states none.
double Resolution(double pixelsPerMetre) {
    return pixelsPerMetre > 0 ? pixelsPerMetre / 1000.0 : 1.0;
}

} // namespace

bool DecodeBmp(const std::vector<unsigned char>& file, const BmpHeader& header, VipsImagePtr* out) {
    Layout layout;
    if (!ReadLayout(file, header, &layout))
        return false;
    VipsImagePtr image(vips_image_new_memory());
    vips_image_init_fields(image.get(), static_cast<int>(layout.width),
                           static_cast<int>(layout.rows), layout.alpha.present() ? 4 : 3,
                           VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB,
                           Resolution(header.xPixelsPerMetre), Resolution(header.yPixelsPerMetre));
    if (vips_image_write_prepare(image.get()) != 0) {
        vips_error_clear();
        throw std::bad_alloc();
    }
    for (std::size_t row = 0; row < layout.rows; ++row) {
        // Rows are stored bottom up unless the header's height is negative.
        const std::size_t y = header.topDown ? row : layout.rows - 1 - row;
        DecodeRow(&file[layout.pixels + row * layout.stride], layout,
                  VIPS_IMAGE_ADDR(image.get(), 0, static_cast<int>(y)));
    }
    *out = std::move(image);
    return true;
}

} // namespace lumetra::image

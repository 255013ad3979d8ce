#include "Fixtures.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vips/vips.h>

namespace fixtures {

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

namespace {

// Gives back one GObject reference. A libvips operation holds its own reference to its input, so
// an ImagePtr may end while an image derived from it is still in use.
struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;

// Takes the status of a libvips call, where 0 is success. The error buffer is shared and grows
// with each error, so it is copied and then cleared; otherwise a later failure would repeat this
// one's text.
void Check(int failed, const char* what) {
    if (failed) {
        std::string text = std::string(what) + ": " + vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error(text);
    }
}

// Starts from zeros and computes 0 * 1 + add for each band, so Colour{255, 0, 0} gives pixels of
// 255, 0, 0. The final copy changes no pixel value and only labels them as sRGB.
ImagePtr Block(int width, int height, Colour c) {
    VipsImage* black = nullptr;
    Check(vips_black(&black, width, height, "bands", 3, nullptr), "black");
    ImagePtr owner(black);
    double add[3] = {double(c.red), double(c.green), double(c.blue)};
    double times[3] = {1, 1, 1};
    VipsImage* out = nullptr;
    Check(vips_linear(owner.get(), &out, times, add, 3, "uchar", TRUE, nullptr), "linear");
    // Owned before `out` is used again below, otherwise the first result would be lost.
    ImagePtr coloured(out);
    Check(vips_copy(coloured.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr),
          "copy");
    return ImagePtr(out);
}

// Writes one box: a big-endian size, four characters of type, then the payload. The size counts
// its own four bytes and the type, so the 12-byte "ftyp" payload gives 20, stored as 00 00 00 14.
void AppendBox(std::vector<std::uint8_t>* out, const char* type,
               const std::vector<std::uint8_t>& payload) {
    const std::uint32_t size = std::uint32_t(payload.size() + 8);
    for (int shift : {24, 16, 8, 0})
        out->push_back(std::uint8_t(size >> shift));
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), payload.begin(), payload.end());
}

// libvips writes a bare code stream; a camera's file is a box container
// that carries the EXIF block beside the code stream.
void SaveJxl(VipsImage* image, const std::string& path) {
    void* buffer = nullptr;
    std::size_t length = 0;
    Check(vips_jxlsave_buffer(image, &buffer, &length, "Q", 90, nullptr), "jxlsave");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // libvips allocated the buffer with GLib, so the bytes are copied out and the original goes
    // back through g_free, not free or delete.
    std::vector<std::uint8_t> stream(bytes, bytes + length);
    g_free(buffer);

    // The signature box has fixed content and must come first; 0x0C is its whole length of 12
    // bytes.
    std::vector<std::uint8_t> file = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', '\r', '\n', 0x87, '\n'};
    AppendBox(&file, "ftyp", {'j', 'x', 'l', ' ', 0, 0, 0, 0, 'j', 'x', 'l', ' '});
    const void* exif = nullptr;
    std::size_t exifLength = 0;
    // Asking for the type first keeps a picture without EXIF from leaving a "not found" message in
    // the error buffer. Such a picture simply gets no "Exif" box. The blob still belongs to the
    // image and is not freed here.
    if (vips_image_get_typeof(image, VIPS_META_EXIF_NAME) &&
        vips_image_get_blob(image, VIPS_META_EXIF_NAME, &exif, &exifLength) == 0) {
        // libvips' block starts "Exif\0\0"; the box says how far the TIFF
        // header lies from the start of its data.
        const auto* e = static_cast<const std::uint8_t*>(exif);
        std::vector<std::uint8_t> payload = {0, 0, 0, 6};
        payload.insert(payload.end(), e, e + exifLength);
        AppendBox(&file, "Exif", payload);
    }
    AppendBox(&file, "jxlc", stream);
    WriteBytes(path, file);
}

// Every kind goes through a copy, so that setting the resolution does not touch the caller's
// image.
void Save(VipsImage* image, const std::string& path, Kind kind, double dpi) {
    VipsImage* out = nullptr;
    // libvips counts in pixels per millimetre: 300 dpi becomes 300 / 25.4 = 11.81. Its default of
    // 1.0 stands for "not stated", which ConvertPicture relies on when it reads a picture back.
    double res = dpi > 0 ? dpi / 25.4 : 1.0;
    Check(vips_copy(image, &out, "xres", res, "yres", res, nullptr), "copy");
    ImagePtr tagged(out);
    if (dpi > 0)
        vips_image_set_string(tagged.get(), VIPS_META_RESOLUTION_UNIT, "in");
    switch (kind) {
    case Kind::Jpeg:
        // No EXIF of its own, so that only the tags a test sets are there.
        Check(vips_jpegsave(tagged.get(), path.c_str(), "Q", 90, "strip", dpi <= 0, nullptr),
              "jpegsave");
        break;
    case Kind::Png:
        Check(vips_pngsave(tagged.get(), path.c_str(), "strip", dpi <= 0, nullptr), "pngsave");
        break;
    case Kind::Tiff:
        Check(vips_tiffsave(tagged.get(), path.c_str(), nullptr), "tiffsave");
        break;
    case Kind::Bmp:
        // libvips has no BMP saver of its own, so this goes through ImageMagick and needs a
        // libvips built with it.
        Check(vips_magicksave(tagged.get(), path.c_str(), "format", "bmp", nullptr), "magicksave");
        break;
    case Kind::Heic:
        Check(vips_heifsave(tagged.get(), path.c_str(), "Q", 90, "compression",
                            VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr),
              "heifsave");
        break;
    case Kind::Avif:
        // The same saver as for HEIC; the compression makes the difference. Effort 0 is the
        // quickest setting, as AV1 encoding is slow.
        Check(vips_heifsave(tagged.get(), path.c_str(), "Q", 90, "compression",
                            VIPS_FOREIGN_HEIF_COMPRESSION_AV1, "effort", 0, nullptr),
              "heifsave");
        break;
    case Kind::WebP:
        Check(vips_webpsave(tagged.get(), path.c_str(), "Q", 90, nullptr), "webpsave");
        break;
    case Kind::Jxl:
        SaveJxl(tagged.get(), path);
        break;
    }
}

} // namespace

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumetra-image-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` must be writable and holds the real
    // folder name afterwards. If it fails, the constructor throws and no destructor runs.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code forms keep a destructor from throwing. The owner's rights on the folder are
    // restored first, because a test may have taken them away and the entries could then not be
    // removed.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WritePicture(const std::string& path, Kind kind, int width, int height, Colour colour,
                  double dpi) {
    // The temporary block lives until the end of the full expression, so the bare pointer stays
    // valid throughout Save.
    Save(Block(width, height, colour).get(), path, kind, dpi);
}

void WriteTwoColourPicture(const std::string& path, Kind kind, int width, int height, Colour first,
                           Colour second, bool sideBySide) {
    ImagePtr base = Block(width, height, second);
    // The base is all `second` and `first` is pasted over its top left corner. With an odd size
    // the extra line goes to `second`: a width of 5 gives 2 columns of `first` and 3 of `second`.
    ImagePtr half = sideBySide ? Block(width / 2, height, first) : Block(width, height / 2, first);
    VipsImage* out = nullptr;
    Check(vips_insert(base.get(), half.get(), &out, 0, 0, nullptr), "insert");
    ImagePtr joined(out);
    Save(joined.get(), path, kind, 0);
}

void WriteGradientPicture(const std::string& path, Kind kind, int width, int height) {
    VipsImage* out = nullptr;
    Check(vips_xyz(&out, width, height, nullptr), "xyz");
    ImagePtr xy(out);
    // Red runs left to right, blue top to bottom, green diagonally.
    double coefficients[6] = {255.0 / width, 0, 127.5 / width, 127.5 / height, 0, 255.0 / height};
    ImagePtr matrix(vips_image_new_matrix_from_array(2, 3, coefficients, 6));
    Check(vips_recomb(xy.get(), &out, matrix.get(), nullptr), "recomb");
    ImagePtr gradient(out);
    Check(vips_cast(gradient.get(), &out, VIPS_FORMAT_UCHAR, nullptr), "cast");
    ImagePtr bytes(out);
    Check(vips_copy(bytes.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr),
          "copy");
    ImagePtr picture(out);
    Save(picture.get(), path, kind, 0);
}

void WriteMarkedPicture(const std::string& path, Kind kind, int width, int height,
                        Colour background, const std::vector<Mark>& marks) {
    ImagePtr picture = Block(width, height, background);
    for (const Mark& mark : marks) {
        ImagePtr square = Block(mark.side, mark.side, mark.colour);
        VipsImage* out = nullptr;
        // Marks are pasted in order, so a later one covers an earlier one. The picture keeps its
        // size, and whatever part of a square lies outside is cut off.
        Check(vips_insert(picture.get(), square.get(), &out, mark.x, mark.y, nullptr), "insert");
        picture.reset(out);
    }
    Save(picture.get(), path, kind, 0);
}

void AppendLittleEndian(std::vector<std::uint8_t>* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out->push_back(std::uint8_t(value >> (8 * i)));
}

std::vector<std::uint8_t> BmpBytes(int width, int height, bool runLength, int pixelsPerMetre) {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette;
    if (runLength) {
        for (int i = 0; i < 256; ++i)
            palette.insert(palette.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; x += 255) {
                const int run = std::min(255, width - x);
                pixels.insert(pixels.end(),
                              {std::uint8_t(run), std::uint8_t((x / 255 * 16) & 0xFF)});
            }
            pixels.insert(pixels.end(), {0, 0}); // end of line
        }
        pixels.insert(pixels.end(), {0, 1}); // end of bitmap
    } else {
        const int stride = (width * 3 + 3) / 4 * 4;
        pixels.assign(std::size_t(stride) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[std::size_t(y) * stride + x * 3 + 2] = 255; // stored blue, green, red
    }
    auto le = [](std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
        AppendLittleEndian(&out, v, bytes);
    };
    const std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size());
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    le(bmp, offset + std::uint32_t(pixels.size()), 4);
    le(bmp, 0, 4);
    le(bmp, offset, 4);
    le(bmp, 40, 4);
    le(bmp, std::uint32_t(width), 4);
    le(bmp, std::uint32_t(height), 4);
    le(bmp, 1, 2);                  // planes
    le(bmp, runLength ? 8 : 24, 2); // bits a pixel
    le(bmp, runLength ? 1 : 0, 4);  // compression
    le(bmp, std::uint32_t(pixels.size()), 4);
    le(bmp, std::uint32_t(pixelsPerMetre), 4);
    le(bmp, std::uint32_t(pixelsPerMetre), 4);
    le(bmp, runLength ? 256 : 0, 4); // colours used
    le(bmp, 0, 4);
    bmp.insert(bmp.end(), palette.begin(), palette.end());
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

void SetExif(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& tags) {
    auto image = Exiv2::ImageFactory::open(path);
    // Existing tags are read first, because writeMetadata stores the whole set. A second call on
    // the same file therefore adds to the first or replaces equal keys.
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const auto& [key, text] : tags) {
        const std::string undefinedPrefix = "undefined:";
        if (text.rfind(undefinedPrefix, 0) == 0) {
            Exiv2::DataValue value(Exiv2::undefined);
            std::string bytes = text.substr(undefinedPrefix.size());
            value.read(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                       static_cast<long>(bytes.size()));
            exif[key].setValue(&value);
        } else {
            exif[key] = text;
        }
    }
    image->writeMetadata();
}

std::vector<std::pair<std::string, std::string>> ReadExif(const std::string& path) {
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& datum : image->exifData())
        values.emplace_back(datum.key(), datum.toString());
    return values;
}

void ConvertPicture(const std::string& from, const std::string& to, Kind kind) {
    VipsImage* loaded = vips_image_new_from_file(from.c_str(), nullptr);
    // The loader returns an image and not a status, so null is turned into the non-zero value that
    // Check expects.
    Check(loaded == nullptr, "load");
    ImagePtr picture(loaded);
    VipsImage* out = nullptr;
    // A private copy: the source's resolution is kept as it is.
    Check(vips_copy(picture.get(), &out, nullptr), "copy");
    ImagePtr copy(out);
    // At 1 pixel per millimetre or less the source counts as stating no resolution. Otherwise the
    // unit is turned back: 11.811 * 25.4 = 300 dpi.
    double dpi = copy->Xres > 1.0001 ? copy->Xres * 25.4 : 0;
    Save(copy.get(), to, kind, dpi);
}

void WriteDisplayP3Red(const std::string& path, Kind kind, int width, int height) {
    ImagePtr red = Block(width, height, Colour{255, 0, 0});
    VipsImage* out = nullptr;
    Check(vips_icc_transform(red.get(), &out, "p3", "input_profile", "srgb", "embedded", FALSE,
                             nullptr),
          "icc_transform");
    ImagePtr p3(out);
    // A stated resolution keeps the savers from stripping the profile.
    Save(p3.get(), path, kind, 72);
}

void WriteDeepPicture(const std::string& path, Kind kind, int width, int height, Colour colour) {
    ImagePtr block = Block(width, height, colour);
    VipsImage* out = nullptr;
    Check(vips_colourspace(block.get(), &out, VIPS_INTERPRETATION_RGB16, nullptr), "colourspace");
    ImagePtr deep(out);
    // The HEIF saver is told the bit depth explicitly, so these two kinds bypass Save, which has
    // no such option.
    if (kind == Kind::Heic || kind == Kind::Avif) {
        const auto compression = kind == Kind::Heic ? VIPS_FOREIGN_HEIF_COMPRESSION_HEVC
                                                    : VIPS_FOREIGN_HEIF_COMPRESSION_AV1;
        Check(vips_heifsave(deep.get(), path.c_str(), "bitdepth", 10, "compression", compression,
                            "effort", 0, nullptr),
              "heifsave");
        return;
    }
    Save(deep.get(), path, kind, 0);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Reads raw bytes without skipping white space. A file that cannot be opened gives an empty
// vector.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace fixtures

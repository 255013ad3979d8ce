// Small pictures written by the tests themselves, with libvips and exiv2.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Phone formats: HEIC (HEVC), AVIF (AV1), WebP and JPEG XL.
enum class Kind { Jpeg, Png, Tiff, Bmp, Heic, Avif, WebP, Jxl };

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kGreen{0, 255, 0};
inline constexpr Colour kBlue{0, 0, 255};

// A width x height picture of one colour; `dpi` 0 writes no resolution.
void WritePicture(const std::string& path, Kind kind, int width, int height, Colour colour,
                  double dpi = 0);

// A picture whose first half (top half, or left half when `sideBySide`) has
// colour `first` and the rest colour `second`.
void WriteTwoColourPicture(const std::string& path, Kind kind, int width, int height, Colour first,
                           Colour second, bool sideBySide);

// A width x height picture of smooth colour gradients, which every format
// compresses well: a cut file of it still holds a readable top part.
void WriteGradientPicture(const std::string& path, Kind kind, int width, int height);

// A square of `side` pixels at (x, y) in one colour.
struct Mark {
    int x = 0;
    int y = 0;
    int side = 0;
    Colour colour;
};

// A width x height picture of colour `background` with squares on it.
void WriteMarkedPicture(const std::string& path, Kind kind, int width, int height,
                        Colour background, const std::vector<Mark>& marks);

// Appends the `bytes` low bytes of `value`, lowest first.
void AppendLittleEndian(std::vector<std::uint8_t>* out, std::uint32_t value, int bytes);

// A BMP file of width x height pixels: 24-bit red when `runLength` is
// false, else 8-bit run-length coded grey stripes (a small file for any
// size). `pixelsPerMetre` 0 states no resolution.
std::vector<std::uint8_t> BmpBytes(int width, int height, bool runLength, int pixelsPerMetre = 0);

// Sets EXIF values ("Exif.Image.Model", "Canon EOS 5D") with exiv2's text
// forms; a value of the form "undefined:<text>" is stored with type Undefined.
void SetExif(const std::string& path, const std::vector<std::pair<std::string, std::string>>& tags);

// The EXIF values of a file, by key; missing keys are absent.
std::vector<std::pair<std::string, std::string>> ReadExif(const std::string& path);

// Writes the picture of `from` (any kind libvips reads) as `kind`, keeping
// its EXIF block and colour profile where the format holds them. JPEG XL is
// written in its box container with an "Exif" box, which libvips' own saver
// leaves out.
void ConvertPicture(const std::string& from, const std::string& to, Kind kind);

// A width x height picture tagged with the Display P3 profile whose pixels
// mean sRGB's pure red (in P3 numbers about 234, 51, 34).
void WriteDisplayP3Red(const std::string& path, Kind kind, int width, int height);

// A width x height picture of one colour with 16 bits a channel (PNG, TIFF,
// HEIC/AVIF at 10 or 12 bits).
void WriteDeepPicture(const std::string& path, Kind kind, int width, int height, Colour colour);

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

} // namespace fixtures

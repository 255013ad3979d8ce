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

enum class Kind { Jpeg, Png, Tiff, Bmp };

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

// A BMP file of width x height pixels: 24-bit red when `runLength` is
// false, else 8-bit run-length coded grey stripes (a small file for any
// size). `pixelsPerMetre` 0 states no resolution.
std::vector<std::uint8_t> BmpBytes(int width, int height, bool runLength, int pixelsPerMetre = 0);

// Sets EXIF values ("Exif.Image.Model", "Canon EOS 5D") with exiv2's text
// forms; a value of the form "undefined:<text>" is stored with type Undefined.
void SetExif(const std::string& path, const std::vector<std::pair<std::string, std::string>>& tags);

// The EXIF values of a file, by key; missing keys are absent.
std::vector<std::pair<std::string, std::string>> ReadExif(const std::string& path);

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

} // namespace fixtures

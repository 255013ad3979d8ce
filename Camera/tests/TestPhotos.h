// Photos as a camera writes them, for tests and benchmarks: a JPEG of one
// colour with an EXIF preview of the same colour, the file's time set to
// when it was "taken".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>

namespace orbisend::camera::test {

struct TestPhoto {
    int width = 640;
    int height = 480;
    std::array<std::uint8_t, 3> colour{200, 40, 40};
    std::time_t taken = 1700000000;
    bool preview = true;
    // Padded with comment blocks to about this many bytes (a camera-size
    // file without the cost of encoding one); 0 leaves it as encoded.
    std::size_t padTo = 0;
};

// Writes the photo, making its folders; ends the program with a message
// when libvips or exiv2 fails.
void WriteTestPhoto(const std::filesystem::path& file, const TestPhoto& photo);

} // namespace orbisend::camera::test

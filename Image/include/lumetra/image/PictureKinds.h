// The kinds of picture file the image object reads, and the one test of
// whether a file is one of them. Everything that takes photos in (the work
// area's drop and paste, the folder browser, the headless client) asks here,
// so that they all accept the same files. Header-only: callers that create
// the image object by its class name do not link the module.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::image {

enum class PictureKind { Jpeg, Png, Tiff, Bmp, Heif, Avif, WebP, Jxl };

// Bytes of a file's start that SniffPictureKind needs at most.
inline constexpr std::size_t kPictureSniffBytes = 64;

// Name endings of the accepted kinds, without the dot, lower case.
inline constexpr std::array<std::string_view, 12> kPictureExtensions{
    "jpg", "jpeg", "bmp", "png", "tif", "tiff", "heic", "heif", "hif", "avif", "webp", "jxl"};

namespace picturekinds_detail {

inline std::uint32_t BigEndian32(const unsigned char* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

// An ISO base media file: the brands of its leading "ftyp" box say whether
// it holds a still picture of HEIF or AVIF (video files share the box).
inline std::optional<PictureKind> IsoMediaKind(const unsigned char* b, std::size_t n) {
    if (n < 16 || std::memcmp(b + 4, "ftyp", 4) != 0)
        return std::nullopt;
    const std::size_t boxSize = BigEndian32(b);
    if (boxSize < 16)
        return std::nullopt;
    const std::size_t end = std::min(boxSize, n);
    bool heif = false;
    auto brand = [&](std::size_t at) {
        std::string_view name(reinterpret_cast<const char*>(b + at), 4);
        if (name == "avif" || name == "avis")
            return true;
        for (std::string_view h : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                   "mif1", "msf1"}) {
            if (name == h)
                heif = true;
        }
        return false;
    };
    // The major brand, then the compatible brands after the minor version.
    if (brand(8))
        return PictureKind::Avif;
    for (std::size_t at = 16; at + 4 <= end; at += 4) {
        if (brand(at))
            return PictureKind::Avif;
    }
    if (heif)
        return PictureKind::Heif;
    return std::nullopt;
}

} // namespace picturekinds_detail

// The kind of picture a file holds, from its first bytes (up to
// kPictureSniffBytes); nothing when they belong to no accepted kind.
inline std::optional<PictureKind> SniffPictureKind(const unsigned char* b, std::size_t n) {
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return PictureKind::Jpeg;
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PictureKind::Png;
    if (n >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0 ||
                   std::memcmp(b, "II+\0", 4) == 0 || std::memcmp(b, "MM\0+", 4) == 0))
        return PictureKind::Tiff;
    if (n >= 26 && b[0] == 'B' && b[1] == 'M')
        return PictureKind::Bmp;
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
        return PictureKind::WebP;
    // A bare JPEG XL code stream, or one in its box container.
    if (n >= 2 && b[0] == 0xFF && b[1] == 0x0A)
        return PictureKind::Jxl;
    if (n >= 12 && std::memcmp(b, "\0\0\0\x0CJXL \r\n\x87\n", 12) == 0)
        return PictureKind::Jxl;
    return picturekinds_detail::IsoMediaKind(b, n);
}

// Whether a file name ends in one of kPictureExtensions, in any case.
inline bool HasPictureExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), extension) !=
           kPictureExtensions.end();
}

// The kind of picture in a regular file, read from its first bytes. Opened
// without blocking, so that a FIFO or device cannot hang the caller.
inline std::optional<PictureKind> SniffPictureFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    unsigned char bytes[kPictureSniffBytes];
    std::size_t got = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (got < sizeof bytes) {
            const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return SniffPictureKind(bytes, got);
}

// Whether a file is taken as a photo: its name says it is one (the image
// object tells a damaged or mislabelled file when it reads it, with a clear
// message), or its content does whatever its name.
inline bool IsAcceptedPictureFile(const std::string& path) {
    return HasPictureExtension(path) || SniffPictureFile(path).has_value();
}

} // namespace lumetra::image

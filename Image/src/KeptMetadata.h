// The camera metadata a picture carries into every JPEG written from it: a
// fixed list of TIFF/EXIF tags, copied from the source file item by item.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::image {

// TIFF/EXIF tag numbers, in the order they are kept and written.
extern const std::array<std::uint16_t, 45> kKeptTags;

inline constexpr std::uint16_t kTagModel = 272;
inline constexpr std::uint16_t kTagDateTime = 306;
inline constexpr std::uint16_t kTagDateTimeOriginal = 36867;
inline constexpr std::uint16_t kTagDateTimeDigitized = 36868;
inline constexpr std::uint16_t kTagOrientation = 274;
inline constexpr std::uint16_t kTypeAscii = 2;

// One copied tag: its TIFF type and count, and its value bytes in
// little-endian order.
struct MetadataItem {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;
    bool inExifIfd = false; // the EXIF sub-IFD rather than the main IFD
};

using KeptMetadata = std::vector<MetadataItem>;

// The kept tags present in a picture file, in list order. A file without
// metadata, or with metadata that cannot be parsed, gives an empty list.
// Throws std::bad_alloc when memory runs out.
KeptMetadata ReadKeptMetadata(const std::string& path);

const MetadataItem* FindItem(const KeptMetadata& items, std::uint16_t tag);

// Replaces the metadata of a JPEG held in memory: its EXIF block becomes the
// kept items plus the given resolution in dots per inch, with Orientation 1
// since the pixels written are always upright; XMP, IPTC and
// comments are removed. The colour profile is left as it is. False when the
// JPEG cannot be rewritten.
bool WriteJpegMetadata(std::vector<std::uint8_t>* jpeg, const KeptMetadata& items, unsigned xDpi,
                       unsigned yDpi);

} // namespace lumetra::image

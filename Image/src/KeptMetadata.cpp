/*
 * Carries a fixed list of EXIF tags from a source picture into a newly encoded JPEG.
 * ReadKeptMetadata gets the source's EXIF through ReadExif, which turns to JxlExifBlock when exiv2
 * cannot read the file, and stores each listed tag as a MetadataItem. WriteJpegMetadata rebuilds
 * the values from those items and replaces the JPEG's metadata with them. The two sides share one
 * rule: item bytes are little-endian, whatever order the source file used.
 */
#include "KeptMetadata.h"

#include <algorithm>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <new>

namespace lumetra::image {

// Items are read in this order. The array size must match the list, because missing entries would
// be filled with tag 0.
const std::array<std::uint16_t, 45> kKeptTags = {
    269,   270,   271,   272,   274,   305,   318,   306,   34675, 769,   770,   771,
    800,   33432, 36867, 36868, 33434, 33437, 34850, 34852, 34855, 34856, 37377, 37378,
    37379, 37380, 37381, 37382, 37383, 37384, 37385, 37386, 37500, 37510, 40961, 41483,
    41484, 41486, 41487, 41488, 41492, 41493, 41495, 41729, 41730,
};

namespace {

constexpr const char* kMainGroup = "Image";
constexpr const char* kExifGroup = "Photo";

// The group is compared too, since the same tag number can occur in several directories of one
// file. The pointer returned points into the given data and is valid only as long as that is.
const Exiv2::Exifdatum* FindDatum(const Exiv2::ExifData& exif, std::uint16_t tag,
                                  const char* group) {
    for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.tag() == tag && datum.groupName() == group)
            return &datum;
    }
    return nullptr;
}

MetadataItem ItemOf(const Exiv2::Exifdatum& datum, bool inExifIfd) {
    MetadataItem item;
    item.tag = datum.tag();
    item.type = static_cast<std::uint16_t>(datum.typeId());
    item.count = static_cast<std::uint32_t>(datum.count());
    item.value.resize(datum.size());
    // An empty vector may have a null data pointer, so nothing is copied for a value without
    // bytes.
    if (!item.value.empty())
        datum.copy(item.value.data(), Exiv2::littleEndian);
    item.inExifIfd = inExifIfd;
    return item;
}

// An EXIF block larger than this is no camera's.
constexpr std::uint64_t kMaxExifBlockBytes = std::uint64_t{16} << 20;

// The first byte weighs most: 00 00 01 02 gives 258. At most 8 bytes fit the result.
std::uint64_t BigEndian(const unsigned char* b, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | b[i];
    return value;
}

// The TIFF-structured EXIF block of a JPEG XL file, which exiv2 does not
// read: the payload of the container's "Exif" box after its 4-byte offset
// to the TIFF header. Empty for a bare code stream or a damaged box list.
std::vector<unsigned char> JxlExifBlock(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[16];
    if (!in.read(reinterpret_cast<char*>(head), 12) ||
        std::memcmp(head, "\0\0\0\x0CJXL \r\n\x87\n", 12) != 0)
        return {};
    // The limit on boxes bounds the walk through a file that never offers an Exif box.
    for (int boxes = 0; boxes < 64; ++boxes) {
        if (!in.read(reinterpret_cast<char*>(head), 8))
            return {};
        std::uint64_t size = BigEndian(head, 4);
        std::uint64_t headerSize = 8;
        // A size of 1 means the real size follows as 64 bits, which makes the header 16 bytes
        // long.
        if (size == 1) {
            if (!in.read(reinterpret_cast<char*>(head + 8), 8))
                return {};
            size = BigEndian(head + 8, 8);
            headerSize = 16;
        }
        // Sizes include the header, so a smaller one would wrap around in the unsigned
        // subtractions below.
        if (size != 0 && size < headerSize)
            return {};
        if (std::memcmp(head + 4, "Exif", 4) == 0) {
            // Zero is tested first because it is the one size here that can be below the header
            // size. The upper limit is checked before the payload is allocated.
            if (size == 0 || size - headerSize < 4 || size - headerSize > kMaxExifBlockBytes)
                return {};
            std::vector<unsigned char> payload(size - headerSize);
            if (!in.read(reinterpret_cast<char*>(payload.data()),
                         static_cast<std::streamsize>(payload.size())))
                return {};
            const std::uint64_t offset = BigEndian(payload.data(), 4);
            // The offset counts from behind its own 4 bytes: with a 100-byte payload and offset 6,
            // the block starts at byte 10 and has 90 bytes. An offset of 96 gives an empty block,
            // which ReadExif treats as no EXIF.
            if (offset > payload.size() - 4)
                return {};
            return std::vector<unsigned char>(payload.begin() + 4 + static_cast<long>(offset),
                                              payload.end());
        }
        if (size == 0) // the last box runs to the end of the file
            return {};
        in.seekg(static_cast<std::streamoff>(size - headerSize), std::ios::cur);
    }
    return {};
}

// The EXIF values of a picture file: what exiv2 reads from it, or for
// JPEG XL the block of its Exif box.
Exiv2::ExifData ReadExif(const std::string& path) {
    try {
        auto image = Exiv2::ImageFactory::open(path, false);
        if (image.get()) {
            image->readMetadata();
            // A file exiv2 can read ends here even when it holds no EXIF; the JPEG XL path is
            // reached only when opening or reading fails.
            return image->exifData();
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory must not be mistaken for an unknown file type.
        throw;
    } catch (const Exiv2::AnyError&) {
        // Not a file type exiv2 knows; JPEG XL is tried below.
    }
    Exiv2::ExifData exif;
    std::vector<unsigned char> block = JxlExifBlock(path);
    if (!block.empty())
        Exiv2::ExifParser::decode(exif, block.data(), static_cast<std::uint32_t>(block.size()));
    return exif;
}

} // namespace

KeptMetadata ReadKeptMetadata(const std::string& path) {
    KeptMetadata items;
    try {
        const Exiv2::ExifData exif = ReadExif(path);
        for (std::uint16_t tag : kKeptTags) {
            // The main directory wins over the EXIF one, so a tag yields at most one item; the
            // flag records which it came from, so it can be written back there.
            if (const auto* datum = FindDatum(exif, tag, kMainGroup)) {
                items.push_back(ItemOf(*datum, false));
            } else if (const auto* datum = FindDatum(exif, tag, kExifGroup)) {
                items.push_back(ItemOf(*datum, true));
            }
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Unreadable metadata does not make the picture unreadable.
        items.clear();
    }
    return items;
}

// Matches on the tag alone, whichever directory it came from. The pointer is into the vector and
// is lost when that is changed.
const MetadataItem* FindItem(const KeptMetadata& items, std::uint16_t tag) {
    auto it = std::find_if(items.begin(), items.end(),
                           [tag](const MetadataItem& item) { return item.tag == tag; });
    return it == items.end() ? nullptr : &*it;
}

bool WriteJpegMetadata(std::vector<std::uint8_t>* jpeg, const KeptMetadata& items, unsigned xDpi,
                       unsigned yDpi) {
    try {
        auto image = Exiv2::ImageFactory::open(jpeg->data(), static_cast<long>(jpeg->size()));
        if (!image.get())
            return false;
        image->readMetadata();

        // Starting from an empty set drops whatever EXIF the encoder wrote, leaving the kept items
        // and the four values set below.
        Exiv2::ExifData exif;
        for (const MetadataItem& item : items) {
            // The pixels written are upright, whatever the source's tag said.
            if (item.tag == kTagOrientation && !item.inExifIfd)
                continue;
            // An item whose bytes do not make a value of its type is skipped.
            try {
                auto value = Exiv2::Value::create(static_cast<Exiv2::TypeId>(item.type));
                if (value->read(item.value.data(), static_cast<long>(item.value.size()),
                                Exiv2::littleEndian) != 0)
                    continue;
                exif.add(Exiv2::ExifKey(item.tag, item.inExifIfd ? kExifGroup : kMainGroup),
                         value.get());
            } catch (const Exiv2::AnyError&) {
            }
        }
        // These are assigned after the kept items, and indexing by key replaces an existing entry
        // instead of adding a second one.
        exif["Exif.Image.Orientation"] = std::uint16_t{1};
        exif["Exif.Image.XResolution"] = Exiv2::URational(static_cast<int>(xDpi), 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(static_cast<int>(yDpi), 1);
        // Unit 2 is inches in EXIF, which makes the two ratios above dots per inch; 300 dpi is
        // written as 300/1.
        exif["Exif.Image.ResolutionUnit"] = std::uint16_t{2};

        image->setExifData(exif);
        image->clearXmpData();
        image->clearXmpPacket();
        image->clearIptcData();
        image->clearComment();
        // The changes above are only held in the image object; this call writes them into its
        // in-memory file.
        image->writeMetadata();

        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return false;
        Exiv2::DataBuf bytes = io.read(static_cast<long>(io.size()));
        io.close();
        if (bytes.size_ <= 0)
            return false;
        // The caller's vector is replaced only here, so each earlier failure leaves the JPEG bytes
        // as they were passed in.
        jpeg->assign(bytes.pData_, bytes.pData_ + bytes.size_);
        return true;
    } catch (const std::bad_alloc&) {
        // Unlike ReadKeptMetadata, which lets bad_alloc through, writing reports it as false.
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace lumetra::image

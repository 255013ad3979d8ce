#include "KeptMetadata.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <new>

namespace lumetra::image {

const std::array<std::uint16_t, 45> kKeptTags = {
    269,   270,   271,   272,   274,   305,   318,   306,   34675, 769,   770,   771,
    800,   33432, 36867, 36868, 33434, 33437, 34850, 34852, 34855, 34856, 37377, 37378,
    37379, 37380, 37381, 37382, 37383, 37384, 37385, 37386, 37500, 37510, 40961, 41483,
    41484, 41486, 41487, 41488, 41492, 41493, 41495, 41729, 41730,
};

namespace {

constexpr const char* kMainGroup = "Image";
constexpr const char* kExifGroup = "Photo";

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
    if (!item.value.empty())
        datum.copy(item.value.data(), Exiv2::littleEndian);
    item.inExifIfd = inExifIfd;
    return item;
}

} // namespace

KeptMetadata ReadKeptMetadata(const std::string& path) {
    KeptMetadata items;
    try {
        auto image = Exiv2::ImageFactory::open(path, false);
        if (!image.get())
            return items;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (std::uint16_t tag : kKeptTags) {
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
        exif["Exif.Image.Orientation"] = std::uint16_t{1};
        exif["Exif.Image.XResolution"] = Exiv2::URational(static_cast<int>(xDpi), 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(static_cast<int>(yDpi), 1);
        exif["Exif.Image.ResolutionUnit"] = std::uint16_t{2};

        image->setExifData(exif);
        image->clearXmpData();
        image->clearXmpPacket();
        image->clearIptcData();
        image->clearComment();
        image->writeMetadata();

        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return false;
        Exiv2::DataBuf bytes = io.read(static_cast<long>(io.size()));
        io.close();
        if (bytes.size_ <= 0)
            return false;
        jpeg->assign(bytes.pData_, bytes.pData_ + bytes.size_);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace lumetra::image

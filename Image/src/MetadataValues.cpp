#include "MetadataValues.h"

#include "lumetra/Text.h"

#include <cstdint>
#include <string_view>

namespace lumetra::image {

namespace {

// Windows-1252 code points of the bytes 0x80-0x9F; the rest map to
// themselves (Latin-1). Unassigned bytes stand for themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string EightBitText(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::u16string wide;
    wide.reserve(bytes.size());
    for (unsigned char c : bytes)
        wide.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t{c});
    return Utf16ToUtf8(wide);
}

// atoi of the digits at `offset`: leading white space and a sign, then
// digits up to the first other character; 0 past the end.
int FieldAt(std::string_view text, std::size_t offset) {
    if (offset >= text.size())
        return 0;
    return static_cast<int>(ParseLong(text.substr(offset)));
}

std::string_view TextOf(const MetadataItem& item) {
    std::string_view text(reinterpret_cast<const char*>(item.value.data()), item.value.size());
    auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

} // namespace

HRESULT CameraModelOf(const KeptMetadata& items, std::string* model) {
    model->clear();
    const MetadataItem* item = FindItem(items, kTagModel);
    if (!item)
        return S_FALSE;
    if (item->type == kTypeAscii)
        *model = EightBitText(TextOf(*item));
    return S_OK;
}

// Editors rewrite DateTime when they save; the moment the shutter was
// released is in DateTimeOriginal, else (a scan, some phones) in
// DateTimeDigitized. A tag whose text is no date (cameras write
// "0000:00:00 00:00:00" before their clock is set) gives way to the next.
HRESULT DatePictureTakenOf(const KeptMetadata& items, DATE* date) {
    *date = 0;
    HRESULT last = S_FALSE;
    for (std::uint16_t tag : {kTagDateTimeOriginal, kTagDateTimeDigitized, kTagDateTime}) {
        const MetadataItem* item = FindItem(items, tag);
        if (!item)
            continue;
        std::string_view text = TextOf(*item);
        DATE value = 0;
        last = DateFromParts(FieldAt(text, 0), FieldAt(text, 5), FieldAt(text, 8),
                             FieldAt(text, 11), FieldAt(text, 14), FieldAt(text, 17), &value);
        if (Succeeded(last)) {
            *date = value;
            return S_OK;
        }
    }
    return last;
}

} // namespace lumetra::image

/*
 * Stores the column widths and positions as two packed little-endian byte blocks beside a column
 * count. Load checks the count and both block sizes before decoding, and gives either a whole
 * layout or none. Save builds the same blocks and flushes the key once, after all three values are
 * set.
 */
#include "settings/ColumnLayout.h"

#include "settings/SettingsKey.h"
#include "settings/SettingsNames.h"

#include <memory>
#include <vector>

namespace orbisend {

namespace {

// Two bytes a width and four a position: 18 and 36 bytes for nine columns.
constexpr std::size_t kWidthBytes = ColumnLayout::kColumnCount * 2;
constexpr std::size_t kOrderBytes = ColumnLayout::kColumnCount * 4;

bool QueryBlock(const SettingsKey& key, const char* name, std::size_t size,
                std::vector<std::uint8_t>* bytes) {
    SettingsValue value;
    if (key.QueryValue(name, &value) != lumetra::S_OK)
        return false;
    // The exact size match is what lets the decoding loops index the block without further checks.
    if (value.type != SettingsValueType::Binary || value.bytes.size() != size)
        return false;
    *bytes = std::move(value.bytes);
    return true;
}

} // namespace

std::optional<ColumnLayout> ColumnLayout::Load(const std::filesystem::path& keyFolder) {
    std::unique_ptr<SettingsKey> key;
    if (SettingsKey::Open(keyFolder, &key) != lumetra::S_OK)
        return std::nullopt;
    SettingsValue count;
    if (key->QueryValue(names::kMainViewColumnCount, &count) != lumetra::S_OK ||
        count.type != SettingsValueType::Number || count.number != kColumnCount) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> widthBytes, orderBytes;
    if (!QueryBlock(*key, names::kMainViewColumnWidth, kWidthBytes, &widthBytes) ||
        !QueryBlock(*key, names::kMainViewColumnOrder, kOrderBytes, &orderBytes)) {
        return std::nullopt;
    }
    ColumnLayout layout;
    for (int i = 0; i < kColumnCount; ++i) {
        // Low byte first: a width of 300 is stored as 2C 01 and comes back as 44 + 256.
        layout.widths[i] =
            static_cast<std::uint16_t>(widthBytes[2 * i] | (widthBytes[2 * i + 1] << 8));
        std::uint32_t v = 0;
        // Runs from the highest byte down, so the byte at 4 * i ends up lowest, matching the order
        // in which Save writes them.
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | orderBytes[4 * i + b];
        layout.order[i] = static_cast<std::int32_t>(v);
    }
    return layout;
}

bool ColumnLayout::Save(const std::filesystem::path& keyFolder) const {
    std::unique_ptr<SettingsKey> key;
    if (lumetra::Failed(SettingsKey::Create(keyFolder, &key)))
        return false;
    std::vector<std::uint8_t> widthBytes, orderBytes;
    for (int i = 0; i < kColumnCount; ++i) {
        widthBytes.push_back(static_cast<std::uint8_t>(widths[i] & 0xFF));
        widthBytes.push_back(static_cast<std::uint8_t>(widths[i] >> 8));
        auto v = static_cast<std::uint32_t>(order[i]);
        for (int b = 0; b < 4; ++b)
            orderBytes.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    }
    key->SetValue(names::kMainViewColumnCount, SettingsValue::FromNumber(kColumnCount));
    key->SetValue(names::kMainViewColumnWidth, SettingsValue::FromBytes(std::move(widthBytes)));
    key->SetValue(names::kMainViewColumnOrder, SettingsValue::FromBytes(std::move(orderBytes)));
    return lumetra::Succeeded(key->Flush());
}

} // namespace orbisend

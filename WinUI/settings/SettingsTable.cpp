/*
 * Moves a group of settings between a SettingsKey and the fields of an object. Number, Real, Block
 * and Text record a name, an untyped address and a size, and LoadBinding and SaveBinding use the
 * kind to cast the address back. The bound object must therefore outlive the table and stay at its
 * address. Save and Remove queue their changes in the key and flush once at the end, so the group
 * reaches the file together. The overloads that take a folder open a key and call those that take
 * a key.
 */
#include "settings/SettingsTable.h"

#include "settings/SettingsKey.h"

#include <cstring>
#include <lumetra/Text.h>
#include <memory>

namespace orbisend {

namespace {

void LoadBinding(const SettingsTable::Binding& b, const SettingsValue& v) {
    using Kind = SettingsTable::Kind;
    switch (b.kind) {
    case Kind::Number:
        // Numbers are stored unsigned; the cast turns 4294967295 back into the -1 that SaveBinding
        // was given.
        if (v.type == SettingsValueType::Number) {
            *static_cast<std::int32_t*>(b.field) = static_cast<std::int32_t>(v.number);
        }
        break;
    case Kind::Real:
        // A shorter block would fill only part of the double and give a
        // meaningless number, so only a whole one is taken.
        if (v.type == SettingsValueType::Binary && v.bytes.size() == sizeof(double)) {
            std::memcpy(b.field, v.bytes.data(), sizeof(double));
        }
        break;
    case Kind::Block:
        // A longer block would run past the field and is refused. A shorter one replaces only the
        // first bytes: 4 bytes for a field of 16 leave the other 12 as they were.
        if (v.type == SettingsValueType::Binary && v.bytes.size() <= b.size) {
            std::memcpy(b.field, v.bytes.data(), v.bytes.size());
        }
        break;
    case Kind::Text:
        if (v.type == SettingsValueType::Text || v.type == SettingsValueType::ExpandText) {
            std::string_view text(v.text);
            // Keeps what precedes the first NUL; without one, find gives npos and the whole text
            // stays.
            text = text.substr(0, text.find('\0'));
            // The size counts a terminator, so a size of 4096 admits up to 4095 units. A longer
            // text is not cut but ignored, and the field keeps its value.
            if (lumetra::Utf16Length(text) + 1 <= b.size) {
                *static_cast<std::string*>(b.field) = std::string(text);
            }
        }
        break;
    }
}

SettingsValue SaveBinding(const SettingsTable::Binding& b) {
    using Kind = SettingsTable::Kind;
    switch (b.kind) {
    case Kind::Number:
        return SettingsValue::FromNumber(
            static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(b.field)));
    case Kind::Real: {
        std::vector<std::uint8_t> bytes(sizeof(double));
        // Stores the double as it lies in memory, so the bytes follow the machine's own byte
        // order.
        std::memcpy(bytes.data(), b.field, sizeof(double));
        return SettingsValue::FromBytes(std::move(bytes));
    }
    case Kind::Block: {
        auto* p = static_cast<const std::uint8_t*>(b.field);
        return SettingsValue::FromBytes(std::vector<std::uint8_t>(p, p + b.size));
    }
    case Kind::Text: {
        const auto& text = *static_cast<const std::string*>(b.field);
        std::string_view cut = text;
        cut = cut.substr(0, cut.find('\0'));
        // One unit is left for the terminator, to match the length test in LoadBinding. The size
        // must be at least 1, because 0 - 1 would wrap to a huge limit.
        return SettingsValue::FromText(std::string(lumetra::Utf16Prefix(cut, b.size - 1)));
    }
    }
    return {};
}

} // namespace

SettingsTable& SettingsTable::Number(std::string name, std::int32_t* field) {
    bindings_.push_back({Kind::Number, std::move(name), field, sizeof(std::int32_t)});
    return *this;
}

SettingsTable& SettingsTable::Real(std::string name, double* field) {
    bindings_.push_back({Kind::Real, std::move(name), field, sizeof(double)});
    return *this;
}

SettingsTable& SettingsTable::Block(std::string name, std::uint8_t* field, std::size_t size) {
    bindings_.push_back({Kind::Block, std::move(name), field, size});
    return *this;
}

SettingsTable& SettingsTable::Text(std::string name, std::string* field, std::size_t sizeInUnits) {
    bindings_.push_back({Kind::Text, std::move(name), field, sizeInUnits});
    return *this;
}

void SettingsTable::Load(const SettingsKey& key) const {
    for (const auto& b : bindings_) {
        SettingsValue value;
        // Compared with S_OK itself, because S_FALSE, the answer for an absent name, is not a
        // failure code.
        if (key.QueryValue(b.name, &value) == lumetra::S_OK)
            LoadBinding(b, value);
    }
}

HRESULT SettingsTable::Save(SettingsKey& key, const void* onlyField) const {
    for (const auto& b : bindings_) {
        // Bindings are told apart by address, so `onlyField` must be the same pointer that was
        // given when binding.
        if (onlyField && b.field != onlyField)
            continue;
        HRESULT hr = key.SetValue(b.name, SaveBinding(b));
        // Leaves before the flush: bindings already set stay queued in the key, but the file is
        // untouched.
        if (lumetra::Failed(hr))
            return hr;
    }
    return key.Flush();
}

HRESULT SettingsTable::Remove(SettingsKey& key, const void* onlyField) const {
    for (const auto& b : bindings_) {
        if (onlyField && b.field != onlyField)
            continue;
        // S_FALSE for a name that is not stored is no reason to stop; the aim is that it is gone.
        key.DeleteValue(b.name);
    }
    return key.Flush();
}

void SettingsTable::Load(const std::filesystem::path& keyFolder) const {
    std::unique_ptr<SettingsKey> key;
    // A folder that does not exist gives S_FALSE, so the fields keep their defaults.
    if (SettingsKey::Open(keyFolder, &key) == lumetra::S_OK)
        Load(*key);
}

HRESULT SettingsTable::Save(const std::filesystem::path& keyFolder, const void* onlyField) const {
    std::unique_ptr<SettingsKey> key;
    HRESULT hr = SettingsKey::Create(keyFolder, &key);
    if (lumetra::Failed(hr))
        return hr;
    return Save(*key, onlyField);
}

HRESULT SettingsTable::Remove(const std::filesystem::path& keyFolder, const void* onlyField) const {
    std::unique_ptr<SettingsKey> key;
    if (SettingsKey::Open(keyFolder, &key) != lumetra::S_OK)
        return lumetra::S_FALSE;
    return Remove(*key, onlyField);
}

} // namespace orbisend

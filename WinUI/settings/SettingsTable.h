// Bindings between stored values and fields of an object, loaded, saved or
// removed as one group (or one binding at a time).
//
// Load takes only what a binding's kind accepts; anything else (missing,
// another type, too long) leaves the field as it was, which is its default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <lumetra/Status.h>
#include <string>
#include <vector>

namespace orbisend {

using lumetra::HRESULT;
class SettingsKey;

class SettingsTable {
public:
    enum class Kind { Number, Real, Block, Text };

    struct Binding {
        Kind kind;
        std::string name;
        void* field;
        std::size_t size; // bytes for a block, UTF-16 units with terminator for a text
    };

    SettingsTable& Number(std::string name, std::int32_t* field);
    SettingsTable& Real(std::string name, double* field);
    SettingsTable& Block(std::string name, std::uint8_t* field, std::size_t size);
    SettingsTable& Text(std::string name, std::string* field, std::size_t sizeInUnits);

    const std::vector<Binding>& Bindings() const { return bindings_; }

    void Load(const SettingsKey& key) const;
    // Writes every binding, or only the one bound to `onlyField`, then flushes.
    HRESULT Save(SettingsKey& key, const void* onlyField = nullptr) const;
    HRESULT Remove(SettingsKey& key, const void* onlyField = nullptr) const;

    // The same against a key folder: a missing key loads nothing, Save
    // creates it, Remove leaves a missing key alone.
    void Load(const std::filesystem::path& keyFolder) const;
    HRESULT Save(const std::filesystem::path& keyFolder, const void* onlyField = nullptr) const;
    HRESULT Remove(const std::filesystem::path& keyFolder, const void* onlyField = nullptr) const;

private:
    std::vector<Binding> bindings_;
};

} // namespace orbisend

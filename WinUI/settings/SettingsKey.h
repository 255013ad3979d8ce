// One key of the per-user settings store: a folder holding the file "values"
// (see SettingsFile) and the advisory lock file "values.lock".
//
// Opening reads a snapshot. Changes are kept until Flush, which takes the
// lock, reads the file again, applies the changes on top, writes a temporary
// file, syncs it and renames it over the old one: another process's values
// survive, and a crash leaves either the old or the new file, never a mix.
#pragma once

#include "settings/SettingsFile.h"

#include <filesystem>
#include <functional>
#include <lumetra/Status.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbisend {

using lumetra::HRESULT;

class SettingsKey {
public:
    // S_OK with the key, or S_FALSE with an empty key when the folder does not
    // exist (reading then finds nothing and Flush writes nothing).
    static HRESULT Open(const std::filesystem::path& folder, std::unique_ptr<SettingsKey>* key);
    // Creates the folder with its missing parents first.
    static HRESULT Create(const std::filesystem::path& folder, std::unique_ptr<SettingsKey>* key);

    const std::filesystem::path& Folder() const { return folder_; }
    bool Exists() const { return exists_; }

    // S_OK and the value, or S_FALSE when there is no value of that name.
    HRESULT QueryValue(std::string_view name, SettingsValue* value) const;
    std::size_t ValueCount() const { return values_.size(); }
    // The values as they stand, changes not yet flushed included.
    const SettingsValues& Values() const { return values_; }

    HRESULT SetValue(std::string_view name, SettingsValue value);
    HRESULT DeleteValue(std::string_view name);
    HRESULT DeleteAllValues();
    HRESULT Flush();

    // Runs between writing the temporary file and renaming it (crash tests).
    static void SetBeforeRenameHookForTesting(std::function<void()> hook);

private:
    struct Change {
        enum Kind { Set, Delete, Clear } kind;
        std::string name;
        SettingsValue value;
    };

    explicit SettingsKey(std::filesystem::path folder) : folder_(std::move(folder)) {}
    HRESULT ReadSnapshot();
    HRESULT WriteLocked(const SettingsValues& values) const;

    std::filesystem::path folder_;
    bool exists_ = false;
    SettingsValues values_;
    std::vector<Change> pending_;
};

} // namespace orbisend

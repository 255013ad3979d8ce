/*
 * Finds the sibling key whose values file was written last and, if it is newer than this start's
 * own, copies it over. File times alone decide, and folders without a values file are passed over.
 * The remembered answers follow as a second copy once the main values are in place.
 */
#include "settings/LanguageCarryOver.h"

#include "settings/SettingsKey.h"
#include "settings/SettingsNames.h"

#include <optional>
#include <system_error>

namespace orbisend {

namespace {

namespace fs = std::filesystem;

constexpr const char* kValuesFile = "values";

std::optional<fs::file_time_type> WrittenAt(const fs::path& keyFolder) {
    std::error_code error;
    const auto time = fs::last_write_time(keyFolder / kValuesFile, error);
    if (error)
        return std::nullopt;
    return time;
}

// Makes `to` hold exactly the values of `from`.
bool CopyKey(const fs::path& from, const fs::path& to) {
    // The source is opened before the target is touched, so an unreadable source leaves the target
    // as it was.
    std::unique_ptr<SettingsKey> source;
    if (SettingsKey::Open(from, &source) != lumetra::S_OK || !source->Exists())
        return false;
    std::unique_ptr<SettingsKey> target;
    if (lumetra::Failed(SettingsKey::Create(to, &target)))
        return false;
    // Without this, values that the source lacks would survive in the target.
    target->DeleteAllValues();
    for (const auto& [name, value] : source->Values())
        target->SetValue(name, value);
    return lumetra::Succeeded(target->Flush());
}

} // namespace

bool LanguageCarryOver::FromLastUsed(const fs::path& keyFolder) {
    if (keyFolder.empty() || !keyFolder.has_parent_path())
        return false;
    const std::optional<fs::file_time_type> own = WrittenAt(keyFolder);
    std::optional<fs::path> newest;
    std::optional<fs::file_time_type> newestTime;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(keyFolder.parent_path(), error)) {
        if (entry.path().filename() == keyFolder.filename() || !entry.is_directory(error))
            continue;
        const auto written = WrittenAt(entry.path());
        if (written && (!newestTime || *written > *newestTime)) {
            newest = entry.path();
            newestTime = written;
        }
    }
    // A tie keeps this key's own values. With own at 10:00 and siblings at 09:00 and 11:00, the
    // 11:00 one is copied.
    if (!newest || (own && *own >= *newestTime))
        return false;
    if (!CopyKey(*newest, keyFolder))
        return false;
    // The result does not change the return value, as the main values have already been carried
    // over.
    CopyKey(*newest / names::kConfirmationDialogs, keyFolder / names::kConfirmationDialogs);
    return true;
}

} // namespace orbisend

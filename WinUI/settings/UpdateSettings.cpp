/*
 * Reads the update settings by starting from the built-in defaults and letting the table overwrite
 * those that the key holds.
 */
#include "settings/UpdateSettings.h"

#include "settings/SettingsNames.h"

namespace orbisend {

namespace {

constexpr std::size_t kTextUnits = 4096;

} // namespace

SettingsTable UpdateSettings::Table() {
    SettingsTable table;
    // The table keeps the addresses of this object's fields, so it may be used only while the
    // object lives and stays in place.
    table.Text(names::kUpdateTrustedKeys, &trustedKeys, kTextUnits)
        .Text(names::kHelpProductWebSite, &productWebSite, kTextUnits);
    return table;
}

UpdateSettings UpdateSettings::Load(const std::filesystem::path& keyFolder) {
    UpdateSettings settings;
    settings.Table().Load(keyFolder);
    return settings;
}

} // namespace orbisend

/*
 * Binds the checkout switches to their stored names; Load fills a fresh object through that table
 * and returns it by value.
 */
#include "settings/CheckoutSettings.h"

#include "settings/SettingsNames.h"

namespace orbisend {

SettingsTable CheckoutSettings::Table() {
    SettingsTable table;
    table.Number(names::kCheckoutSkipIntro, &skipIntro)
        .Number(names::kCheckoutUploadBeep, &uploadBeep)
        .Number(names::kCheckoutFinishAutoClear, &finishAutoClear);
    return table;
}

CheckoutSettings CheckoutSettings::Load(const std::filesystem::path& keyFolder) {
    CheckoutSettings settings;
    settings.Table().Load(keyFolder);
    return settings;
}

// The field must belong to this object, since the table built here knows only its own addresses.
void CheckoutSettings::Save(const std::filesystem::path& keyFolder, const std::int32_t* field) {
    Table().Save(keyFolder, field);
}

} // namespace orbisend

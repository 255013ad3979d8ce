// The checkout's switches: skip the welcome page, beep after the upload,
// clear the workspace after a confirmed order. Read by the wizard's pages,
// each saved the moment the user flips it, and edited in the preferences.
#pragma once

#include "settings/SettingsTable.h"

#include <cstdint>
#include <filesystem>

namespace orbisend {

struct CheckoutSettings {
    std::int32_t skipIntro = 0;
    std::int32_t uploadBeep = 0;
    std::int32_t finishAutoClear = 1;

    SettingsTable Table();
    static CheckoutSettings Load(const std::filesystem::path& keyFolder);
    // Saves the one value `field` points to.
    void Save(const std::filesystem::path& keyFolder, const std::int32_t* field);
};

} // namespace orbisend

// The checkout's stored switches, each saved the moment the user flips it.
#pragma once

#include "settings/SettingsTable.h"

#include <cstdint>
#include <filesystem>

namespace orbisend {

struct CheckoutSettings {
    std::int32_t skipIntro = 0;
    std::int32_t uploadBeep = 1;
    std::int32_t finishAutoClear = 1;

    SettingsTable Table();
    static CheckoutSettings Load(const std::filesystem::path& keyFolder);
    // Saves the one value `field` points to.
    void Save(const std::filesystem::path& keyFolder, const std::int32_t* field);
};

} // namespace orbisend

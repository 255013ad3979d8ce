// The checkout's switches: skip the welcome page, beep after the upload,
// clear the workspace after a confirmed order. Read by the wizard's pages
// and edited in the preferences.
#pragma once

#include "settings/SettingsTable.h"

#include <cstdint>

namespace orbisend {

struct CheckoutSettings {
    std::int32_t skipIntro = 0;
    std::int32_t uploadBeep = 0;
    std::int32_t finishAutoClear = 1;

    SettingsTable Table();
};

} // namespace orbisend

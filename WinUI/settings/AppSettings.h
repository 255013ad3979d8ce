// The application group: defaults for new order items and the device
// navigation switch, loaded at start-up.
#pragma once

#include "settings/SettingsTable.h"

#include <cstdint>

namespace orbisend {

struct AppSettings {
    std::int32_t defaultQuantity = 1;
    std::int32_t defaultColorCorrection = 1;
    std::int32_t defaultWhiteBorders = 0;
    std::int32_t defaultUseVariableWidth = 0;
    std::int32_t defaultProductID = 0;
    std::int32_t defaultPaymentMethodID = 0;
    std::int32_t pnpAutoNavigation = 1;
    // Thumbnails made here are left in the desktop's shared thumbnail cache.
    std::int32_t thumbnailsWriteShared = 1;

    SettingsTable Table();
};

} // namespace orbisend

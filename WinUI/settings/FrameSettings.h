// The frame group: the chosen service, the stored customer login and the
// work-area display options, loaded with the main frame and at every
// session start, saved when the frame goes away.
#pragma once

#include "orbisend/ordering/PasswordProtector.h"
#include "settings/SettingsTable.h"

#include <array>
#include <cstdint>
#include <string>

namespace orbisend {

struct FrameSettings {
    static constexpr std::size_t kLanguageCodeSize = 16;
    static constexpr std::size_t kUserNameSize = 200;

    std::int32_t userServiceID = 0;
    std::string userLanguageCode;
    ProtectedPassword userPassword{};
    std::string userName;
    std::int32_t mainViewMode = 1;
    // A few columns across the work area, whatever the screen.
    std::int32_t mainViewZoomFactor = 10;
    double mainViewCanevasAspectRatio = 4.0 / 3.0;
    std::int32_t displayQuantity = 1;
    std::int32_t displayProductName = 1;
    std::int32_t displayPaperSize = 1;
    std::int32_t displayIndicators = 1;
    std::int32_t displayTrimMargins = 1;
    std::int32_t displayCropOutZone = 1;

    SettingsTable Table();
};

} // namespace orbisend

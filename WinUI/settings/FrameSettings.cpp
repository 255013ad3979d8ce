/*
 * Binds the login, the service and the display options to their stored names in one table of
 * numbers, texts, a real and a byte block. The table works on this object's own fields, so the
 * object must stay in place while it is used.
 */
#include "settings/FrameSettings.h"

#include "settings/SettingsNames.h"

namespace orbisend {

SettingsTable FrameSettings::Table() {
    SettingsTable table;
    // The password goes in as its 640 protected bytes, untouched here; PasswordProtector converts
    // them to and from text.
    table.Number(names::kUserServiceID, &userServiceID)
        .Text(names::kUserLanguageCode, &userLanguageCode, kLanguageCodeSize)
        .Block(names::kUserPassword, userPassword.data(), userPassword.size())
        .Text(names::kUserName, &userName, kUserNameSize)
        .Number(names::kMainViewMode, &mainViewMode)
        .Number(names::kMainViewZoomFactor, &mainViewZoomFactor)
        .Real(names::kMainViewCanevasAspectRatio, &mainViewCanevasAspectRatio)
        .Number(names::kMainViewDisplayQuantity, &displayQuantity)
        .Number(names::kMainViewDisplayProductName, &displayProductName)
        .Number(names::kMainViewDisplayPaperSize, &displayPaperSize)
        .Number(names::kMainViewDisplayIndicators, &displayIndicators)
        .Number(names::kMainViewDisplayTrimMargins, &displayTrimMargins)
        .Number(names::kMainViewDisplayCropOutZone, &displayCropOutZone);
    return table;
}

} // namespace orbisend

/*
 * Ties the application defaults to their stored names, so that one table can move them all. The
 * table is handed the addresses of the fields, so this object must stay alive and in place while
 * the table is used.
 */
#include "settings/AppSettings.h"

#include "settings/SettingsNames.h"

namespace orbisend {

SettingsTable AppSettings::Table() {
    SettingsTable table;
    table.Number(names::kDefaultQuantity, &defaultQuantity)
        .Number(names::kDefaultColorCorrection, &defaultColorCorrection)
        .Number(names::kDefaultWhiteBorders, &defaultWhiteBorders)
        .Number(names::kDefaultUseVariableWidth, &defaultUseVariableWidth)
        .Number(names::kDefaultProductID, &defaultProductID)
        .Number(names::kDefaultPaymentMethodID, &defaultPaymentMethodID)
        .Number(names::kPnPAutoNavigation, &pnpAutoNavigation)
        .Number(names::kThumbnailsWriteShared, &thumbnailsWriteShared);
    return table;
}

} // namespace orbisend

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

} // namespace orbisend

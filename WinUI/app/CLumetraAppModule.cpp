#include "CLumetraAppModule.h"

namespace orbisend {

CLumetraAppModule& CLumetraAppModule::Instance() {
    static CLumetraAppModule instance;
    return instance;
}

void CLumetraAppModule::Reset() {
    module_.Unload();
    oemWord.clear();
    languageCode.clear();
    settingsKeyPath.clear();
    start = StartValues();
    appSettings = AppSettings();
    showCommand = kShowNormal;
    screenshotPrefix.clear();
}

} // namespace orbisend

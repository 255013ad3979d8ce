/*
 * Creates the application object on first use and puts it back to its state before start-up on
 * request.
 */
#include "app/CLumetraAppModule.h"

#include "dialogs/ErrorBox.h"

namespace orbisend {

CLumetraAppModule& CLumetraAppModule::Instance() {
    static CLumetraAppModule instance;
    // Runs once, on the first call. The pointer stays good through Reset, which unloads the module
    // but keeps the object.
    static const bool boxesUseIt = (SetErrorBoxModule(&instance.Module()), true);
    (void)boxesUseIt;
    return instance;
}

// Each member is put back by hand, so a new one must be added here or its value carries over into
// the next start-up.
void CLumetraAppModule::Reset() {
    module_.Unload();
    oemWord.clear();
    languageCode.clear();
    qtTranslations.Unload();
    settingsKeyPath.clear();
    start = StartValues();
    appSettings = AppSettings();
    showCommand = kShowNormal;
    screenshotPrefix.clear();
    reportReady = false;
    openPaths.clear();
    lockFolder.clear();
}

} // namespace orbisend

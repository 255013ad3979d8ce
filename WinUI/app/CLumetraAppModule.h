// The application object: what the whole process shares once start-up has
// chosen the language and opened the settings.
#pragma once

#include "app/QtTranslations.h"
#include "app/StartValues.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowPlacement.h"

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace orbisend {

class CLumetraAppModule {
public:
    static CLumetraAppModule& Instance();

    ResourceModule& Module() { return module_; }
    const ResourceModule& Module() const { return module_; }

    std::string oemWord;         // from the module's file name, may be empty
    std::string languageCode;    // from the module's file name
    QtTranslations qtTranslations; // Qt's own texts in that language
    std::string settingsKeyPath; // "Lumetra/Client/1.0/<OEM or .Default>/<language>"
    StartValues start;
    AppSettings appSettings;
    int showCommand = kShowNormal; // how the first window asks to be shown
    QString screenshotPrefix;      // debug: grab the windows into PNG files
    bool reportReady = false;      // debug: tell stdout when windows show and log in
    // Files and folders named on the command line ("Open with"): added to the
    // first window once its session has started.
    std::vector<std::string> openPaths;
    // The folder of the start lock this process holds, where later launches
    // hand their files over; empty without the lock.
    std::filesystem::path lockFolder;

    SettingsLocation Location() const { return SettingsLocation::ForKeyPath(settingsKeyPath); }

    // Back to the state before start-up (tests run several start-ups).
    void Reset();

private:
    ResourceModule module_;
};

} // namespace orbisend

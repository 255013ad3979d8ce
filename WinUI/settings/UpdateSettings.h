// Who may sign a new client's set-up, and where the product web site is:
// read where they are needed, never written by the program.
#pragma once

#include "settings/SettingsTable.h"

#include <filesystem>

#ifndef ORBISEND_UPDATE_TRUSTED_KEYS
#define ORBISEND_UPDATE_TRUSTED_KEYS ""
#endif
#include <string>

namespace orbisend {

struct UpdateSettings {
    // No signer is trusted unless the build names the service's key
    // (ORBISEND_UPDATE_TRUSTED_KEYS) or the user's settings do.
    static constexpr const char* kDefaultTrustedKeys = ORBISEND_UPDATE_TRUSTED_KEYS;
    static constexpr const char* kDefaultProductWebSite = "https://www.orbisend.example";

    std::string trustedKeys = kDefaultTrustedKeys;
    std::string productWebSite = kDefaultProductWebSite;

    SettingsTable Table();
    static UpdateSettings Load(const std::filesystem::path& keyFolder);
};

} // namespace orbisend

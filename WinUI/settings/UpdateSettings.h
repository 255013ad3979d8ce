// Who may sign a new client's set-up, and where the product web site is:
// read where they are needed, never written by the program.
#pragma once

#include "settings/SettingsTable.h"

#include <filesystem>
#include <string>

namespace orbisend {

struct UpdateSettings {
    // The demo lab program's signing key: a release build for a real
    // service sets the service's own key here.
    static constexpr const char* kDefaultTrustedKeys =
        "6d3f9bd7a7da7200b3be79e6ae54ee99e5c04b4d8c8845207cd37706a0120e42";
    static constexpr const char* kDefaultProductWebSite = "https://www.orbisend.example";

    std::string trustedKeys = kDefaultTrustedKeys;
    std::string productWebSite = kDefaultProductWebSite;

    SettingsTable Table();
    static UpdateSettings Load(const std::filesystem::path& keyFolder);
};

} // namespace orbisend

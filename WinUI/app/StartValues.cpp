/*
 * Fills the start values in layers, where a later call replaces what an earlier one set.
 * LoadDefaults overwrites its six fields even with empty text, so it must come before the other
 * calls. Those change a field only when their source supplies a value, and the order in which they
 * are called decides which source wins.
 */
#include "app/StartValues.h"

#include "app/TokenList.h"
#include "resources/ResourceIds.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"

#include <lumetra/Text.h>

namespace orbisend {

void StartValues::LoadDefaults(const StringSource& strings) {
    auto text = [&](int id) { return strings(id).value_or(std::string()); };
    oemId = static_cast<std::int32_t>(lumetra::ParseLong(text(ids::kStrDefaultOemId)));
    softwareId = static_cast<std::int32_t>(lumetra::ParseLong(text(ids::kStrDefaultSoftwareId)));
    accountName = text(ids::kStrDefaultAccountName);
    accountPassword = text(ids::kStrDefaultAccountPassword);
    rootServer = text(ids::kStrDefaultRootServer);
    userAgentSuffix = text(ids::kStrDefaultUserAgentSuffix);
}

void StartValues::ApplyOptions(TokenList& tokens) {
    // A number option without digits gives the variable's starting value,
    // not the default from the resource module.
    auto number = [&](const char* option, std::int32_t initial, std::int32_t* target) {
        // GetNumber succeeds without writing when the argument has no digits: "-oid abc" sets
        // oemId to 0, and "-maj abc" sets versionMajor to -1, which means no override.
        std::int32_t value = initial;
        if (tokens.GetNumber(option, &value))
            *target = value;
    };
    auto text = [&](const char* option, std::string* target) {
        std::string value;
        if (tokens.GetText(option, &value))
            *target = std::move(value);
    };
    number("oid", 0, &oemId);
    number("sid", 0, &softwareId);
    text("uid", &accountName);
    text("pw", &accountPassword);
    number("maj", -1, &versionMajor);
    number("min", -1, &versionMinor);
    number("bld", -1, &versionBuild);
    text("rs", &rootServer);
    text("uas", &userAgentSuffix);
    text("ca", &caFile);
}

void StartValues::ApplyStored(const std::filesystem::path& keyFolder) {
    constexpr std::size_t kPathUnits = 2048;
    std::string root, ca;
    // Starts from the current id, so a setting that is not stored leaves it as it was. The two
    // texts start empty for the same purpose, which means that a stored empty text cannot clear a
    // value.
    std::int32_t oem = oemId;
    SettingsTable table;
    table.Text(names::kServiceRootServer, &root, kPathUnits)
        .Number(names::kServiceOemID, &oem)
        .Text(names::kServiceCAFile, &ca, kPathUnits);
    table.Load(keyFolder);
    if (!root.empty())
        rootServer = root;
    oemId = oem;
    if (!ca.empty())
        caFile = ca;
}

void StartValues::ApplyEnvironment(const Environment& getenv) {
    // A variable that is set but empty counts as absent.
    if (const char* root = getenv("LUMETRA_ROOT"); root && *root)
        rootServer = root;
    if (const char* ca = getenv("LUMETRA_CA_FILE"); ca && *ca)
        caFile = ca;
}

} // namespace orbisend

#include "StartValues.h"

#include "ResourceIds.h"
#include "TokenList.h"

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
}

} // namespace orbisend

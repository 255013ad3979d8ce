// The values the session start is given: defaults from the resource module's
// strings 900-905, replaced by the command-line options that are present.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orbisend {

class TokenList;

struct StartValues {
    std::int32_t oemId = 0;         // oid
    std::int32_t softwareId = 0;    // sid
    std::string accountName;        // uid
    std::string accountPassword;    // pw
    std::string rootServer;         // rs
    std::string userAgentSuffix;    // uas
    std::int32_t versionMajor = -1; // maj, -1 = no override
    std::int32_t versionMinor = -1; // min
    std::int32_t versionBuild = -1; // bld

    using StringSource = std::function<std::optional<std::string>(int id)>;
    void LoadDefaults(const StringSource& strings);
    // Options in the order oid, sid, uid, pw, maj, min, bld, rs, uas.
    void ApplyOptions(TokenList& tokens);
};

} // namespace orbisend

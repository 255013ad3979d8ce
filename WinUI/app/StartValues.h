// The values the session start is given: defaults from the resource module's
// strings 900-905, replaced by the command-line options that are present.
#pragma once

#include <cstdint>
#include <filesystem>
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
    std::string caFile;             // ca: extra certificate authority for https

    using StringSource = std::function<std::optional<std::string>(int id)>;
    void LoadDefaults(const StringSource& strings);
    // The service to use as stored in the settings (Service.RootServer,
    // Service.OemID, Service.CAFile), where present.
    void ApplyStored(const std::filesystem::path& keyFolder);
    // The headless client's variables LUMETRA_ROOT and LUMETRA_CA_FILE.
    using Environment = std::function<const char*(const char*)>;
    void ApplyEnvironment(const Environment& getenv);
    // Options in the order oid, sid, uid, pw, maj, min, bld, rs, uas, ca.
    void ApplyOptions(TokenList& tokens);
};

} // namespace orbisend

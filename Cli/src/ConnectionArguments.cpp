#include "ConnectionArguments.h"

#include "Failure.h"
#include "lumetra/Platform.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/SecretFile.h"

namespace lumetra::cli {

namespace {
constexpr const char* kUserAgentSuffix = "lumetra-cli";
} // namespace

std::vector<OptionRule> ConnectionOptionRules(bool withLogin) {
    std::vector<OptionRule> options = {
        {"root", true, "URL", "root server address (env LUMETRA_ROOT)"},
        {"oem", true, "N", "OEM id (env LUMETRA_OEM, default 0)"},
        {"test-server", false, "", "ask the root server for its test server"},
        {"ca-file", true, "FILE", "extra certificate authority for https (env LUMETRA_CA_FILE)"},
    };
    if (withLogin) {
        options.push_back(
            {"service", true, "ID", "print service id (env LUMETRA_SERVICE, default the first)"});
        options.push_back({"language", true, "CODE",
                           "service language (env LUMETRA_LANGUAGE, default the service's)"});
        options.push_back({"account", true, "NAME", "service account (env LUMETRA_ACCOUNT)"});
        options.push_back({"password-file", true, "FILE",
                           "file holding the account password (env LUMETRA_PASSWORD_FILE)"});
    }
    return options;
}

ConnectionOptions ReadConnectionOptions(const Arguments& args, bool withLogin) {
    ConnectionOptions o;
    o.userAgentSuffix = kUserAgentSuffix;
    auto root = args.valueOrEnv("root", "LUMETRA_ROOT");
    if (!root || Trimmed(*root).empty())
        throw CliError("no root server: give --root URL or set LUMETRA_ROOT");
    o.root = *root;
    if (auto oem = args.valueOrEnv("oem", "LUMETRA_OEM"))
        o.oemId = ParseNumber(*oem, "OEM id");
    o.testServer = args.has("test-server");
    if (auto ca = args.value("ca-file"))
        SetExtraCaFile(*ca);
    if (!withLogin)
        return o;
    if (auto service = args.valueOrEnv("service", "LUMETRA_SERVICE"))
        o.serviceId = ParseNumber(*service, "service id");
    if (auto language = args.valueOrEnv("language", "LUMETRA_LANGUAGE"))
        o.language = *language;
    if (auto account = args.valueOrEnv("account", "LUMETRA_ACCOUNT"))
        o.account = *account;
    if (auto file = args.valueOrEnv("password-file", "LUMETRA_PASSWORD_FILE"))
        o.password = orbisend::ReadSecretFile(*file, "password");
    return o;
}

} // namespace lumetra::cli

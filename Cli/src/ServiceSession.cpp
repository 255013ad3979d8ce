/*
 * Gathers the connection settings and carries one connection from opening to logout.
 * ReadConnectionOptions resolves flags and environment variables into a ConnectionOptions, which
 * the session keeps. open must come before login, because login uses the connection that open
 * creates; the service and currency are available only after login. The destructor ends the login
 * on each way out, including an exception.
 */
#include "ServiceSession.h"

#include "Failure.h"
#include "SecretFile.h"
#include "lumetra/Module.h"
#include "lumetra/Platform.h"
#include "lumetra/Text.h"

namespace lumetra::cli {

using namespace lumetra::net;

namespace {
constexpr LONG kSoftwareId = 1;
constexpr const char* kClientVersion = "1.0.400";
constexpr const char* kUserAgentSuffix = "lumetra-cli";
} // namespace

// Commands that only talk to the root server pass false and are not offered the service and
// account options.
std::vector<OptionSpec> ConnectionOptionSpecs(bool withLogin) {
    std::vector<OptionSpec> specs = {
        {"root", true, "URL", "root server address (env LUMETRA_ROOT)"},
        {"oem", true, "N", "OEM id (env LUMETRA_OEM, default 0)"},
        {"test-server", false, "", "ask the root server for its test server"},
        {"ca-file", true, "FILE", "extra certificate authority for https (env LUMETRA_CA_FILE)"},
    };
    if (withLogin) {
        specs.push_back(
            {"service", true, "ID", "print service id (env LUMETRA_SERVICE, default the first)"});
        specs.push_back({"language", true, "CODE",
                         "service language (env LUMETRA_LANGUAGE, default the service's)"});
        specs.push_back({"account", true, "NAME", "service account (env LUMETRA_ACCOUNT)"});
        specs.push_back({"password-file", true, "FILE",
                         "file holding the account password (env LUMETRA_PASSWORD_FILE)"});
    }
    return specs;
}

ConnectionOptions ReadConnectionOptions(const Arguments& args, bool withLogin) {
    ConnectionOptions o;
    auto root = args.valueOrEnv("root", "LUMETRA_ROOT");
    // A root of blanks only, for example from an empty environment variable, counts as missing.
    if (!root || Trimmed(*root).empty())
        throw CliError("no root server: give --root URL or set LUMETRA_ROOT");
    o.root = *root;
    if (auto oem = args.valueOrEnv("oem", "LUMETRA_OEM"))
        o.oemId = ParseNumber(*oem, "OEM id");
    o.testServer = args.has("test-server");
    // The certificate file is not kept in the options; it is handed over here, before a session
    // can open its connection.
    if (auto ca = args.value("ca-file"))
        SetExtraCaFile(*ca);
    // Without login the remaining settings are not looked at, so a password file named in the
    // environment is not opened needlessly.
    if (!withLogin)
        return o;
    if (auto service = args.valueOrEnv("service", "LUMETRA_SERVICE"))
        o.serviceId = ParseNumber(*service, "service id");
    if (auto language = args.valueOrEnv("language", "LUMETRA_LANGUAGE"))
        o.language = *language;
    if (auto account = args.valueOrEnv("account", "LUMETRA_ACCOUNT"))
        o.account = *account;
    // The password is taken from a file; no option accepts it directly, where it would show in the
    // process list.
    if (auto file = args.valueOrEnv("password-file", "LUMETRA_PASSWORD_FILE"))
        o.password = ReadSecretFile(*file, "password");
    return o;
}

ServiceSession::ServiceSession(ConnectionOptions options) : options_(std::move(options)) {
}

ServiceSession::~ServiceSession() {
    // The flag also guards against a connection that was never created, since it can be true only
    // after login has used one. The result of Logout is ignored, as a destructor has nobody to
    // report it to.
    if (loggedIn_)
        connection_->Logout();
}

void ServiceSession::open() {
    Check(CreateInstance("Lumetra.Net.Connection", &connection_), "cannot create the connection");
    Check(connection_->Open(options_.root, options_.oemId, ToVariantBool(options_.testServer),
                            kUserAgentSuffix),
          "cannot reach the root server " + options_.root);
}

void ServiceSession::login() {
    ComPtr<ILumetraServicesCollection> services;
    Check(connection_->get_Services(services.GetAddressOf()), "no services");
    if (options_.serviceId) {
        Check(services->Find(*options_.serviceId, service_.GetAddressOf()),
              "unknown service " + std::to_string(*options_.serviceId));
    } else {
        Check(services->get_First(service_.GetAddressOf()), "no services");
        // A success without a service means the list is empty, which needs its own message.
        if (!service_)
            throw CliError("the root server offers no print service");
    }
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    Check(service_->get_Languages(languages.GetAddressOf()), "no languages");
    ComPtr<ILumetraServiceLanguage> language;
    if (!options_.language.empty()) {
        Check(languages->Find(options_.language, language.GetAddressOf()),
              "unknown language " + options_.language);
    } else {
        Check(languages->get_Default(language.GetAddressOf()), "no default language");
    }
    connection_->put_KeepAliveIntervalMinutes(8);
    HRESULT hr = connection_->Login(options_.account, options_.password, service_.Get(),
                                    kSoftwareId, kClientVersion, language.Get());
    // The login state is asked for before the result is checked, because Check can throw. If Login
    // reports a failure although the connection counts as logged in, the destructor still logs
    // out.
    VARIANT_BOOL loggedIn = VARIANT_FALSE;
    connection_->get_IsLoggedIn(&loggedIn);
    loggedIn_ = loggedIn != VARIANT_FALSE;
    Check(hr, "login failed");
    Check(connection_->get_Currency(&currency_), "no currency");
}

} // namespace lumetra::cli

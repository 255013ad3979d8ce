// The connection of one run of the client: opened against the root server,
// and logged in to one service in one of its languages when a command needs
// the catalogue. Logs out when it goes.
#pragma once

#include "Arguments.h"
#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"

#include <optional>
#include <string>
#include <vector>

namespace lumetra::cli {

struct ConnectionOptions {
    std::string root;
    LONG oemId = 0;
    bool testServer = false;
    std::optional<LONG> serviceId;
    std::string language;
    std::string account;
    std::string password;
};

// The options every command that talks to the service understands.
std::vector<OptionSpec> ConnectionOptionSpecs(bool withLogin);
// Reads them from flags and the environment (LUMETRA_ROOT, LUMETRA_OEM,
// LUMETRA_CA_FILE, LUMETRA_SERVICE, LUMETRA_LANGUAGE, LUMETRA_ACCOUNT,
// LUMETRA_PASSWORD_FILE).
ConnectionOptions ReadConnectionOptions(const Arguments& args, bool withLogin);

class ServiceSession {
public:
    explicit ServiceSession(ConnectionOptions options);
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    void open();
    void login();

    net::ILumetraConnection* connection() const { return connection_.Get(); }
    net::ILumetraService* service() const { return service_.Get(); }
    const std::string& currency() const { return currency_; }
    const ConnectionOptions& options() const { return options_; }

private:
    ConnectionOptions options_;
    ComPtr<net::ILumetraConnection> connection_;
    ComPtr<net::ILumetraService> service_;
    std::string currency_;
    bool loggedIn_ = false;
};

} // namespace lumetra::cli

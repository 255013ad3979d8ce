// The connection of one run of a client: opened against the root server, and logged in to one
// service in one of its languages when the run needs the catalogue. Logs out when it goes.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"

#include <optional>
#include <string>

namespace orbisend {

struct ConnectionOptions {
    std::string root;
    lumetra::LONG oemId = 0;
    bool testServer = false;
    std::optional<lumetra::LONG> serviceId;
    std::string language;
    std::string account;
    std::string password;
    // Names the client in the User-Agent header: "lumetra-cli".
    std::string userAgentSuffix;
};

class ServiceSession {
public:
    explicit ServiceSession(ConnectionOptions options);
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // Both throw OrderFailure.
    void open();
    void login();

    lumetra::net::ILumetraConnection* connection() const { return connection_.Get(); }
    lumetra::net::ILumetraService* service() const { return service_.Get(); }
    const std::string& currency() const { return currency_; }
    const ConnectionOptions& options() const { return options_; }

private:
    ConnectionOptions options_;
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection_;
    lumetra::ComPtr<lumetra::net::ILumetraService> service_;
    std::string currency_;
    bool loggedIn_ = false;
};

} // namespace orbisend

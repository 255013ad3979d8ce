// The newer client the lab offers: a small shell script standing in for a set-up program,
// its signature file (served at the script's address + ".sig": a detached Ed25519ph signature
// of 64 raw bytes over "Orbisend set-up <version>\n" and the script, then the version) and
// the upgrade page. Made once when the lab starts.
#pragma once

#include "lumetra/lab/ClientUpgradeOptions.h"
#include "lumetra/lab/Response.h"

#include <string>

namespace lumetra::lab::demo {

class ClientPackage {
public:
    static constexpr const char* kPagePath = "/lab/client/";
    static constexpr const char* kPackagePath = "/lab/client/orbisend-setup.sh";
    static constexpr const char* kSignaturePath = "/lab/client/orbisend-setup.sh.sig";

    // Throws std::runtime_error for a key seed that is not 64 hexadecimal digits.
    explicit ClientPackage(ClientUpgradeOptions options);

    const ClientUpgradeOptions& options() const { return options_; }
    const std::string& script() const { return script_; }
    const std::string& signature() const { return signature_; }
    // The public key in 64 lower-case hexadecimal digits.
    const std::string& publicKey() const { return publicKey_; }

    Response page() const;
    Response package() const;
    Response signatureFile() const;

private:
    ClientUpgradeOptions options_;
    std::string script_;
    std::string signature_;
    std::string publicKey_;
};

} // namespace lumetra::lab::demo

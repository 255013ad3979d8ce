#include "ClientPackage.h"

#include <array>
#include <sodium.h>
#include <stdexcept>

namespace lumetra::lab::demo {

namespace {

// What the stand-in set-up does when run: tells so, and leaves a mark where the environment
// asks (tests check it), never anywhere else.
constexpr const char* kScript =
    "#!/bin/sh\n"
    "# Lumetra demo lab: a stand-in for the set-up program of a newer Orbisend.\n"
    "echo \"Orbisend demo upgrade 1.0.401: nothing to install, this is the demo lab.\"\n"
    "if [ -n \"$LUMETRA_LAB_UPGRADE_MARK\" ]; then\n"
    "    echo \"upgrade 1.0.401 ran\" > \"$LUMETRA_LAB_UPGRADE_MARK\"\n"
    "fi\n";

constexpr const char* kPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Orbisend 1.0.401</title>"
    "</head>\n<body><h1>Orbisend 1.0.401 is ready</h1>\n"
    "<p>This demo lab offers a newer client so that the update notice and the upgrade can be "
    "tried. Its set-up is a harmless script signed with the lab's key.</p>\n"
    "<p><a href=\"orbisend-setup.sh\">Download the set-up</a></p></body></html>\n";

Response WithType(Response response, const char* type) {
    response.headers.push_back({"Content-Type", type});
    response.headers.push_back({"Cache-Control", "no-store"});
    return response;
}

} // namespace

ClientPackage::ClientPackage(ClientUpgradeOptions options)
    : options_(std::move(options)), script_(kScript) {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    if (options_.keySeed.empty()) {
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    } else {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        std::size_t length = 0;
        if (options_.keySeed.size() != seed.size() * 2 ||
            sodium_hex2bin(seed.data(), seed.size(), options_.keySeed.data(),
                           options_.keySeed.size(), nullptr, &length, nullptr) != 0 ||
            length != seed.size()) {
            throw std::runtime_error("demo lab: the upgrade key seed is not 64 hex digits");
        }
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
        sodium_memzero(seed.data(), seed.size());
    }
    // A wrong signature is a real one over other bytes: it has the right form and fails only
    // the check.
    std::string signed_ = options_.wrongSignature ? script_ + "# altered\n" : script_;
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size(),
                         secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    signature_.assign(reinterpret_cast<const char*>(signature.data()), signature.size());
    std::array<char, crypto_sign_PUBLICKEYBYTES * 2 + 1> hex{};
    publicKey_ = sodium_bin2hex(hex.data(), hex.size(), publicKey.data(), publicKey.size());
}

Response ClientPackage::page() const {
    Response response = WithType(Response{}, "text/html; charset=utf-8");
    response.body = kPage;
    return response;
}

Response ClientPackage::package() const {
    Response response = WithType(Response{}, "application/x-sh");
    response.body = script_;
    response.dripInterval = options_.dripInterval;
    return response;
}

Response ClientPackage::signatureFile() const {
    Response response = WithType(Response{}, "application/octet-stream");
    response.body = signature_;
    return response;
}

} // namespace lumetra::lab::demo

/*
 * Builds the set-up script, signs it and answers requests for the page, the script and the
 * signature. All key work happens in the constructor, which wipes the secret key once the
 * signature exists, so nothing can be signed later. The three response methods only copy what was
 * prepared into a fresh Response, apart from the page text, which is put together on each call.
 * libsodium must be started before an object is made.
 */
#include "ClientPackage.h"

#include <array>
#include <sodium.h>
#include <stdexcept>

namespace lumetra::lab::demo {

namespace {

// What the stand-in set-up does when run: tells so, and leaves a mark where the environment
// asks (tests check it), never anywhere else.
std::string Script(const std::string& version) {
    return "#!/bin/sh\n"
           "# Lumetra demo lab: a stand-in for the set-up program of a newer Orbisend.\n"
           "echo \"Orbisend demo upgrade " +
           version +
           ": nothing to install, this is the demo lab.\"\n"
           "if [ -n \"$LUMETRA_LAB_UPGRADE_MARK\" ]; then\n"
           "    echo \"upgrade " +
           version +
           " ran\" > \"$LUMETRA_LAB_UPGRADE_MARK\"\n"
           "fi\n";
}

std::string Page(const std::string& version) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Orbisend " + version +
           "</title></head>\n<body><h1>Orbisend " + version +
           " is ready</h1>\n"
           "<p>This demo lab offers a newer client so that the update notice and the upgrade "
           "can be tried. Its set-up is a harmless script signed with the lab's key.</p>\n"
           "<p><a href=\"orbisend-setup.sh\">Download the set-up</a></p></body></html>\n";
}

// Takes the response by value and gives it back with both headers. no-store keeps clients from
// reusing a copy made under an earlier key or version.
Response WithType(Response response, const char* type) {
    response.headers.push_back({"Content-Type", type});
    response.headers.push_back({"Cache-Control", "no-store"});
    return response;
}

} // namespace

// options_ is declared before script_, so the version read here is the one already moved into the
// member. Reordering the fields would break this.
ClientPackage::ClientPackage(ClientUpgradeOptions options)
    : options_(std::move(options)), script_(Script(options_.version)) {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    // Without a seed each start has a new key pair, so a client must be given the new public key;
    // the same seed gives the same pair every time.
    if (options_.keySeed.empty()) {
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    } else {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        std::size_t length = 0;
        // The size is tested first, so 64 digits must fill exactly 32 bytes. With no characters to
        // ignore and no end pointer, sodium_hex2bin fails on the first character that is not a
        // digit.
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
    // The version is signed with the bytes, pre-hashed (Ed25519ph) so that a client can check
    // a large set-up as it reads it.
    std::string signed_ = "Orbisend set-up " + options_.version + "\n" + script_;
    // Only the signed text gets the extra line; script_ is served unchanged, so the signature does
    // not match it.
    if (options_.wrongSignature)
        signed_ += "# altered\n";
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(signed_.data()),
                       signed_.size());
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_final_create(&state, signature.data(), nullptr, secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    // The signature is binary and may hold zero bytes, hence the explicit length. The version
    // starts at byte 64 and runs to the end.
    signature_.assign(reinterpret_cast<const char*>(signature.data()), signature.size());
    signature_ += options_.version;
    // Two digits for each byte and one place for the closing zero that sodium_bin2hex writes: 32
    // bytes need 65 characters.
    std::array<char, crypto_sign_PUBLICKEYBYTES * 2 + 1> hex{};
    publicKey_ = sodium_bin2hex(hex.data(), hex.size(), publicKey.data(), publicKey.size());
}

Response ClientPackage::page() const {
    Response response = WithType(Response{}, "text/html; charset=utf-8");
    response.body = Page(options_.version);
    return response;
}

// Only the set-up carries the drip interval; the page and the signature are sent without it.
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

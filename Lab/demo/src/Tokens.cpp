/*
 * Draws random bytes and characters from libsodium and hashes text with it; raw bytes pass through
 * Hex on the way out, so callers get printable strings.
 */
#include "Tokens.h"

#include <sodium.h>
#include <vector>

namespace lumetra::lab::demo {

namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex also writes a closing NUL, so two bytes need five characters here; pop_back
    // then drops it.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

} // namespace

std::string Tokens::RandomHex(std::size_t bytes) {
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    return Hex(random.data(), random.size());
}

std::string Tokens::RandomPassword(std::size_t length) {
    static constexpr std::string_view kAlphabet =
        "abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY34679";
    std::string password;
    for (std::size_t i = 0; i < length; ++i) {
        // An even draw over the 49 characters, which a plain remainder would skew.
        password += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
    }
    return password;
}

std::string Tokens::Digest(std::string_view text) {
    unsigned char digest[crypto_generichash_BYTES];
    // No key is passed, so the same text gives the same digest in every run.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    return Hex(digest, sizeof digest);
}

} // namespace lumetra::lab::demo

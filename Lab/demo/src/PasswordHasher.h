// Customer passwords as libsodium password hashes (Argon2id, crypto_pwhash_str): the clear
// text is never stored.
#pragma once

#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class PasswordHasher {
public:
    // fast: libsodium's minimum limits, for tests; otherwise its interactive limits.
    explicit PasswordHasher(bool fast);

    // Throws std::runtime_error when libsodium cannot hash (out of memory).
    std::string hash(std::string_view password) const;
    // False for a wrong password and for a hash that is not a libsodium password hash.
    static bool Verify(std::string_view hash, std::string_view password);

private:
    unsigned long long opsLimit_;
    std::size_t memLimit_;
};

} // namespace lumetra::lab::demo

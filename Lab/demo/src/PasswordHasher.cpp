/*
 * Makes and checks Argon2id strings through libsodium. Each string carries its own salt and
 * limits, so Verify is static and strings made under either set of limits can be checked side by
 * side.
 */
#include "PasswordHasher.h"

#include <sodium.h>
#include <stdexcept>

namespace lumetra::lab::demo {

PasswordHasher::PasswordHasher(bool fast)
    : opsLimit_(fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      memLimit_(fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) {
}

std::string PasswordHasher::hash(std::string_view password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), opsLimit_, memLimit_,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("password hashing failed");
    }
    return out;
}

bool PasswordHasher::Verify(std::string_view hash, std::string_view password) {
    // crypto_pwhash_str_verify wants a terminated string of at most STRBYTES.
    if (hash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    // Zero-filled because copy() adds no terminator; the length test above leaves room for at
    // least one zero.
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

} // namespace lumetra::lab::demo

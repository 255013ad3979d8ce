// Random identifiers and their digests, from libsodium.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

class Tokens {
public:
    // `bytes` random bytes as lower-case hexadecimal digits.
    static std::string RandomHex(std::size_t bytes);
    // A password of `length` letters and digits that are hard to mix up when read aloud.
    static std::string RandomPassword(std::size_t length);
    // BLAKE2b of the text, in hexadecimal: what the database keeps of a session identifier.
    static std::string Digest(std::string_view text);
};

} // namespace lumetra::lab::demo

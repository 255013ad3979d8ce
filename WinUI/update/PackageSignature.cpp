#include "update/PackageSignature.h"

#include <fstream>
#include <iterator>
#include <lumetra/Text.h>
#include <sodium.h>

namespace orbisend {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';';
}

bool ReadKey(std::string_view hex, PublicKey* key) {
    if (hex.size() != key->size() * 2)
        return false;
    for (std::size_t i = 0; i < key->size(); ++i) {
        const int high = lumetra::HexDigitValue(hex[2 * i]);
        const int low = lumetra::HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        (*key)[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

} // namespace

std::vector<PublicKey> ParseTrustedKeys(std::string_view text) {
    std::vector<PublicKey> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSeparator(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        PublicKey key{};
        if (end > at && ReadKey(text.substr(at, end - at), &key))
            keys.push_back(key);
        at = end;
    }
    return keys;
}

bool VerifySignature(std::string_view message, std::string_view signature,
                     const std::vector<PublicKey>& keys) {
    if (signature.size() != crypto_sign_BYTES || sodium_init() < 0)
        return false;
    for (const PublicKey& key : keys) {
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                        reinterpret_cast<const unsigned char*>(message.data()),
                                        message.size(), key.data()) == 0)
            return true;
    }
    return false;
}

bool VerifyFileSignature(const std::filesystem::path& file, std::string_view signature,
                         const std::vector<PublicKey>& keys, std::uint64_t maxBytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > maxBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return false;
    return VerifySignature(contents, signature, keys);
}

} // namespace orbisend

/*
 * Turns the text of a key setting and the bytes of a signature file into typed values, then checks
 * an open set-up against them. ParseSetupSignature splits the file and lets ParseClientVersion
 * judge the version part. VerifySetup hashes the line from SignedSetupHeader, then the set-up's
 * bytes, and tries that one hash with the keys in turn until one fits. No state is kept between
 * calls.
 */
#include "update/PackageSignature.h"

#include <cerrno>
#include <charconv>
#include <lumetra/Text.h>
#include <sodium.h>
#include <unistd.h>

namespace orbisend {

namespace {

constexpr std::size_t kMaxVersionLength = 32;
constexpr std::size_t kReadBytes = 1 << 16;

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';';
}

bool ReadKey(std::string_view hex, PublicKey* key) {
    // The length test keeps hex[2 * i + 1] in range: 64 digits for 32 bytes. On false the key may
    // be partly filled, so the caller must drop it.
    if (hex.size() != key->size() * 2)
        return false;
    for (std::size_t i = 0; i < key->size(); ++i) {
        // Two digits make a byte, high half first: "a9" gives 10 * 16 + 9 = 169.
        const int high = lumetra::HexDigitValue(hex[2 * i]);
        const int low = lumetra::HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        (*key)[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

void Update(crypto_sign_state* state, std::string_view bytes) {
    crypto_sign_update(state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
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
        // `end` is past the token or at the end of the text, so a skipped entry can't stall the
        // loop.
        at = end;
    }
    return keys;
}

std::optional<ClientVersion> ParseClientVersion(std::string_view text) {
    ClientVersion version{};
    std::size_t at = 0;
    for (std::size_t part = 0; part < version.size(); ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        const char* begin = text.data() + at;
        const char* end = text.data() + text.size();
        // Digits only: no sign, no space.
        if (begin == end || *begin < '0' || *begin > '9')
            return std::nullopt;
        // An int overflow comes back as an error. Parsing stops at the first non-digit, so
        // "1.0.4x" gets here with `at` on the x and fails the end test below.
        auto [next, error] = std::from_chars(begin, end, version[part]);
        if (error != std::errc())
            return std::nullopt;
        at = static_cast<std::size_t>(next - text.data());
    }
    if (at != text.size())
        return std::nullopt;
    return version;
}

std::optional<SetupSignature> ParseSetupSignature(std::string_view file) {
    // With a 64-byte signature, 65 to 96 bytes pass: at least one byte of version has to follow.
    if (file.size() <= crypto_sign_BYTES || file.size() > crypto_sign_BYTES + kMaxVersionLength)
        return std::nullopt;
    SetupSignature parsed;
    parsed.signature = file.substr(0, crypto_sign_BYTES);
    parsed.version = file.substr(crypto_sign_BYTES);
    if (!ParseClientVersion(parsed.version))
        return std::nullopt;
    return parsed;
}

std::string SignedSetupHeader(std::string_view version) {
    return "Orbisend set-up " + std::string(version) + "\n";
}

bool VerifySetup(int fd, const SetupSignature& signature, const std::vector<PublicKey>& keys,
                 std::uint64_t maxBytes) {
    // libsodium reads 64 signature bytes through a bare pointer below, so the size is checked
    // first. sodium_init returns 1 when it has run before; only a negative value is a failure.
    if (fd < 0 || signature.signature.size() != crypto_sign_BYTES || keys.empty() ||
        sodium_init() < 0)
        return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    Update(&state, SignedSetupHeader(signature.version));
    std::string buffer(kReadBytes, '\0');
    std::uint64_t total = 0;
    off_t offset = 0;
    for (;;) {
        // pread takes its own offset, so reading starts at byte 0 wherever the descriptor stands
        // and leaves its position unchanged.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        offset += n;
        // A set-up of exactly maxBytes still passes; the header line doesn't count towards the
        // limit.
        if (total > maxBytes)
            return false;
        Update(&state, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(signature.signature.data());
    for (const PublicKey& key : keys) {
        // Each check finishes a state of its own.
        crypto_sign_state attempt = state;
        if (crypto_sign_final_verify(&attempt, bytes, key.data()) == 0)
            return true;
    }
    return false;
}

} // namespace orbisend

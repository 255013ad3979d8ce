// Whether a downloaded set-up may run: its detached Ed25519 signature (64
// raw bytes) must verify against one of the trusted public keys. The keys
// come from a setting as hexadecimal text (64 digits each, separated by
// spaces, commas or semicolons); an entry that is not such a key is skipped,
// so a broken setting trusts nothing rather than something.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orbisend {

using PublicKey = std::array<std::uint8_t, 32>;

std::vector<PublicKey> ParseTrustedKeys(std::string_view text);

bool VerifySignature(std::string_view message, std::string_view signature,
                     const std::vector<PublicKey>& keys);

// Reads the file (at most `maxBytes`); false when it cannot be read.
bool VerifyFileSignature(const std::filesystem::path& file, std::string_view signature,
                         const std::vector<PublicKey>& keys, std::uint64_t maxBytes);

} // namespace orbisend

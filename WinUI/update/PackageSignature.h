// Whether a downloaded set-up may run. Its signature file (the set-up's
// address + ".sig") holds a detached Ed25519ph signature (64 raw bytes)
// followed by the version of the client the set-up installs ("1.0.401").
// What is signed is the line "Orbisend set-up <version>\n" followed by the
// set-up's bytes, so that the version cannot be changed without breaking the
// signature, and an older signed set-up served again is seen for what it is.
// Ed25519ph (RFC 8032's pre-hashed form) lets both sides stream the set-up
// instead of holding it in memory.
//
// The trusted public keys come from a setting as hexadecimal text (64 digits
// each, separated by spaces, commas or semicolons); an entry that is not such
// a key is skipped, so a broken setting trusts nothing rather than something.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbisend {

using PublicKey = std::array<std::uint8_t, 32>;
using ClientVersion = std::array<int, 3>;

std::vector<PublicKey> ParseTrustedKeys(std::string_view text);

struct SetupSignature {
    std::string signature; // 64 bytes
    std::string version;   // as signed
};

// Nothing when the file is not a signature followed by a version.
std::optional<SetupSignature> ParseSetupSignature(std::string_view file);

// "1.0.401" (also "1.00.401"); nothing for anything else.
std::optional<ClientVersion> ParseClientVersion(std::string_view text);

// What is signed before the set-up's bytes.
std::string SignedSetupHeader(std::string_view version);

// Reads the set-up from the open file `fd` from its start (at most
// `maxBytes`) and checks the signature against every key.
bool VerifySetup(int fd, const SetupSignature& signature, const std::vector<PublicKey>& keys,
                 std::uint64_t maxBytes);

} // namespace orbisend

// Protects the stored customer password: authenticated encryption with a
// random per-user key kept in a file only the user can read. The protected
// form fits the 640-byte field of the settings; the password itself is never
// written anywhere.
//
// Field layout: 2-byte little-endian length of the sealed data, 24-byte
// nonce, sealed data (the UTF-16LE password with its terminator plus a
// 16-byte tag), zeros to the end.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <lumetra/Status.h>
#include <string>
#include <string_view>

namespace orbisend {

using lumetra::HRESULT;

// The settings' field for a protected password.
inline constexpr std::size_t kProtectedPasswordSize = 640;
using ProtectedPassword = std::array<std::uint8_t, kProtectedPasswordSize>;

// The sealed data did not fit the field.
inline constexpr HRESULT kErrorMoreData = static_cast<HRESULT>(0x800700EAu);

class PasswordProtector {
public:
    // The longest password, in UTF-16 units, whose protected form fits.
    static constexpr std::size_t kMaxProtectedUnits = 298;
    // A password is cut to this many UTF-16 units before protection.
    static constexpr std::size_t kMaxPasswordUnits = 319;

    // $XDG_DATA_HOME/Lumetra/Client/1.0/UserKey (default ~/.local/share/...).
    static std::filesystem::path DefaultKeyFile();

    explicit PasswordProtector(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

    // On failure the field keeps its previous content.
    HRESULT Protect(std::string_view password, ProtectedPassword* field) const;
    // A field that cannot be opened gives an empty password and a failure.
    HRESULT Unprotect(const ProtectedPassword& field, std::string* password) const;

private:
    std::filesystem::path keyFile_;
};

} // namespace orbisend

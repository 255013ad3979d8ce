// Addresses of the service's scripts: relative resolution against a base,
// escaping of unsafe characters, and the length limits of the protocol.
#pragma once

#include "lumetra/SecretText.h"
#include "lumetra/Status.h"

#include <string>
#include <string_view>

namespace lumetra::net {

inline constexpr std::size_t kMaxUrlLength = 2083;
inline constexpr std::size_t kShortQueryLength = 127;
// An address longer than kMaxUrlLength (the platform's buffer-overflow code).
inline constexpr HRESULT kUrlTooLong = static_cast<HRESULT>(0x8007006Fu);

// Resolves `reference` against the absolute `base` (standard relative
// resolution: a reference without a scheme replaces the last segment of the
// base path, "/" starts from the root, dot segments are removed) and escapes
// spaces and characters outside the URL character set. Fails with
// E_INVALIDARG for a base that is not absolute and when the result is longer
// than 2083 characters.
HRESULT ResolveUrl(std::string_view base, std::string_view reference, std::string* result);

// Script address: `script` resolved against `base`, then the query appended
// as it stands, cut at `queryLimit` characters. A whole address longer than
// 2083 characters is refused with kUrlTooLong rather than cut: what a cut
// drops would never reach the service, and the request would still succeed.
HRESULT ComposeScriptUrl(std::string_view base, std::string_view script, std::string_view query,
                         std::size_t queryLimit, std::string* url);

// As ComposeScriptUrl, with a query that holds a secret (a password, a card
// number) after the plain one: the address is made in secret text only.
HRESULT ComposeSecretScriptUrl(std::string_view base, std::string_view script,
                               std::string_view query, std::string_view secretQuery,
                               std::size_t queryLimit, SecretText* url);

// A query value: UTF-8 bytes, letters, digits and !$'()*+,-.:;=?@_~ kept,
// every other byte as %XX with upper-case digits.
std::string EncodeQueryValue(std::string_view value);
// The same, appended to secret text without a plain copy on the way.
void AppendQueryValue(std::string_view value, SecretText* out);

// A fresh random identifier in 36 lower-case characters, 8-4-4-4-12.
std::string MakeNoCacheToken();

} // namespace lumetra::net

#include "channel/Url.h"

#include "lumetra/Guid.h"
#include "lumetra/Text.h"

#include <vector>

namespace lumetra::net {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// True for control characters, the space, DEL, bytes beyond ASCII and the listed signs. "%" is not
// among them, so escapes already in an address are not escaped a second time.
bool IsUnsafeUrlByte(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

std::string EscapeUnsafe(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    // The bytes are taken as unsigned, because a negative char would index outside kHex. An "é" in
    // UTF-8, C3 A9, becomes "%C3%A9".
    for (unsigned char c : url) {
        if (IsUnsafeUrlByte(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    bool absolute = path.starts_with('/');
    bool trailingSlash = false;
    std::size_t start = absolute ? 1 : 0;
    // The comparison includes the end of the path, so "/a/" yields a last, empty segment, which
    // brings the closing slash back when the parts are joined.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string_view seg = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        bool last = end == std::string_view::npos;
        trailingSlash = false;
        if (seg == "..") {
            // With nothing left to drop, ".." is ignored, so "/../a" gives "/a" and the path
            // cannot climb above its root.
            if (!segments.empty())
                segments.pop_back();
            trailingSlash = true;
        } else if (seg == ".") {
            trailingSlash = true;
        } else {
            segments.push_back(seg);
        }
        if (last)
            break;
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i)
            out += '/';
        out += segments[i];
    }
    // A path that ends in a dot segment names a directory: "/a/b/.." leaves the segment "a" and
    // comes out as "/a/".
    if (trailingSlash && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

// A scheme starts with a letter and has only letters, digits, "+", "-" or "." before the first
// colon. The "?" in "a.asp?t=10:30" therefore keeps that colon from being taken for the end of a
// scheme.
bool HasScheme(std::string_view s) {
    std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

HRESULT ResolveUrl(std::string_view base, std::string_view reference, std::string* result) {
    if (!result)
        return E_INVALIDARG;
    // The result is cleared before the inputs are read, so `base` and `reference` must not be
    // views into it.
    result->clear();
    std::string resolved;
    if (HasScheme(reference)) {
        resolved = reference;
    } else {
        std::size_t schemeEnd = base.find("://");
        if (!HasScheme(base) || schemeEnd == std::string_view::npos)
            return E_INVALIDARG;
        // The host ends at the first "/", "?" or "#", so a base without a path but with a query is
        // split correctly too.
        std::size_t pathStart = base.find_first_of("/?#", schemeEnd + 3);
        std::string_view authority = base.substr(0, pathStart);
        std::string_view basePath =
            pathStart == std::string_view::npos ? std::string_view{} : base.substr(pathStart);
        basePath = basePath.substr(0, basePath.find_first_of("?#"));

        std::string_view refPath = reference.substr(0, reference.find_first_of("?#"));
        std::string_view refTail = reference.substr(refPath.size());
        std::string merged;
        if (reference.starts_with("//")) {
            // Only the scheme and its colon come from the base; the reference brings its own host.
            resolved = std::string(base.substr(0, schemeEnd + 1)) + std::string(reference);
        } else {
            if (refPath.starts_with('/')) {
                merged = refPath;
            } else if (refPath.empty()) {
                // A reference such as "?a=1" keeps the whole base path and replaces just the
                // query.
                merged = basePath.empty() ? "/" : std::string(basePath);
            } else if (basePath.empty()) {
                merged = "/" + std::string(refPath);
            } else {
                // The base path is kept up to its last slash: "/shop/start.asp" with "../img/x"
                // merges to "/shop/../img/x", which the dot removal turns into "/img/x".
                merged =
                    std::string(basePath.substr(0, basePath.rfind('/') + 1)) + std::string(refPath);
            }
            resolved = std::string(authority) + RemoveDotSegments(merged) + std::string(refTail);
        }
    }
    resolved = EscapeUnsafe(resolved);
    if (resolved.size() > kMaxUrlLength)
        return E_INVALIDARG;
    *result = std::move(resolved);
    return S_OK;
}

HRESULT ComposeScriptUrl(std::string_view base, std::string_view script, std::string_view query,
                         std::size_t queryLimit, std::string* url) {
    if (!url)
        return E_INVALIDARG;
    // An address that is too long before the query is added fails here with E_INVALIDARG;
    // kUrlTooLong is for the two together.
    HRESULT hr = ResolveUrl(base, script, url);
    if (Failed(hr))
        return hr;
    *url += query.substr(0, queryLimit);
    if (url->size() > kMaxUrlLength) {
        // Emptied so that the caller does not keep an address that was refused.
        url->clear();
        return kUrlTooLong;
    }
    return S_OK;
}

HRESULT ComposeSecretScriptUrl(std::string_view base, std::string_view script,
                               std::string_view query, std::string_view secretQuery,
                               std::size_t queryLimit, SecretText* url) {
    if (!url)
        return E_INVALIDARG;
    url->clear();
    std::string address;
    HRESULT hr = ResolveUrl(base, script, &address);
    if (Failed(hr))
        return hr;
    url->append(address);
    query = query.substr(0, queryLimit);
    url->append(query);
    url->append(secretQuery.substr(0, queryLimit - query.size()));
    if (url->size() > kMaxUrlLength) {
        url->clear();
        return kUrlTooLong;
    }
    return S_OK;
}

namespace {

// Each byte of a query value as it goes on the wire, to `emit`.
template <class Emit> void EncodeQueryBytes(std::string_view value, Emit emit) {
    // '#' is escaped as well: left as it is, it would start a fragment and the
    // rest of the query would never reach the service.
    static constexpr std::string_view kKept = "!$'()*+,-.:;=?@_~";
    for (unsigned char c : value) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    kKept.find(static_cast<char>(c)) != std::string_view::npos;
        if (keep) {
            emit(static_cast<char>(c));
        } else {
            emit('%');
            emit(kHex[c >> 4]);
            emit(kHex[c & 15]);
        }
    }
}

} // namespace

std::string EncodeQueryValue(std::string_view value) {
    std::string out;
    out.reserve(value.size() * 3);
    EncodeQueryBytes(value, [&](char c) { out += c; });
    return out;
}

void AppendQueryValue(std::string_view value, SecretText* out) {
    EncodeQueryBytes(value, [&](char c) { out->append(c); });
}

std::string MakeNoCacheToken() {
    std::string text = GuidToString(NewGuid());
    // Skips the one character in front of the identifier and drops what follows its 36 characters.
    return ToLowerAscii(text.substr(1, 36));
}

} // namespace lumetra::net

#include "PartHeaders.h"

#include "Utf8.h"

#include <sodium.h>
#include <vector>

namespace lumetra::lab::demo {

namespace {

constexpr std::size_t kMaxBoundary = 70;
constexpr std::size_t kMaxFileName = 255;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits `value` at the first ';' that is not inside a quoted string.
std::string_view TakeSegment(std::string_view* value) {
    bool quoted = false;
    for (std::size_t i = 0; i < value->size(); ++i) {
        char c = (*value)[i];
        // Steps over the escaped character, so that a \" inside a quoted string neither ends it
        // nor exposes a later semicolon.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            std::string_view segment = value->substr(0, i);
            value->remove_prefix(i + 1);
            return segment;
        }
    }
    // Without a further separator the rest is the segment; emptying *value is what ends the loop
    // in ForEachParameter.
    std::string_view segment = *value;
    *value = {};
    return segment;
}

std::string Unquote(std::string_view text) {
    text = Trim(text);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::string(text);
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // The bound keeps the closing quote from being taken as an escaped character. "a\"b" in
        // quotes becomes a"b.
        if (text[i] == '\\' && i + 2 < text.size()) {
            ++i;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Parameters after the first segment of a header value: key=value pairs.
template <class Visit> bool ForEachParameter(std::string_view value, Visit&& visit) {
    while (!value.empty()) {
        std::string_view segment = Trim(TakeSegment(&value));
        // Tolerates a trailing or doubled semicolon, whereas a segment without '=' fails the whole
        // value.
        if (segment.empty()) {
            continue;
        }
        std::size_t eq = segment.find('=');
        if (eq == std::string_view::npos) {
            return false;
        }
        visit(Trim(segment.substr(0, eq)), Unquote(segment.substr(eq + 1)));
    }
    return true;
}

std::string FromUtf16Le(const std::vector<unsigned char>& bytes) {
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit = bytes[i] | (bytes[i + 1] << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hex.
                // The extra step then skips the low half.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A half without its partner becomes U+FFFD; a joined pair is already above this range.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;
        }
        Utf8::Append(unit, &out);
    }
    return out;
}

// UTF-16LE of mostly ASCII text has a zero in every second byte.
bool LooksUtf16Le(const std::vector<unsigned char>& bytes) {
    if (bytes.empty() || bytes.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 1; i < bytes.size(); i += 2) {
        if (bytes[i] == 0) {
            return true;
        }
    }
    return false;
}

std::string DecodeEncodedWord(std::string_view word) {
    std::size_t b = word.find("?B?");
    if (b == std::string_view::npos) {
        b = word.find("?b?");
    }
    if (b == std::string_view::npos || !word.ends_with("?=") || b + 3 > word.size() - 2) {
        return {};
    }
    std::string_view base64 = word.substr(b + 3, word.size() - 2 - (b + 3));
    // An empty word has no buffer to decode into: libsodium must not see a null one.
    if (base64.empty()) {
        return {};
    }
    std::vector<unsigned char> bytes(base64.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), base64.data(), base64.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return {};
    }
    bytes.resize(length);
    if (LooksUtf16Le(bytes)) {
        return FromUtf16Le(bytes);
    }
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

bool PartHeaders::Parse(std::string_view block, PartHeaders* headers) {
    bool disposition = false;
    while (!block.empty()) {
        std::size_t end = block.find("\r\n");
        std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
        std::size_t colon = line.find(':');
        // A line starting with a blank would be a folded continuation, which is refused like a
        // line without a name.
        if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' ||
            line.front() == '\t') {
            return false;
        }
        std::string_view name = line.substr(0, colon);
        std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Type")) {
            headers->contentType = std::string(value);
        } else if (EqualsNoCase(name, "Content-Disposition")) {
            if (!EqualsNoCase(Trim(TakeSegment(&value)), "form-data")) {
                return false;
            }
            bool ok = ForEachParameter(value, [&](std::string_view key, std::string text) {
                if (EqualsNoCase(key, "name")) {
                    headers->name = std::move(text);
                } else if (EqualsNoCase(key, "filename")) {
                    // Set even if the name decodes to nothing, so the part still counts as one
                    // that carried a file name.
                    headers->hasFileName = true;
                    headers->fileName = DecodeFileName(text);
                }
            });
            if (!ok) {
                return false;
            }
            disposition = true;
        }
    }
    // Headers other than the two above are skipped, but a part needs a form-data disposition with
    // a non-empty name.
    return disposition && !headers->name.empty();
}

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    std::string_view type = Trim(TakeSegment(&contentType));
    if (!EqualsNoCase(type, "multipart/form-data")) {
        return std::nullopt;
    }
    std::optional<std::string> boundary;
    bool ok = ForEachParameter(contentType, [&](std::string_view key, std::string value) {
        if (EqualsNoCase(key, "boundary")) {
            boundary = std::move(value);
        }
    });
    if (!ok || !boundary || boundary->empty() || boundary->size() > kMaxBoundary) {
        return std::nullopt;
    }
    for (char c : *boundary) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            return std::nullopt;
        }
    }
    return boundary;
}

std::string DecodeFileName(std::string_view raw) {
    std::string name(raw);
    if (raw.starts_with("=?") || raw.starts_with("?")) {
        // Starting at the first '?' drops a leading '=', so both spellings reach the decoder
        // alike.
        name = DecodeEncodedWord(raw.substr(raw.find('?')));
    }
    // Done after decoding so that encoded names lose their folders too; "a/b\c.jpg" becomes
    // "c.jpg".
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    if (!Utf8::IsPlainLine(name) || Utf8::Utf16Length(name) > kMaxFileName) {
        return {};
    }
    return name;
}

} // namespace lumetra::lab::demo

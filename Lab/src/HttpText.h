// Character classes and small text helpers of HTTP/1.1 message syntax.
#pragma once

#include <string_view>

namespace lumetra::lab::http {

// tchar of RFC 9110: the characters of methods and field names.
bool IsTokenChar(char c);
bool IsToken(std::string_view text);
// ASCII case-insensitive comparison, as HTTP compares names and keywords.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Without the spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view text);
// True when a comma-separated list (e.g. a Connection header) holds `token`, in any case.
bool ListContains(std::string_view list, std::string_view token);

} // namespace lumetra::lab::http

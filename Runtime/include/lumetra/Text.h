// Text helpers. Text is UTF-8 in std::string; lengths that the protocol
// limits count UTF-16 code units, as the service counts them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra {

// Number of UTF-16 code units of a UTF-8 text (a character above U+FFFF
// counts two). Invalid bytes count one unit each, as a replacement character.
std::size_t Utf16Length(std::string_view utf8);

// The longest prefix of at most `units` UTF-16 code units that does not split
// a character.
std::string_view Utf16Prefix(std::string_view utf8, std::size_t units);

bool IsValidUtf8(std::string_view text);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Text that a peer sent, made safe to show on a terminal or in a box and to
// write into a one-line log entry: escape sequences (ESC or a C1 introducer
// with what follows it) and every other control character (C0, DEL, C1) are
// dropped, a line feed becomes a space, a tab stays, and bytes that are not
// UTF-8 become U+FFFD.
std::string PrintableText(std::string_view text);

// Removes leading and trailing characters that the C library's isspace
// classes as white space (space, \t, \n, \v, \f, \r).
void TrimWhitespace(std::string& text);
std::string Trimmed(std::string_view text);
// The same without a copy: for secrets, which must not be copied.
std::string_view TrimmedView(std::string_view text);
void TrimTrailingWhitespace(std::string& text);

std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

// The C library's atol / atoll / atof on a text: leading white space, an
// optional sign, digits up to the first other character, 0 when there are none.
long ParseLong(std::string_view text);
long long ParseInt64(std::string_view text);
double ParseDouble(std::string_view text);

// The value of one hexadecimal digit in either case, -1 for any other character.
int HexDigitValue(char c);

} // namespace lumetra

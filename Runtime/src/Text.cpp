#include "lumetra/Text.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

namespace lumetra {

namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A number as the C library's readers take it: leading white space skipped,
// and a plus sign, which from_chars does not accept, dropped.
std::string_view NumberStart(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsCSpace(text[start]))
        ++start;
    text.remove_prefix(start);
    // In "+-5" the plus is kept, so from_chars rejects the text instead of reading -5.
    if (text.starts_with('+') && !text.substr(1).starts_with('-'))
        text.remove_prefix(1);
    return text;
}

// Decodes one UTF-8 sequence at `p`; returns its length in bytes (0 at end)
// and the code point, or U+FFFD with length 1 for an invalid byte.
std::size_t DecodeOne(std::string_view s, std::size_t p, char32_t* cp) {
    if (p >= s.size())
        return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(p);
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // A sequence cut off by the end of the text counts as invalid, and each of its bytes then
    // decodes separately to U+FFFD.
    if (len == 0 || p + len > s.size()) {
        *cp = 0xFFFD;
        return 1;
    }
    // Keeps the payload bits of the lead byte: 5, 4 or 3 for lengths 2, 3 and 4. E2 82 AC starts
    // as 2, becomes 0x82 and ends as 0x20AC.
    char32_t v = c & (0xFF >> (len + 1));
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(p + i) & 0xC0) != 0x80) {
            *cp = 0xFFFD;
            return 1;
        }
        v = (v << 6) | (b(p + i) & 0x3F);
    }
    // Smallest code point for each length, indexed by it. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong. Surrogates are refused as well.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        *cp = 0xFFFD;
        return 1;
    }
    *cp = v;
    return len;
}

// Does no checking of its own, so callers must pass a valid code point. DecodeOne and Utf16ToUtf8
// have already replaced surrogates and bad values.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Where PrintableText stands inside a control sequence that a terminal
// would act on.
enum class Sequence { None, Escape, ControlSequence, ControlString };

bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// C1 controls that open a string a terminal takes in up to its terminator
// (DCS, SOS, OSC, PM, APC), and the letters that open them after ESC.
bool OpensControlString(char32_t cp) {
    return cp == 0x90 || cp == 0x98 || (cp >= 0x9D && cp <= 0x9F);
}
bool OpensControlStringAfterEscape(char32_t cp) {
    return cp == ']' || cp == 'P' || cp == 'X' || cp == '^' || cp == '_';
}

// Advances `state` over `cp`; true when `cp` belongs to a sequence and is dropped.
bool InsideSequence(Sequence& state, char32_t cp) {
    // For ESC [ 3 1 m the states run Escape, ControlSequence, two parameters, then None at the
    // final m, and all five characters are dropped. A character that does not fit ends the
    // sequence and breaks out to the tests below, where it may open a new one or count as ordinary
    // text.
    switch (state) {
    case Sequence::None:
        break;
    case Sequence::Escape:
        if (cp == '[') {
            state = Sequence::ControlSequence;
            return true;
        }
        if (OpensControlStringAfterEscape(cp)) {
            state = Sequence::ControlString;
            return true;
        }
        if (cp >= 0x20 && cp <= 0x2F)
            return true; // intermediate bytes
        state = Sequence::None;
        if (cp >= 0x30 && cp <= 0x7E)
            return true; // the final byte
        break;
    case Sequence::ControlSequence:
        if (cp >= 0x20 && cp <= 0x3F)
            return true; // parameters and intermediates
        state = Sequence::None;
        if (cp >= 0x40 && cp <= 0x7E)
            return true; // the final byte
        break;
    case Sequence::ControlString:
        // Without a terminator the string swallows the rest of the text.
        if (cp == 0x07 || cp == 0x9C)
            state = Sequence::None;
        else if (cp == 0x1B)
            state = Sequence::Escape; // ESC \ ends it
        return true;
    }
    if (cp == 0x1B)
        state = Sequence::Escape;
    else if (cp == 0x9B)
        state = Sequence::ControlSequence;
    else if (OpensControlString(cp))
        state = Sequence::ControlString;
    // True here means that cp itself has just opened a sequence.
    return state != Sequence::None;
}

} // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Sequence state = Sequence::None;
    char32_t cp;
    for (std::size_t p = 0, n; (n = DecodeOne(text, p, &cp)) != 0; p += n) {
        // Runs before the newline test, so a newline inside a control string is dropped and does
        // not become a space. Tests work on code points: the bytes C2 9B open a sequence, while a
        // lone 9B byte decodes to U+FFFD and is printed as that.
        if (InsideSequence(state, cp))
            continue;
        if (cp == '\n')
            cp = ' ';
        if (IsControl(cp) && cp != '\t')
            continue;
        AppendUtf8(out, cp);
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    char32_t cp;
    for (std::size_t p = 0, n; (n = DecodeOne(utf8, p, &cp)) != 0; p += n)
        units += cp >= 0x10000 ? 2 : 1;
    return units;
}

std::string_view Utf16Prefix(std::string_view utf8, std::size_t units) {
    std::size_t used = 0, p = 0, n;
    char32_t cp;
    while ((n = DecodeOne(utf8, p, &cp)) != 0) {
        std::size_t w = cp >= 0x10000 ? 2 : 1;
        // Stops before a pair that would not fit: for "a", U+1F600 and a limit of 2, only "a" is
        // returned. The result is a view into the caller's text, so that text must outlive it.
        if (used + w > units)
            break;
        used += w;
        p += n;
    }
    return utf8.substr(0, p);
}

bool IsValidUtf8(std::string_view text) {
    char32_t cp;
    for (std::size_t p = 0, n; (n = DecodeOne(text, p, &cp)) != 0; p += n) {
        // A genuine U+FFFD in the text is three bytes long, so the length of 1 marks only decoding
        // failures.
        if (cp == 0xFFFD && n == 1 && static_cast<unsigned char>(text[p]) >= 0x80)
            return false;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    char32_t cp;
    for (std::size_t p = 0, n; (n = DecodeOne(utf8, p, &cp)) != 0; p += n) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten 0x200 give
            // DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            // The low surrogate was consumed with the high one.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // lone surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}

void TrimWhitespace(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsCSpace(text[end - 1]))
        --end;
    std::size_t begin = 0;
    // Bounded by end, so text of nothing but white space becomes empty.
    while (begin < end && IsCSpace(text[begin]))
        ++begin;
    text = text.substr(begin, end - begin);
}

std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsCSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && IsCSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string Trimmed(std::string_view text) {
    std::string s(text);
    TrimWhitespace(s);
    return s;
}

void TrimTrailingWhitespace(std::string& text) {
    while (!text.empty() && IsCSpace(text.back()))
        text.pop_back();
}

std::string ToUpperAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string ToLowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    // n excludes the terminator, which lands in the string's own closing null: "42" needs n = 2
    // and a limit of 3.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

long ParseLong(std::string_view text) {
    return static_cast<long>(ParseInt64(text));
}

// The C library's readers follow the process locale, which the Qt program
// sets to the user's: in a German one strtod stops at the full stop of
// "1.2". from_chars always reads the C locale's form, as the service writes.
long long ParseInt64(std::string_view text) {
    std::string_view number = NumberStart(text);
    long long value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Saturates on overflow, as atoll does.
    if (error == std::errc::result_out_of_range)
        return number.starts_with('-') ? LLONG_MIN : LLONG_MAX;
    // Trailing text is ignored, so "12abc" gives 12. Text without a number gives 0, the same as
    // "0".
    return error == std::errc() ? value : 0;
}

double ParseDouble(std::string_view text) {
    std::string_view number = NumberStart(text);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Unlike ParseInt64 this does not saturate: an out-of-range number such as "1e999" gives 0.
    return error == std::errc() ? value : 0;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace lumetra

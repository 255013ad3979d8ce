/*
 * Holds the command line as tokens and hands out option values by name. A lookup finds the first
 * token naming the option and takes the token after it; on success both are marked consumed, so
 * that no later option can take them as its argument. On failure message_ tells why and the
 * caller's value stays untouched.
 */
#include "app/TokenList.h"

#include <cctype>
#include <limits>
#include <lumetra/Text.h>

namespace orbisend {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal integer from the start of the token; false when no digit follows
// the optional sign. Out-of-range values stop at the 32-bit limits.
bool ParseDecimal(std::string_view text, std::int32_t* value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    std::int64_t n = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        n = n * 10 + (text[i] - '0');
        // Stopping here keeps long digit runs from overflowing n. The limit is one above the
        // maximum so that -2147483648 still fits; 2147483648 without a sign is cut to 2147483647
        // below.
        if (n > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            break;
    }
    if (negative)
        n = -n;
    if (n > std::numeric_limits<std::int32_t>::max())
        n = std::numeric_limits<std::int32_t>::max();
    if (n < std::numeric_limits<std::int32_t>::min())
        n = std::numeric_limits<std::int32_t>::min();
    *value = static_cast<std::int32_t>(n);
    // Whatever follows the digits is ignored: "12abc" gives 12.
    return true;
}

} // namespace

// Splits at spaces and tabs only. Quotes have no special meaning and stay in the token, so a value
// with spaces needs FromArguments.
TokenList TokenList::FromCommandLine(std::string_view commandLine) {
    TokenList list;
    std::size_t pos = 0;
    while (pos < commandLine.size()) {
        auto start = commandLine.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        auto end = commandLine.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = commandLine.size();
        list.tokens_.push_back({std::string(commandLine.substr(start, end - start)), false});
        pos = end;
    }
    return list;
}

TokenList TokenList::FromArguments(std::vector<std::string> arguments) {
    TokenList list;
    for (auto& a : arguments)
        list.tokens_.push_back({std::move(a), false});
    return list;
}

// The first character is dropped before comparing. Case is ignored only for an unconsumed token
// with "-": "-OID" and "/oid" both name oid, "/OID" does not.
bool TokenList::Names(const Entry& token, std::string_view option) const {
    if (token.text.empty())
        return false;
    std::string_view name = std::string_view(token.text).substr(1);
    if (token.text.front() == '-' && !token.consumed) {
        return lumetra::EqualsIgnoreCaseAscii(name, option);
    }
    return name == option;
}

long TokenList::FindArgument(std::string_view option) {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (!Names(tokens_[i], option))
            continue;
        // The first match decides, even if the option appears again later with an argument. A
        // returned index is at least 1, so callers may use arg - 1.
        if (i + 1 >= tokens_.size() || tokens_[i + 1].consumed) {
            message_ = "Option requires an argument";
            return -1;
        }
        return static_cast<long>(i + 1);
    }
    message_ = "Option not found";
    return -1;
}

bool TokenList::GetText(std::string_view option, std::string* value) {
    long arg = FindArgument(option);
    if (arg < 0)
        return false;
    const auto& text = tokens_[arg].text;
    if (!text.empty() && text.front() == '-') {
        message_ = "Option requires an argument";
        return false;
    }
    *value = text;
    tokens_[arg - 1].consumed = tokens_[arg].consumed = true;
    return true;
}

bool TokenList::GetNumber(std::string_view option, std::int32_t* value) {
    long arg = FindArgument(option);
    if (arg < 0)
        return false;
    const auto& text = tokens_[arg].text;
    // A minus sign before a digit is a negative number, otherwise the next option: "-5" is
    // accepted, "-sid" is not.
    if (!text.empty() && text.front() == '-' && (text.size() < 2 || !IsDigit(text[1]))) {
        message_ = "Option requires an argument";
        return false;
    }
    // The result is ignored on purpose: without digits the caller's value stays and the option
    // still counts as present.
    ParseDecimal(text, value);
    tokens_[arg - 1].consumed = tokens_[arg].consumed = true;
    return true;
}

} // namespace orbisend

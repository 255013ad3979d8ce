// The command line as tokens with a consumed mark each, and the option
// lookup: a token names option N when its text after the first character is
// N (ignoring case for an unconsumed token starting with "-", exactly
// otherwise); the first naming token decides and takes the next token as its
// argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbisend {

class TokenList {
public:
    // Cut at spaces and tabs.
    static TokenList FromCommandLine(std::string_view commandLine);
    // One token per argument, as the shell split them.
    static TokenList FromArguments(std::vector<std::string> arguments);

    // True with the argument when the option is present with a usable one
    // (it exists, is unconsumed and does not start with "-").
    bool GetText(std::string_view option, std::string* value);
    // A number argument may start with "-" when a digit follows. A token
    // without digits leaves `value` unchanged but still counts as present.
    bool GetNumber(std::string_view option, std::int32_t* value);

    std::size_t Count() const { return tokens_.size(); }
    const std::string& Token(std::size_t i) const { return tokens_[i].text; }
    bool IsConsumed(std::size_t i) const { return tokens_[i].consumed; }
    // Why the last lookup failed; kept for diagnosis, never shown.
    const std::string& LastMessage() const { return message_; }

private:
    struct Entry {
        std::string text;
        bool consumed = false;
    };

    // Index of the deciding token's argument, or -1.
    long FindArgument(std::string_view option);
    bool Names(const Entry& token, std::string_view option) const;

    std::vector<Entry> tokens_;
    std::string message_;
};

} // namespace orbisend

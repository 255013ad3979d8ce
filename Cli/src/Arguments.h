// Command-line arguments of one subcommand: options in the forms "--name
// value", "--name=value" and "--flag", and the positional words between them.
#pragma once

#include "orbisend/ordering/ParseNumber.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumetra::cli {

struct OptionRule {
    std::string name; // without the dashes
    bool takesValue = true;
    std::string valueName; // for help: "ID", "FILE"
    std::string help;
};

class Arguments {
public:
    // Parses `words` against the options a command knows; throws CliError
    // for an unknown option or a missing value.
    static Arguments Parse(const std::vector<std::string>& words,
                           const std::vector<OptionRule>& options);

    bool has(const std::string& name) const { return values_.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const;
    // The value of an option, else of an environment variable, else empty.
    std::optional<std::string> valueOrEnv(const std::string& name, const char* variable) const;
    long number(const std::string& name, long fallback) const;
    const std::vector<std::string>& positional() const { return positional_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

using orbisend::ParseNumber;

} // namespace lumetra::cli

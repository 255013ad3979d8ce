#include "Arguments.h"

#include "Failure.h"
#include "lumetra/Text.h"

namespace lumetra::cli {

Arguments Arguments::Parse(const std::vector<std::string>& words,
                           const std::vector<OptionRule>& options) {
    Arguments result;
    bool onlyPositional = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!onlyPositional && word == "--") {
            onlyPositional = true;
            continue;
        }
        if (onlyPositional || word.size() < 3 || !word.starts_with("--")) {
            result.positional_.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionRule* option = nullptr;
        for (const OptionRule& s : options)
            if (s.name == name)
                option = &s;
        if (!option)
            throw CliError("unknown option --" + name + " (see --help)");
        if (!option->takesValue) {
            if (inlineValue)
                throw CliError("option --" + name + " takes no value");
            result.values_[name] = "";
        } else if (inlineValue) {
            result.values_[name] = *inlineValue;
        } else {
            if (i + 1 >= words.size())
                throw CliError("option --" + name + " needs a value");
            result.values_[name] = words[++i];
        }
    }
    return result;
}

std::optional<std::string> Arguments::value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> Arguments::valueOrEnv(const std::string& name,
                                                 const char* variable) const {
    if (auto v = value(name))
        return v;
    // A variable set to nothing counts as unset, but an empty value on the command line still
    // wins.
    if (const char* env = std::getenv(variable); env && *env)
        return std::string(env);
    return std::nullopt;
}

long Arguments::number(const std::string& name, long fallback) const {
    auto v = value(name);
    return v ? ParseNumber(*v, "--" + name) : fallback;
}

} // namespace lumetra::cli

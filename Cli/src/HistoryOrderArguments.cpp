#include "HistoryOrderArguments.h"

#include "ConnectionArguments.h"
#include "orbisend/ordering/SecretFile.h"

namespace lumetra::cli {

std::vector<OptionRule> HistoryOrderOptionRules() {
    auto options = ConnectionOptionRules(true);
    options.push_back({"customer-password-file", true, "FILE",
                       "password of the customer account the order belongs to (default: the one "
                       "kept for an account the order made)"});
    return options;
}

std::optional<std::string> CustomerPasswordArgument(const Arguments& args) {
    if (auto file = args.value("customer-password-file"))
        return orbisend::ReadSecretFile(*file, "customer password");
    return std::nullopt;
}

} // namespace lumetra::cli

// What an order needs from the person besides photos: the customer and,
// for card payment, the card. Read from flags and files; card data never
// goes to the terminal or a log.
#pragma once

#include "Arguments.h"
#include "orbisend/ordering/CustomerAccount.h"
#include "orbisend/ordering/NewOrder.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumetra::cli {

// "key = value" lines; blank lines and lines starting with '#' are skipped.
std::map<std::string, std::string> ParseKeyValueText(const std::string& text,
                                                     const std::string& source);

using orbisend::CardInput;
using orbisend::CustomerInput;

std::vector<OptionRule> CustomerOptionRules();
// From --customer-file and the customer flags; flags win over the file.
CustomerInput ReadCustomerInput(const Arguments& args);

// number, expiry ("MM/YY" or "MM/YYYY") and name, from a file or, with "-", from standard
// input; on a terminal they are asked for instead, once the price is known.
bool CardTypedOnTerminal(const std::string& source);
CardInput ReadCardInput(const std::string& source);
// Prompts on the terminal, the number without echo.
CardInput AskForCard();
CardInput ParseCardText(const std::string& text, const std::string& source);

} // namespace lumetra::cli

#include "OrderInputs.h"

#include "EchoOff.h"
#include "Failure.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/SecretFile.h"

#include <iostream>
#include <sstream>
#include <unistd.h>

namespace lumetra::cli {

namespace {

// Keys accepted from the customer file. They must stay in lower case, because the parser
// lowercases keys before they are compared. The file may also hold username and password, which
// are not listed since they go to members of their own.
const char* const kCustomerKeys[] = {"title",    "gender", "first", "last",  "address1",
                                     "address2", "city",   "zip",   "state", "country",
                                     "phone",    "fax",    "email"};

// Reads one line from the terminal with echo off. Echo goes off before the prompt shows, so
// that nothing typed after the prompt can be echoed.
std::string ReadHidden(const std::string& prompt) {
    std::string line;
    {
        EchoOff quiet(STDIN_FILENO);
        std::cerr << prompt << std::flush;
        std::getline(std::cin, line);
    }
    if (isatty(STDIN_FILENO))
        std::cerr << "\n";
    return line;
}

std::string ReadLine(const std::string& prompt) {
    std::cerr << prompt << std::flush;
    std::string line;
    std::getline(std::cin, line);
    return line;
}

} // namespace

std::map<std::string, std::string> ParseKeyValueText(const std::string& text,
                                                     const std::string& source) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number in an error matches what an editor shows.
        ++number;
        std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        auto eq = trimmed.find('=');
        if (eq == std::string::npos)
            throw CliError(source + ", line " + std::to_string(number) + ": expected key = value");
        // Only the first '=' splits the line: " Email = a=b " gives key "email" with value "a=b".
        // A key that occurs twice keeps its last value.
        values[ToLowerAscii(Trimmed(trimmed.substr(0, eq)))] = Trimmed(trimmed.substr(eq + 1));
    }
    return values;
}

std::vector<OptionRule> CustomerOptionRules() {
    return {
        {"customer-file", true, "FILE",
         "customer data as key = value lines (first, last, email, address1, city, zip, country, "
         "...)"},
        {"first-name", true, "TEXT", "customer's first name"},
        {"last-name", true, "TEXT", "customer's last name"},
        {"email", true, "ADDRESS", "customer's e-mail address"},
        {"street", true, "TEXT", "customer's address"},
        {"city", true, "TEXT", "customer's city"},
        {"zip", true, "CODE", "customer's postal code"},
        {"country", true, "CODE", "customer's country code, for example CH"},
        {"phone", true, "NUMBER", "customer's telephone number"},
        {"customer-user", true, "NAME", "an existing customer account on the service"},
        {"customer-password-file", true, "FILE", "file holding that account's password"},
    };
}

CustomerInput ReadCustomerInput(const Arguments& args) {
    CustomerInput input;
    if (auto file = args.value("customer-file")) {
        auto values = ParseKeyValueText(orbisend::ReadSecretFile(*file, "customer"), *file);
        for (const auto& [key, value] : values) {
            if (key == "username") {
                input.userName = value;
            } else if (key == "password") {
                input.password = value;
            } else {
                bool known = false;
                for (const char* k : kCustomerKeys)
                    known |= key == k;
                if (!known)
                    throw CliError(*file + ": unknown customer field '" + key + "'");
                input.fields[key] = value;
            }
        }
    }
    const std::pair<const char*, const char*> flags[] = {
        {"first-name", "first"}, {"last-name", "last"}, {"email", "email"},
        {"street", "address1"},  {"city", "city"},      {"zip", "zip"},
        {"country", "country"},  {"phone", "phone"}};
    for (const auto& [flag, key] : flags)
        if (auto v = args.value(flag))
            input.fields[key] = *v;
    if (auto user = args.value("customer-user"))
        input.userName = *user;
    if (auto file = args.value("customer-password-file"))
        input.password = orbisend::ReadSecretFile(*file, "customer password");
    return input;
}

CardInput ParseCardText(const std::string& text, const std::string& source) {
    auto values = ParseKeyValueText(text, source);
    CardInput card;
    // Indexing the map yields an empty string for an absent key. A missing number or expiry is
    // caught by the checks below, while a missing name is accepted as empty.
    card.number = values["number"];
    card.name = values["name"];
    std::string expiry = values["expiry"];
    auto slash = expiry.find('/');
    if (card.number.empty())
        throw CliError(source + ": the card number is missing");
    if (slash == std::string::npos)
        throw CliError(source + ": the expiry must read MM/YY or MM/YYYY");
    card.expMonth = static_cast<int>(ParseNumber(expiry.substr(0, slash), "card expiry month"));
    card.expYear = static_cast<int>(ParseNumber(expiry.substr(slash + 1), "card expiry year"));
    // Two-digit years belong to this century: "04/27" gives month 4 and year 2027, while "04/2027"
    // is left as it is.
    if (card.expYear < 100)
        card.expYear += 2000;
    if (card.expMonth < 1 || card.expMonth > 12)
        throw CliError(source + ": the expiry month must be 1 to 12");
    return card;
}

bool CardTypedOnTerminal(const std::string& source) {
    return source == "-" && isatty(STDIN_FILENO) == 1;
}

CardInput ReadCardInput(const std::string& source) {
    if (source != "-")
        return ParseCardText(orbisend::ReadSecretFile(source, "card"), source);
    return ParseCardText(orbisend::ReadSecretText(std::cin, "standard input", "card"),
                         "standard input");
}

CardInput AskForCard() {
    const std::string number = ReadHidden("Card number: ");
    if (Trimmed(number).empty())
        throw CliError("no card number was given");
    std::string text = "number = " + number + "\n";
    text += "expiry = " + ReadLine("Expiry (MM/YY): ") + "\n";
    text += "name = " + ReadLine("Name on card: ") + "\n";
    return ParseCardText(text, "the card typed");
}

} // namespace lumetra::cli

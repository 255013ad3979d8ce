// The subcommands of the headless client.
#pragma once

#include "Arguments.h"
#include "orbisend/ordering/OrderJournal.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace lumetra::cli {

// Where a command writes: text for people, or one JSON document with --json.
struct Output {
    std::ostream& out;
    std::ostream& err;
    bool json = false;
    bool terminal = false; // standard output is a terminal: progress may be drawn
};

struct Command {
    const char* name;
    const char* usage;   // after "lumetra <name> "
    const char* summary; // one line
    std::vector<OptionRule> (*options)();
    int (*run)(const Arguments& args, Output& output);
};

const std::vector<Command>& Commands();

// The user's order history; its problems become warnings on standard error.
orbisend::OrderJournal OpenJournal(Output& output);

int RunCountries(const Arguments& args, Output& output);
int RunServices(const Arguments& args, Output& output);
int RunCatalogue(const Arguments& args, Output& output);
int RunQuote(const Arguments& args, Output& output);
int RunOrder(const Arguments& args, Output& output);
int RunOrders(const Arguments& args, Output& output);
int RunResume(const Arguments& args, Output& output);
int RunCancel(const Arguments& args, Output& output);
int RunCameras(const Arguments& args, Output& output);

std::vector<OptionRule> CountriesOptions();
std::vector<OptionRule> ServicesOptions();
std::vector<OptionRule> CatalogueOptions();
std::vector<OptionRule> QuoteOptions();
std::vector<OptionRule> OrderOptions();
std::vector<OptionRule> OrdersOptions();
std::vector<OptionRule> ResumeOptions();
std::vector<OptionRule> CancelOptions();
std::vector<OptionRule> CamerasOptions();

} // namespace lumetra::cli

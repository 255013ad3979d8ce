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
    std::vector<OptionSpec> (*options)();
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

std::vector<OptionSpec> CountriesOptions();
std::vector<OptionSpec> ServicesOptions();
std::vector<OptionSpec> CatalogueOptions();
std::vector<OptionSpec> QuoteOptions();
std::vector<OptionSpec> OrderOptions();
std::vector<OptionSpec> OrdersOptions();
std::vector<OptionSpec> ResumeOptions();
std::vector<OptionSpec> CancelOptions();
std::vector<OptionSpec> CamerasOptions();

} // namespace lumetra::cli

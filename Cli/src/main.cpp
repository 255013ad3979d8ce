// lumetra: print orders from a terminal.
#include "Command.h"
#include "Failure.h"
#include "Json.h"
#include "LibraryMessages.h"
#include "lumetra/Report.h"
#include "orbisend/ordering/StalePrintFolders.h"
#include "orbisend/ordering/WriteErrors.h"

#include <algorithm>
#include <iostream>
#include <unistd.h>

using namespace lumetra::cli;

namespace {

// Goes to whichever stream the caller picks: main sends it to standard error when no command was
// given and to standard output when help was asked for.
void PrintOverview(std::ostream& out) {
    out << "usage: lumetra <command> [options]\n\n"
           "Photo prints from a terminal: browse a print service's catalogue, quote\n"
           "photos and place whole orders.\n\ncommands:\n";
    for (const Command& c : Commands()) {
        std::string name = c.name;
        // Pads names to 12 columns: "order" gets 7 spaces. A name of 12 or more gets one space,
        // because 12 minus a larger size would wrap around in an unsigned type.
        out << "  " << name << std::string(name.size() < 12 ? 12 - name.size() : 1, ' ')
            << c.summary << "\n";
    }
    out << "\nRun 'lumetra <command> --help' for the options of a command.\n";
}

// A command's own options and those every command has.
std::vector<OptionRule> OptionsOf(const Command& c) {
    std::vector<OptionRule> options = c.options();
    options.push_back({"json", false, "", "print the result as JSON"});
    options.push_back({"verbose", false, "", "also show the imaging library's warnings"});
    options.push_back({"help", false, "", "show this help"});
    return options;
}

void PrintCommandHelp(const Command& c, std::ostream& out) {
    out << "usage: lumetra " << c.name << " " << c.usage << "\n\n" << c.summary << "\n\noptions:\n";
    for (const OptionRule& s : OptionsOf(c)) {
        std::string left = "--" + s.name + (s.takesValue ? " " + s.valueName : "");
        out << "  " << left << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << s.help
            << "\n";
    }
}

// What the object model reported last, so that --verbose names it once.
std::string& LastServiceReport() {
    static std::string text;
    return text;
}

bool HasWord(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The plain line on standard error always; the technical line under --verbose; a JSON
// object on standard output under --json, unless the command has already answered there.
int ReportFailure(const orbisend::OrderFailure& e, int exitCode, bool answered, bool verbose,
                  bool json) {
    const std::string& said = LastServiceReport();
    if (verbose && !e.detail().empty() &&
        (said.empty() || e.detail().find(said) == std::string::npos))
        std::cerr << "lumetra: detail: " << e.detail() << "\n";
    std::cerr << "lumetra: " << e.what() << "\n";
    if (json && !answered) {
        Json answer = Json::object().set("error", e.what()).set("code", e.code());
        if (verbose && !e.detail().empty())
            answer.set("detail", e.detail());
        std::cout << answer.dump() << "\n";
    }
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file size limit fails and is reported; it does not end the run
    // between placing an order and recording it.
    orbisend::IgnoreFileSizeSignal();
    std::vector<std::string> words(argv + 1, argv + argc);
    // Known before the words are read, so that a failure to read them is reported alike.
    const bool verbose = HasWord(words, "--verbose");
    const bool json = HasWord(words, "--json");
    // The object model's error boxes speak to developers: lines on standard error only
    // under --verbose; the failure's plain line says what happened otherwise.
    lumetra::SetErrorBoxHandler([verbose](const std::string& text) {
        LastServiceReport() = text;
        NoteServiceReport(text);
        if (verbose)
            std::cerr << "lumetra: service: " << text << "\n";
    });

    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        if (words.size() > 1) {
            for (const Command& c : Commands())
                if (words[1] == c.name) {
                    PrintCommandHelp(c, std::cout);
                    return 0;
                }
        }
        PrintOverview(words.empty() ? std::cerr : std::cout);
        return words.empty() ? 2 : 0;
    }
    const Command* command = nullptr;
    for (const Command& c : Commands())
        if (words[0] == c.name)
            command = &c;
    if (!command) {
        std::cerr << "lumetra: '" << words[0] << "' is not a command. See 'lumetra --help'.\n";
        return 2;
    }
    words.erase(words.begin());
    // Print files are copies of the user's photos: what a killed run left goes now.
    orbisend::RemoveStalePrintFolders(orbisend::PrintFolderRoot());
    try {
        Arguments args = Arguments::Parse(words, OptionsOf(*command));
        if (args.has("help")) {
            PrintCommandHelp(*command, std::cout);
            return 0;
        }
        RouteLibraryMessages(args.has("verbose"), std::cerr);
        Output output{std::cout, std::cerr, args.has("json"), isatty(STDOUT_FILENO) == 1};
        return command->run(args, output);
    } catch (const CliError& e) {
        return ReportFailure(e, e.exitCode(), e.answered(), verbose, json);
    } catch (const orbisend::OrderFailure& e) {
        return ReportFailure(e, 1, false, verbose, json);
    } catch (const std::exception& e) {
        std::cerr << "lumetra: unexpected failure: " << e.what() << "\n";
        return 1;
    }
}

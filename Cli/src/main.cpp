// lumetra: print orders from a terminal.
#include "Command.h"
#include "Failure.h"
#include "lumetra/Report.h"

#include <iostream>
#include <unistd.h>

using namespace lumetra::cli;

namespace {

void PrintOverview(std::ostream& out) {
    out << "usage: lumetra <command> [options]\n\n"
           "Photo prints from a terminal: browse a print service's catalogue, quote\n"
           "photos and place whole orders.\n\ncommands:\n";
    for (const Command& c : Commands()) {
        std::string name = c.name;
        out << "  " << name << std::string(name.size() < 12 ? 12 - name.size() : 1, ' ')
            << c.summary << "\n";
    }
    out << "\nRun 'lumetra <command> --help' for the options of a command.\n";
}

void PrintCommandHelp(const Command& c, std::ostream& out) {
    out << "usage: lumetra " << c.name << " " << c.usage << "\n\n" << c.summary << "\n\noptions:\n";
    std::vector<OptionSpec> specs = c.options();
    specs.push_back({"json", false, "", "print the result as JSON"});
    specs.push_back({"help", false, "", "show this help"});
    for (const OptionSpec& s : specs) {
        std::string left = "--" + s.name + (s.takesValue ? " " + s.valueName : "");
        out << "  " << left << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << s.help
            << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    // The object model's error boxes become lines on standard error.
    lumetra::SetErrorBoxHandler(
        [](const std::string& text) { std::cerr << "lumetra: service: " << text << "\n"; });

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
    try {
        std::vector<OptionSpec> specs = command->options();
        specs.push_back({"json", false, "", ""});
        specs.push_back({"help", false, "", ""});
        Arguments args = Arguments::Parse(words, specs);
        if (args.has("help")) {
            PrintCommandHelp(*command, std::cout);
            return 0;
        }
        Output output{std::cout, std::cerr, args.has("json"), isatty(STDOUT_FILENO) == 1};
        return command->run(args, output);
    } catch (const CliError& e) {
        std::cerr << "lumetra: " << e.what() << "\n";
        return e.exitCode();
    } catch (const std::exception& e) {
        std::cerr << "lumetra: unexpected failure: " << e.what() << "\n";
        return 1;
    }
}

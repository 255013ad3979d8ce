// The start of the process up to the main windows: start lock, registered
// messages, command line, language and resource module, settings, start
// values; then the window manager, then the teardown.
#pragma once

#include "app/CLumetraAppModule.h"
#include "app/StartLock.h"
#include "app/TokenList.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orbisend {

class ProcessStart {
public:
    struct Environment {
        std::filesystem::path programFile; // the program, its folder holds the modules
        std::filesystem::path lockFolder;  // where the start lock lives
        std::string userLanguage;          // "DEU"
        std::string systemLanguage;
    };

    static Environment CurrentEnvironment();

    ProcessStart(CLumetraAppModule& app, Environment environment)
        : app_(app), env_(std::move(environment)) {}

    // The whole life of the process; returns its exit code. `arguments`
    // exclude the program name.
    int Run(std::vector<std::string> arguments);

    // Steps a test can run alone. Each returns 0 to go on or an exit code.
    int ChooseLanguage(TokenList& tokens);
    void OpenSettings();
    void LoadStartValues(TokenList& tokens);
    // Tokens no option took: what a file manager's "Open with" passes, as
    // absolute paths with their bytes kept, whether they exist or not. A
    // token starting with "-" is a file only after a "--"; before it, it is
    // set apart to be named to the user.
    struct FileArguments {
        std::vector<std::string> paths;
        std::vector<std::string> dashed;
    };
    static FileArguments Files(const TokenList& tokens);
    static std::vector<std::string> OpenPaths(const TokenList& tokens);
    // The files of a whole command line, for the program already running.
    static std::vector<std::string> HandoverPaths(std::vector<std::string> arguments);
    void Teardown();

private:
    void TellDashedArguments(const std::vector<std::string>& dashed);

    CLumetraAppModule& app_;
    Environment env_;
    StartLock lock_;
};

} // namespace orbisend

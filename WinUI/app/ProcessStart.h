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
    // Tokens no option took that name an existing file or folder: what a
    // file manager's "Open with" passes. Absolute paths.
    static std::vector<std::string> OpenPaths(const TokenList& tokens);
    void Teardown();

private:
    CLumetraAppModule& app_;
    Environment env_;
    StartLock lock_;
};

} // namespace orbisend

#include "app/CLumetraAppModule.h"
#include "app/ProcessStart.h"

#include <QApplication>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv; the rest is ours, byte for
    // byte: a file name that is no UTF-8 would not survive a QString.
    std::vector<std::string> arguments(argv + 1, argv + argc);

    auto& app = orbisend::CLumetraAppModule::Instance();
    orbisend::ProcessStart start(app, orbisend::ProcessStart::CurrentEnvironment());
    return start.Run(std::move(arguments));
}

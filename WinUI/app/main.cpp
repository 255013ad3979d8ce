#include "app/CLumetraAppModule.h"
#include "app/ProcessStart.h"
#include "orbisend/ordering/WriteErrors.h"

#include <QApplication>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // A write past the file size limit fails and is reported (the work area's state, the
    // order history, the print files); it does not end the program without a word.
    orbisend::IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv; the rest is ours, byte for
    // byte: a file name that is no UTF-8 would not survive a QString.
    std::vector<std::string> arguments(argv + 1, argv + argc);

    auto& app = orbisend::CLumetraAppModule::Instance();
    orbisend::ProcessStart start(app, orbisend::ProcessStart::CurrentEnvironment());
    return start.Run(std::move(arguments));
}

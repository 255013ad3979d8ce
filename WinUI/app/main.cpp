#include "app/CLumetraAppModule.h"
#include "app/ProcessStart.h"

#include <QApplication>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Qt has taken its own options out; the rest is ours.
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toStdString());

    auto& app = orbisend::CLumetraAppModule::Instance();
    orbisend::ProcessStart start(app, orbisend::ProcessStart::CurrentEnvironment());
    return start.Run(std::move(arguments));
}

// What the in-process window tests share: the process start pointed at a
// demo lab, and the end of a window together with its lab.
#pragma once

#include "TestFolders.h"
#include "app/CLumetraAppModule.h"
#include "app/MainWindowRunner.h"
#include "app/ProcessStart.h"
#include "app/SessionStart.h"
#include "app/TokenList.h"

#include <QtTest>
#include <lumetra/lab/DemoLab.h>
#include <memory>
#include <string>

namespace orbisend::test {

// The process start of the program in `ORBISEND_BIN_DIR` with the lab's
// account and `language`, its root server `rootServer`.
inline void PrepareProgram(const TestFolders& folders, const std::string& rootServer,
                           const std::string& language = "ENU") {
    auto& app = CLumetraAppModule::Instance();
    ProcessStart::Environment env;
    env.programFile = ORBISEND_BIN_DIR "/orbisend";
    env.lockFolder = folders.Runtime();
    env.userLanguage = "ENU";
    env.systemLanguage = "ENU";
    ProcessStart start(app, env);
    auto tokens = TokenList::FromArguments({"-L", language, "-uid", "demo", "-pw", "demo"});
    QCOMPARE(start.ChooseLanguage(tokens), 0);
    start.OpenSettings();
    start.LoadStartValues(tokens);
    app.start.rootServer = rootServer;
}

// Closes the window without the question and waits for starts that were
// cancelled and still wait for the lab, then stops the lab.
inline void EndWindow(std::unique_ptr<MainWindowRunner>& runner,
                      std::unique_ptr<lumetra::lab::DemoLab>& lab) {
    if (runner && runner->Window())
        runner->Window()->CloseWithoutQuestion();
    QCoreApplication::processEvents();
    runner.reset();
    QVERIFY(SessionStart::WaitForWorkers(15000));
    lab.reset();
    CLumetraAppModule::Instance().Reset();
}

} // namespace orbisend::test

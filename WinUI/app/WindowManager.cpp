/*
 * Keeps one runner per main window and runs the event loop until the last of them has finished.
 * Both ways to a new window go through Open, which lists a runner only once it has started.
 * CloseAll merely asks the runners to end; each leaves the list later, when its Finished signal
 * reaches OnFinished, which quits the loop once the list is empty.
 */
#include "app/WindowManager.h"

#include "app/CLumetraAppModule.h"
#include "app/MainWindowRunner.h"
#include "app/PathHandover.h"
#include "app/ShutdownSignals.h"
#include "dialogs/MessageBoxPresenter.h"
#include "settings/WindowPlacement.h"

#include <QApplication>
#include <QSessionManager>
#include <QThread>
#include <algorithm>

namespace orbisend {

WindowManager::~WindowManager() = default;

int WindowManager::Run(int showCommand) {
    ShutdownSignals shutdown;
    connect(&shutdown, &ShutdownSignals::Requested, this, &WindowManager::CloseAll);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &WindowManager::CloseAll);
    PathHandover handover(app_.lockFolder);
    connect(&handover, &PathHandover::PathsReceived, this, &WindowManager::OpenHandedOver);
    // The windows' nested loops (dialogs, waits for the service) run deeper.
    mainLoopLevel_ = QThread::currentThread()->loopLevel() + 1;
    // The loop level must be set by now, as Open hands it to the runner before the start. Called
    // outside any loop, the level is 0 and the main loop gets 1.
    Open(nextIndex_++, showCommand);
    // Counted before the loop, since runners leave the list while it runs. With 0, no Finished
    // would come to end the loop, so it is not entered.
    int started = Count();
    if (started > 0)
        QApplication::exec();
    return started;
}

bool WindowManager::OpenAnother() {
    return Open(nextIndex_++, kShowNormal);
}

bool WindowManager::Open(int index, int showCommand) {
    if (Count() >= kMaxWindows) {
        MessageBoxRequest box;
        box.text = QStringLiteral("ERROR: Cannot create ANY MORE threads!!!");
        box.caption = QStringLiteral("WinUI");
        MessageBoxPresenter::Show(box);
        return false;
    }
    auto runner = std::make_unique<MainWindowRunner>(index, showCommand, app_);
    if (mainLoopLevel_ > 0)
        runner->SetMainLoopLevel(mainLoopLevel_);
    // Queued, because OnFinished destroys the runner, which must not happen while it is still
    // emitting.
    connect(runner.get(), &MainWindowRunner::Finished, this, &WindowManager::OnFinished,
            Qt::QueuedConnection);
    connect(runner.get(), &MainWindowRunner::SessionEnded, this,
            [this, runner = runner.get()] { sessionEnded_.insert(runner); });
    if (!runner->Start())
        return false;
    runners_.push_back(std::move(runner));
    return true;
}

void WindowManager::OpenHandedOver(const std::vector<std::string>& paths) {
    if (runners_.empty() || !runners_.front()->Window())
        return;
    CMainFrame* window = runners_.front()->Window();
    if (!paths.empty()) {
        // Before the session start has ended, the files wait for it with
        // the window's own command-line files.
        if (sessionEnded_.contains(runners_.front().get()))
            window->Items().AddPaths(paths);
        else
            app_.openPaths.insert(app_.openPaths.end(), paths.begin(), paths.end());
    }
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void WindowManager::CloseAll() {
    for (const auto& runner : runners_)
        runner->Shutdown();
}

void WindowManager::OnFinished(MainWindowRunner* runner) {
    auto it = std::find_if(runners_.begin(), runners_.end(),
                           [runner](const auto& r) { return r.get() == runner; });
    // The set holds bare addresses: a later runner at the same one would pass for having ended its
    // session start.
    sessionEnded_.erase(runner);
    if (it != runners_.end())
        runners_.erase(it);
    if (runners_.empty())
        QApplication::quit();
}

} // namespace orbisend

// The life of one main window: created hidden and placed, its working
// folder, shown with the splash while its session starts off the GUI
// thread, and on closing the session start cancelled and the working folder
// deleted, unless the work area in it was kept for the next start.
#pragma once

#include "frame/CMainFrame.h"
#include "lumetra/UniqueFd.h"

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>

namespace orbisend {

using lumetra::UniqueFd;

class CHardUpgradeDialog;
class CLumetraAppModule;
class SessionStart;
class SplashWindow;

class MainWindowRunner : public QObject {
    Q_OBJECT
public:
    MainWindowRunner(int index, int showCommand, CLumetraAppModule& app);
    ~MainWindowRunner() override;

    // False when the window could not be made ready; it is gone then.
    bool Start();

    // Ends the window without asking, as a termination signal or the end of
    // the desktop session wants. Dialogs and the loops they run on the stack
    // are closed first (the checkout abandoned: its upload stopped, its order
    // cancelled); the window goes once control is back in the main loop.
    void Shutdown();
    // The event loop level of the main loop; deeper levels are nested loops
    // (dialogs, waits for the service) that still use the window.
    void SetMainLoopLevel(int level) { mainLoopLevel_ = level; }

    CMainFrame* Window() const { return window_; }
    SessionStart* Session() const { return session_.get(); }
    const std::filesystem::path& WorkingFolderPath() const { return workingFolder_; }

signals:
    void Finished(MainWindowRunner* runner);
    // The session start ended (in the screenshot mode and in tests).
    void SessionEnded(bool loggedIn);
    // The forced-upgrade dialog is about to run (for tests).
    void UpgradeDialogShown(CHardUpgradeDialog* dialog);

private:
    // `chooseService`: the service dialog comes whatever service is stored.
    void StartSession(bool chooseService = false);
    void CloseSplash();
    void OnWindowClosed();
    void OnSessionFinished(bool loggedIn);
    void Grab(QWidget* widget, const char* stage);
    void GrabScreenshotTour();
    // After the first session start: the forced upgrade, or the notice of
    // an optional one and the offer to resume the unfinished orders.
    void CompleteStartup();
    void RunForcedUpgrade();
    // A dialog or another nested loop still runs on the stack below us.
    bool InNestedLoop() const;
    // Closes the innermost modal window, when it is this window's, as its
    // Cancel would; the checkout without asking.
    void CloseInnermostDialog();
    // The window has gone: its working folder goes too, unless it was ended
    // from outside and the work area kept for the next start needs it.
    void EndWorkingFolder();
    void DeleteWindow();

    int index_;
    int showCommand_;
    CLumetraAppModule& app_;
    QPointer<CMainFrame> window_;
    std::unique_ptr<SplashWindow> splash_;
    // The splash lingering after the session start, in its own loop.
    SplashWindow* finishingSplash_ = nullptr;
    std::unique_ptr<SessionStart> session_;
    std::filesystem::path workingFolder_;
    bool startupCompleted_ = false;
    QPointer<CHardUpgradeDialog> upgradeDialog_;
    int mainLoopLevel_;
    bool shuttingDown_ = false;
    // Ended from outside (a signal, the end of the desktop session), or
    // closed by the user who kept the pictures: the work area stays for the
    // next start.
    bool keepWork_ = false;
    bool closeRequested_ = false;
    // Held while the window lives: a working folder whose lock is free
    // belongs to a process that is gone.
    UniqueFd workingFolderLock_;
};

} // namespace orbisend

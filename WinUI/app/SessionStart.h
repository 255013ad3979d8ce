// Starts a window's session against the service without ever blocking the
// GUI thread: the connection is opened and later logged in on worker
// threads, each with the objects it was given; the service selection and
// the error boxes appear on the GUI thread in between. Closing the window
// cancels: a worker still waiting for the service finishes on its own and
// its result is dropped.
#pragma once

#include "app/SessionSteps.h"
#include "settings/SettingsLocation.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace orbisend {

class CMainFrame;
class ResourceModule;
class SplashWindow;
struct AppSettings;

class SessionStart : public QObject {
    Q_OBJECT
public:
    struct Context {
        const ResourceModule* module = nullptr;
        SettingsLocation location{{}};
        AppSettings* appSettings = nullptr;
        std::string languageCode;
        SessionInputs inputs; // everything but the frame settings
        // Debug aid of the screenshot mode: called with the service dialog
        // once it shows.
        std::function<void(QWidget*)> dialogShown;
        // The user asked to choose the service again: the dialog comes
        // whatever service the settings hold.
        bool chooseService = false;
    };

    SessionStart(CMainFrame* frame, Context context);
    ~SessionStart() override;

    // Runs the whole start; Finished tells how it ended. `splash` (may be
    // null) shows the stages and is closed before a dialog appears.
    void Begin(SplashWindow* splash = nullptr);
    void Cancel();
    bool Running() const { return running_; }
    // A dialog or box of the start is up in its own event loop: the window
    // and this object must outlive it, so their owner waits for it to end.
    bool InModalLoop() const { return modalDepth_ > 0; }

    // Workers of cancelled starts that still wait for the service.
    static int WorkersRunning();
    // Waits up to `ms` for them; true when none is left.
    static bool WaitForWorkers(int ms);

signals:
    void Finished(bool loggedIn);
    // A dialog is about to show: the splash must be gone and the window up.
    void NeedsWindow();

private:
    struct Shared;
    template <class Result>
    void RunWorker(std::function<Result()> work, void (SessionStart::*done)(Result));
    void OnOpened(OpenResult result);
    void OnLoggedIn(LoginResult result);
    bool ChooseService();
    void StartLogin();
    void End(bool loggedIn);
    // Tells the window, which has no session now, why and what the user
    // can do about it.
    void OfferWayOn();
    // False when the start was cancelled while the box was up.
    bool Report(const StepFailure& failure);
    void Stage(int textId);

    CMainFrame* frame_;
    Context context_;
    QPointer<SplashWindow> splash_;
    std::shared_ptr<Shared> shared_;
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection_;
    QPointer<QDialog> dialog_;
    int modalDepth_ = 0;
    bool running_ = false;
    bool busy_ = false;
};

} // namespace orbisend

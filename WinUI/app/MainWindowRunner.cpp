#include "app/MainWindowRunner.h"

#include "app/CLumetraAppModule.h"
#include "app/ReadyReport.h"
#include "app/SessionStart.h"
#include "app/SplashWindow.h"
#include "app/WorkAreaRecovery.h"
#include "app/WorkingFolder.h"
#include "checkout/CCheckoutWizard.h"
#include "dialogs/CHardUpgradeDialog.h"
#include "dialogs/MessageBoxPresenter.h"
#include "dialogs/ScreenGrab.h"
#include "frame/FrameCommands.h"
#include "frame/WindowPlacementQt.h"
#include "orbisend/ordering/PasswordProtector.h"
#include "orbisend/ordering/StalePrintFolders.h"
#include "resources/ResourceIds.h"
#include "settings/UpdateSettings.h"
#include "view/CWinUIView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace orbisend {

namespace {

constexpr int kSplashWaitMs = 500;
// How often a shutdown looks again whether the nested loops have ended.
constexpr int kShutdownPollMs = 20;

// The version the program reports: its own, each part replaceable by an
// option.
int VersionPart(int value, int override) {
    return override != -1 ? override : value;
}

} // namespace

MainWindowRunner::MainWindowRunner(int index, int showCommand, CLumetraAppModule& app)
    : index_(index), showCommand_(showCommand), app_(app),
      mainLoopLevel_(QThread::currentThread()->loopLevel() + 1) {
}

MainWindowRunner::~MainWindowRunner() {
    session_.reset();
    DeleteWindow();
    EndWorkingFolder();
}

void MainWindowRunner::DeleteWindow() {
    // The user chose to keep the work area when closing the window.
    if (window_ && window_->WorkKept())
        keepWork_ = true;
    delete window_.data();
}

void MainWindowRunner::EndWorkingFolder() {
    if (keepWork_ && !WorkAreaStore::Load(workingFolder_).empty())
        WorkingFolder::Release(workingFolder_, &workingFolderLock_);
    else
        WorkingFolder::RemoveLocked(workingFolder_, &workingFolderLock_);
    workingFolder_.clear();
}

void MainWindowRunner::Shutdown() {
    if (!window_)
        return;
    if (!shuttingDown_) {
        shuttingDown_ = true;
        // A start still under way drops its result and closes its dialog.
        if (session_)
            session_->Cancel();
    }
    if (InNestedLoop()) {
        CloseInnermostDialog();
        QTimer::singleShot(kShutdownPollMs, this, &MainWindowRunner::Shutdown);
        return;
    }
    if (closeRequested_)
        return;
    closeRequested_ = true;
    // The user did not ask for the items to go: they are there at the next
    // start, as after a crash.
    keepWork_ = true;
    window_->KeepWorkForNextStart();
    window_->CloseWithoutQuestion();
}

bool MainWindowRunner::InNestedLoop() const {
    return QApplication::activeModalWidget() != nullptr ||
           QThread::currentThread()->loopLevel() > mainLoopLevel_;
}

void MainWindowRunner::CloseInnermostDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    // Another window's dialog is left to that window; a box without owner
    // may be anyone's, and goes.
    if (modal && modal->parentWidget()) {
        QWidget* owner = modal->parentWidget();
        while (owner && owner != window_)
            owner = owner->parentWidget();
        if (!owner)
            return;
    }
    if (auto* wizard = qobject_cast<CCheckoutWizard*>(modal)) {
        wizard->Abandon();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Its Cancel (or No) stops what asked, as the user's would.
        QAbstractButton* cancel = box->button(QMessageBox::Cancel);
        if (!cancel)
            cancel = box->button(QMessageBox::No);
        if (cancel)
            cancel->click();
        else
            box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else if (modal) {
        modal->close();
    }
}

bool MainWindowRunner::Start() {
    auto location = app_.Location();
    RecoveredWork recovered;
    if (index_ == 0) {
        // The work area keeps its working copies and its state there from
        // the start. A run that ended without closing its window (a crash,
        // a kill, a logout) left its work area behind: this window takes it
        // over; what else ended processes left goes.
        const auto base = WorkingFolder::LocalDataFolder();
        recovered = WorkAreaRecovery::Recover(base, &workingFolderLock_);
        WorkingFolder::RemoveAbandoned(base);
        // Print files of an upload that a kill interrupted are copies of
        // the user's photos; a running client holds its own folder's lock.
        RemoveStalePrintFolders(PrintFolderRoot());
        workingFolder_ = !recovered.folder.empty()
                             ? recovered.folder
                             : WorkingFolder::CreateLocked(base, app_.oemWord, app_.languageCode,
                                                           &workingFolderLock_);
        if (workingFolder_.empty()) {
            MessageBoxRequest box;
            box.text = app_.Module().Text(ids::kStrNoWorkingFolder);
            box.caption = app_.Module().Text(ids::kStrAppCaption);
            box.topmost = true;
            MessageBoxPresenter::Show(box);
            return false;
        }
    }
    window_ = new CMainFrame(app_.Module(), location, &app_.appSettings, app_.languageCode,
                             workingFolder_);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(window_, &CMainFrame::Closed, this, &MainWindowRunner::OnWindowClosed,
            Qt::QueuedConnection);
    connect(window_, &CMainFrame::SessionRestartRequested, this, [this] { StartSession(false); });
    connect(window_, &CMainFrame::ServiceChoiceRequested, this, [this] { StartSession(true); });
    if (!workingFolder_.empty()) {
        if (app_.reportReady) {
            connect(&window_->View()->Workspace(), &CWorkspace::Restored, this,
                    [](int restored, int missing) {
                        ReadyReport::Write(QStringLiteral("orbisend: restored items=%1 missing=%2")
                                               .arg(restored)
                                               .arg(missing));
                    });
        }
        window_->KeepWork(std::move(recovered.items), std::move(recovered.setAside),
                          recovered.fromCopiesOnly);
    }

    bool placementApplied = false;
    if (index_ == 0) {
        PlaceInitially(window_);
        placementApplied = ApplyWindowPlacement(window_, location.KeyFolder(), kShowHide);
    }

    splash_ = std::make_unique<SplashWindow>(app_.Module());
    splash_->show();
    splash_->repaint();
    QCoreApplication::processEvents();
    Grab(splash_.get(), "splash");

    if (index_ != 0) {
        ApplyWindowPlacement(window_, location.KeyFolder(), kShowNormal);
    } else {
        ApplyWindowPlacement(window_, location.KeyFolder(),
                             placementApplied ? showCommand_ : kShowMaximized);
    }
    window_->activateWindow();
    window_->raise();
    splash_->raise();
    if (app_.reportReady)
        ReadyReport::Write(ReadyReport::ShownLine(*window_, app_.languageCode));
    StartSession();
    return true;
}

void MainWindowRunner::StartSession(bool chooseService) {
    if (!window_)
        return;
    const auto& start = app_.start;
    SessionStart::Context context;
    context.module = &app_.Module();
    context.location = app_.Location();
    context.appSettings = &app_.appSettings;
    context.languageCode = app_.languageCode;
    context.chooseService = chooseService;
    const int major = VersionPart(ORBISEND_VERSION_MAJOR, start.versionMajor);
    const int minor = VersionPart(ORBISEND_VERSION_MINOR, start.versionMinor);
    const int build = VersionPart(ORBISEND_VERSION_BUILD, start.versionBuild);
    char version[64];
    std::snprintf(version, sizeof version, "%d.%02d.%d", major, minor, build);
    context.inputs.clientVersion = version;
    // The user agent carries the program's own version, whatever the options say.
    std::snprintf(version, sizeof version, "/%d.%02d.%d/", ORBISEND_VERSION_MAJOR,
                  ORBISEND_VERSION_MINOR, ORBISEND_VERSION_BUILD);
    context.inputs.userAgent = start.userAgentSuffix + version + app_.languageCode;
    context.inputs.rootServer = start.rootServer;
    context.inputs.oemId = start.oemId;
    context.inputs.softwareId = start.softwareId;
    context.inputs.accountName = start.accountName;
    context.inputs.accountPassword = start.accountPassword;
    context.inputs.passwordKeyFile = PasswordProtector::DefaultKeyFile();
    context.inputs.defaultWebPage = app_.Module().Text(ids::kStrDefaultWebPage).toStdString();
    if (!app_.screenshotPrefix.isEmpty()) {
        context.dialogShown = [this](QWidget* dialog) {
            Grab(dialog, "service");
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->accept();
        };
    }
    session_ = std::make_unique<SessionStart>(window_, std::move(context));
    connect(session_.get(), &SessionStart::NeedsWindow, this, &MainWindowRunner::CloseSplash);
    connect(session_.get(), &SessionStart::Finished, this, &MainWindowRunner::OnSessionFinished);
    session_->Begin(splash_.get());
}

void MainWindowRunner::CloseSplash() {
    if (!splash_)
        return;
    auto splash = std::move(splash_);
    splash->hide();
    if (window_) {
        window_->activateWindow();
        window_->raise();
    }
}

void MainWindowRunner::OnSessionFinished(bool loggedIn) {
    // Told before the splash lingers: the session is ready from here on.
    if (app_.reportReady)
        ReadyReport::Write(ReadyReport::ReadyLine(loggedIn));
    if (splash_) {
        auto splash = std::move(splash_);
        finishingSplash_ = splash.get();
        splash->Finish(loggedIn ? kSplashWaitMs : 0);
        finishingSplash_ = nullptr;
    }
    emit SessionEnded(loggedIn);
    if (window_ && !app_.openPaths.empty()) {
        // Once only: a later session start of the window adds nothing again.
        std::vector<std::string> paths = std::move(app_.openPaths);
        app_.openPaths.clear();
        window_->Items().AddPaths(paths);
    }
    // Once the start's own call has returned: the upgrade dialog runs a loop.
    if (loggedIn && !startupCompleted_)
        QTimer::singleShot(0, this, &MainWindowRunner::CompleteStartup);
    if (!app_.screenshotPrefix.isEmpty() && window_)
        GrabScreenshotTour();
}

// The developer's screenshot run: the window with its items in both modes,
// the folder browser and the preferences, each once the work settled.
void MainWindowRunner::GrabScreenshotTour() {
    // Thumbnails of the files given load meanwhile.
    const int settle = window_->Items().Count() > 0 || !app_.openPaths.empty() ? 4000 : 1200;
    QTimer::singleShot(settle, window_, [this] {
        Grab(window_, "main");
        if (window_->Items().Count() == 0) {
            window_->close();
            return;
        }
        window_->Command(cmd::kDetailsMode)->trigger();
        QTimer::singleShot(800, window_, [this] {
            Grab(window_, "details");
            window_->Command(cmd::kThumbnailMode)->trigger();
            window_->Command(cmd::kFolderTab)->trigger();
            QTimer::singleShot(2500, window_, [this] {
                Grab(window_, "folders");
                QTimer::singleShot(800, window_, [this] {
                    if (QWidget* dialog = QApplication::activeModalWidget()) {
                        Grab(dialog, "preferences");
                        dialog->close();
                    }
                });
                window_->Command(cmd::kPreferences)->trigger();
                window_->CloseWithoutQuestion();
            });
        });
    });
}

void MainWindowRunner::CompleteStartup() {
    if (startupCompleted_ || !window_)
        return;
    startupCompleted_ = true;
    const CMainFrame::Session& session = window_->CurrentSession();
    if (session.upgradeAnnounced && session.upgradeForced) {
        RunForcedUpgrade();
        return;
    }
    if (session.upgradeAnnounced)
        window_->ShowUpdateNotice();
    // Last, once the service dialog, the sign-in and their boxes are done: a bar, not a box.
    // One offer a start: the first window's.
    if (index_ == 0)
        window_->OfferUnfinishedOrders();
}

void MainWindowRunner::RunForcedUpgrade() {
    const CMainFrame::Session& session = window_->CurrentSession();
    std::string keys = UpdateSettings::Load(app_.Location().KeyFolder()).trustedKeys;
#if ORBISEND_DEVELOPER_BUILD
    // Like LUMETRA_CA_FILE: a developer trusts the demo lab's signer for a
    // try. A build for a real service does not listen: whatever can set a
    // variable for the program could otherwise have it run any set-up.
    if (const char* extra = std::getenv("ORBISEND_UPDATE_TRUSTED_KEYS"))
        keys += std::string(" ") + extra;
#endif
    // A folder of its own beside the working folders: the next download
    // clears what a crash left there.
    const std::filesystem::path updates = WorkingFolder::Create(
        WorkingFolder::LocalDataFolder(), app_.oemWord, app_.languageCode, "Updates");
    char running[64];
    std::snprintf(running, sizeof running, "%d.%d.%d", ORBISEND_VERSION_MAJOR,
                  ORBISEND_VERSION_MINOR, ORBISEND_VERSION_BUILD);
    auto* dialog = new CHardUpgradeDialog(session.connection.Get(), app_.Module(), updates, keys,
                                          running, window_);
    upgradeDialog_ = dialog;
    emit UpgradeDialogShown(dialog);
    dialog->Run();
    delete upgradeDialog_.data();
    // This client may not be used any more, whatever the user did.
    if (window_)
        window_->CloseWithoutQuestion();
}

void MainWindowRunner::Grab(QWidget* widget, const char* stage) {
    if (app_.screenshotPrefix.isEmpty())
        return;
    GrabWindowTo(widget, app_.screenshotPrefix + QLatin1Char('-') + QLatin1String(stage) +
                             QStringLiteral(".png"));
}

void MainWindowRunner::OnWindowClosed() {
    // Returns at once: a start still waiting for the service is only told
    // to drop its result.
    if (finishingSplash_) {
        // The splash's last moments run a loop on the stack below us, inside
        // the session start's own call: both must end before we go.
        finishingSplash_->hide();
        QTimer::singleShot(0, this, &MainWindowRunner::OnWindowClosed);
        return;
    }
    if (upgradeDialog_) {
        // The dialog's loop runs below us; it ends once a running download
        // has noticed the cancel.
        upgradeDialog_->reject();
        QTimer::singleShot(50, this, &MainWindowRunner::OnWindowClosed);
        return;
    }
    if (session_ && session_->InModalLoop()) {
        // A dialog or box of the start runs its own loop on the stack below
        // us; the window and the start go once that loop has ended.
        session_->Cancel();
        if (window_) {
            for (QDialog* dialog : window_->findChildren<QDialog*>())
                dialog->reject();
        }
        QTimer::singleShot(0, this, &MainWindowRunner::OnWindowClosed);
        return;
    }
    if (InNestedLoop()) {
        // Whatever runs below us still uses the window: it goes once they
        // have returned.
        CloseInnermostDialog();
        QTimer::singleShot(kShutdownPollMs, this, &MainWindowRunner::OnWindowClosed);
        return;
    }
    session_.reset();
    splash_.reset();
    DeleteWindow();
    EndWorkingFolder();
    emit Finished(this);
}

} // namespace orbisend

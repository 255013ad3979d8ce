#include "app/SessionStart.h"

#include "app/SplashWindow.h"
#include "dialogs/CSelectServiceDlg.h"
#include "dialogs/ErrorBox.h"
#include "frame/CMainFrame.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <lumetra/net/LumetraNet.h>
#include <mutex>
#include <thread>

namespace orbisend {

namespace {

// These three cover the workers of all SessionStart objects. The threads are detached and cannot
// be joined, so the count is what WaitForWorkers() relies on.
std::mutex workersMutex;
std::condition_variable workersDone;
int workers = 0;

} // namespace

// Held by shared_ptr in the object and in each worker, so a worker can still lock it after the
// SessionStart is gone.
struct SessionStart::Shared {
    std::mutex mutex;
    SessionStart* receiver = nullptr; // cleared under the mutex on cancel
};

SessionStart::SessionStart(CMainFrame* frame, Context context)
    : frame_(frame), context_(std::move(context)) {
}

SessionStart::~SessionStart() {
    Cancel();
}

int SessionStart::WorkersRunning() {
    std::lock_guard lock(workersMutex);
    return workers;
}

// Returns false if workers still run after `ms`; ProcessStart::Run then ends the process without
// the usual unloading.
bool SessionStart::WaitForWorkers(int ms) {
    std::unique_lock lock(workersMutex);
    return workersDone.wait_for(lock, std::chrono::milliseconds(ms), [] { return workers == 0; });
}

// Runs `work` on a detached thread and queues `done` with its result to the receiver's thread.
// Begin() must have set shared_ first.
template <class Result>
void SessionStart::RunWorker(std::function<Result()> work, void (SessionStart::*done)(Result)) {
    auto shared = shared_;
    {
        std::lock_guard lock(workersMutex);
        // Counted before the thread exists, so a wait that starts right now cannot miss it.
        ++workers;
    }
    std::thread([shared, work = std::move(work), done] {
        Result result = work();
        {
            // Held until the call is posted: Cancel(), which the destructor runs, needs the same
            // mutex, so the receiver cannot vanish in between.
            std::lock_guard lock(shared->mutex);
            if (shared->receiver) {
                SessionStart* receiver = shared->receiver;
                // A restart creates a new Shared, so a result queued by the earlier start finds
                // its own receiver cleared and is not delivered to the new one.
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver, shared, done, result = std::move(result)]() mutable {
                        // Cancelled after posting: the objects go with the lambda.
                        if (shared->receiver == receiver)
                            (receiver->*done)(std::move(result));
                    },
                    Qt::QueuedConnection);
            }
        }
        // The result's objects are released here, on this thread, when the
        // start was cancelled; a late answer of the service cannot reach a
        // window that is gone.
        result = Result();
        std::lock_guard lock(workersMutex);
        --workers;
        workersDone.notify_all();
    }).detach();
}

void SessionStart::Begin(SplashWindow* splash) {
    // Makes a restart possible at any stage: the result of a worker still running is dropped, and
    // the busy state is ended before it begins again below.
    Cancel();
    splash_ = splash;
    shared_ = std::make_shared<Shared>();
    shared_->receiver = this;
    running_ = true;
    connection_ = nullptr;
    // The session this start replaces ends on the service too, or the
    // service keeps it open until it expires.
    lumetra::ComPtr<lumetra::net::ILumetraConnection> previous =
        frame_->CurrentSession().connection;
    frame_->ClearSession();
    frame_->LoadFrameSettings();
    BeginBusy(frame_);
    busy_ = true;
    Stage(ids::kStrSplashConnecting);
    // The worker gets copies, since it may run on after this object is gone.
    SessionInputs inputs = context_.inputs;
    RunWorker<OpenResult>(
        [inputs, previous] {
            // Ended on the worker, before the new session opens, so the GUI thread does not wait
            // for it.
            EndSession(previous.Get());
            return OpenSession(inputs);
        },
        &SessionStart::OnOpened);
}

// Each step checks its own state, so repeated calls do no harm. A running worker is not stopped;
// it only loses its receiver.
void SessionStart::Cancel() {
    if (shared_) {
        std::lock_guard lock(shared_->mutex);
        shared_->receiver = nullptr;
    }
    shared_.reset();
    if (busy_) {
        busy_ = false;
        EndBusy(frame_);
    }
    // Report() and ChooseService() read this after their modal loops to learn that the start was
    // cancelled meanwhile.
    running_ = false;
    // The service dialog's loop ends; the caller of Run() sees the start is over.
    if (dialog_)
        dialog_->reject();
}

void SessionStart::Stage(int textId) {
    if (splash_)
        splash_->SetStage(textId);
}

// Returns whether the start is still running once the box has closed. Callers call End() only on
// true, because after Cancel() there is nothing left to finish. A messageId of 0 shows no box.
bool SessionStart::Report(const StepFailure& failure) {
    if (busy_) {
        busy_ = false;
        EndBusy(frame_);
    }
    emit NeedsWindow();
    if (failure.messageId == 0)
        return running_;
    if (failure.errorInfo)
        lumetra::SetErrorInfo(*failure.errorInfo);
    else
        lumetra::ClearErrorInfo();
    // Above zero while a modal loop of this object is on the stack.
    ++modalDepth_;
    ShowErrorBox(*context_.module, failure.status, failure.messageId, failure.brief, 0, frame_);
    --modalDepth_;
    return running_;
}

void SessionStart::End(bool loggedIn) {
    if (busy_) {
        busy_ = false;
        EndBusy(frame_);
    }
    running_ = false;
    if (shared_) {
        std::lock_guard lock(shared_->mutex);
        shared_->receiver = nullptr;
    }
    shared_.reset();
    // A checkout that waited for this session must not pop up after some
    // later start succeeds.
    if (!loggedIn) {
        frame_->ForgetPendingCheckout();
        OfferWayOn();
    }
    emit Finished(loggedIn);
}

void SessionStart::OfferWayOn() {
    const ResourceModule& module = *context_.module;
    if (!connection_) {
        frame_->OfferWayOn(module.Text(ids::kStrNoSessionUnreachable), true);
        return;
    }
    const std::string service = ServiceName(connection_.Get(), frame_->Settings().userServiceID);
    if (service.empty()) {
        frame_->OfferWayOn(module.Text(ids::kStrNoSessionNoService), false);
        return;
    }
    frame_->OfferWayOn(module.Text(ids::kStrNoSessionSignIn)
                           .replace(QStringLiteral("%1"), QString::fromStdString(service)),
                       true);
}

void SessionStart::OnOpened(OpenResult result) {
    if (lumetra::Failed(result.failure.status)) {
        if (Report(result.failure))
            End(false);
        return;
    }
    connection_ = result.connection;
    Stage(ids::kStrSplashSigningIn);
    if (context_.chooseService ||
        !HasService(connection_.Get(), frame_->Settings().userServiceID)) {
        if (!ChooseService()) {
            if (running_)
                End(false);
            return;
        }
        if (!HasService(connection_.Get(), frame_->Settings().userServiceID)) {
            if (Report({lumetra::E_FAIL, ids::kStrServiceGone, false, std::nullopt}))
                End(false);
            return;
        }
        BeginBusy(frame_);
        busy_ = true;
    }
    StartLogin();
}

bool SessionStart::ChooseService() {
    if (busy_) {
        busy_ = false;
        EndBusy(frame_);
    }
    emit NeedsWindow();
    // On the heap and watched: the window may close while the dialog is up
    // (a signal, the session ending); Cancel() then rejects it.
    auto* dialog = new CSelectServiceDlg(connection_.Get(), true, *context_.module,
                                         context_.location.KeyFolder(), context_.appSettings,
                                         context_.languageCode, frame_);
    dialog_ = dialog;
    if (context_.dialogShown) {
        // Armed before Run(), which blocks until the dialog closes. With the dialog as context, Qt
        // drops the call if the dialog is deleted within the 600 ms.
        QTimer::singleShot(600, dialog, [this, dialog] { context_.dialogShown(dialog); });
    }
    ++modalDepth_;
    const bool chosen = dialog->Run() == QDialog::Accepted;
    --modalDepth_;
    // If the dialog was already deleted along with its parent frame, the watched pointer is null
    // and this does nothing.
    delete dialog_.data();
    if (!running_)
        return false;
    if (chosen)
        frame_->LoadFrameSettings();
    return chosen;
}

void SessionStart::StartLogin() {
    SessionInputs inputs = context_.inputs;
    // Read afresh, because the service dialog may have changed the settings since Begin().
    inputs.settings = frame_->Settings();
    // The worker's own reference keeps the connection alive even if a restart clears connection_.
    auto connection = connection_;
    const std::int32_t storedProduct =
        context_.appSettings ? context_.appSettings->defaultProductID : 0;
    RunWorker<LoginResult>(
        [connection, inputs, storedProduct] {
            return LoginSession(connection.Get(), inputs, storedProduct);
        },
        &SessionStart::OnLoggedIn);
}

void SessionStart::OnLoggedIn(LoginResult result) {
    if (lumetra::Failed(result.failure.status)) {
        if (Report(result.failure))
            End(false);
        return;
    }
    // Saved only when the login result carries a default product; otherwise the stored one stays.
    if (result.defaultProduct && context_.appSettings) {
        context_.appSettings->defaultProductID = *result.defaultProduct;
        context_.appSettings->Table().Save(context_.location.KeyFolder());
    }
    CMainFrame::Session session;
    session.connection = connection_;
    session.order = result.order;
    session.currency = result.currency;
    session.webPage = result.webPage;
    session.upgradeAnnounced = result.upgradeAnnounced;
    session.upgradeForced = result.upgradeForced;
    session.softwareId = static_cast<std::uint32_t>(context_.inputs.softwareId);
    session.clientVersion = context_.inputs.clientVersion;
    session.rootServer = context_.inputs.rootServer;
    // Set before End(), so receivers of Finished find the session in the frame.
    frame_->SetSession(std::move(session));
    End(true);
}

} // namespace orbisend

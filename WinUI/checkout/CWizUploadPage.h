// The upload page: when first shown it starts the upload of the order's
// print files, shows overall progress with the rate and time left, lets the
// user abort (which ends the transfer at once and cancels the order), and at
// the end confirms the order; the order's end rule then decides what becomes
// of it (a failed upload leaves it to be resumed), and the page says so.
// While the user is asked whether to stop, nothing more goes out and the
// run's end waits for the answer. The wizard cannot close while the upload
// runs; the print files' folder goes when it ends.
#pragma once

#include "checkout/CWizPage.h"
#include "orbisend/ordering/OrderEnd.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <lumetra/ComPtr.h>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QMessageBox;
class QProgressBar;

namespace orbisend {

class CUploadCallbacks;
class PrintFileFolder;

class CWizUploadPage : public CWizPage {
    Q_OBJECT
public:
    explicit CWizUploadPage(CCheckoutWizard* wizard);
    ~CWizUploadPage() override;

    int nextId() const override { return CCheckoutWizard::kFinishPage; }
    bool isComplete() const override { return ended_; }
    bool CanCancel() override;

    bool Ended() const { return ended_; }
    // Stops the upload without asking; its end then cancels the order.
    void Abort();
    // Stops the upload because the program ends (a logout, a signal): nobody asked to
    // cancel, so the order stays unfinished, to be resumed at the next start.
    void StopForProgramEnd();
    QString StatusText() const;

protected:
    void Initialize() override;

private:
    void OnBegin(unsigned images, quint64 totalBytes);
    void OnProgress(unsigned uploaded, quint64 sent, quint64 total);
    void OnEnd(unsigned uploaded, int status);
    void AskToStop();
    void OnStopAnswered(int answer);
    void EndPendingRun();
    UploadEnd EndOfRun(int status) const;
    Confirmation ConfirmOnService(lumetra::HRESULT* hr);
    CancelResult CancelOnService();
    void ShowEnd(EndMessage message, int status);
    void AfterConfirmation();
    void RefreshStatus();
    void SetAnimation(bool on);
    void LockCancel();

    QLabel* status_;
    QLabel* figures_;
    QLabel* keepOpen_;
    QProgressBar* progress_;
    QCheckBox* beep_;
    QLabel* icon_;
    QLabel* result_;
    QTimer timer_;
    QElapsedTimer clock_;
    // Copies, so that the page needs no wizard while it is destroyed.
    QPointer<QWidget> mainWindow_;
    lumetra::ComPtr<lumetra::net::ILumetraOrder> order_;
    std::unique_ptr<PrintFileFolder> folder_;
    lumetra::ComPtr<CUploadCallbacks> callbacks_;
    unsigned images_ = 0;
    unsigned uploaded_ = 0;
    quint64 sent_ = 0;
    quint64 total_ = 0;
    bool abortRequested_ = false;
    bool programEnding_ = false; // the abort is the program's end, not the user's cancel
    // The stop question is open; a run that ends meanwhile waits in pendingEnd_.
    bool asking_ = false;
    QPointer<QMessageBox> question_;
    std::optional<std::pair<unsigned, int>> pendingEnd_;
    bool running_ = false;
    bool ending_ = false;
    bool ended_ = false;
    bool animating_ = false;
};

} // namespace orbisend

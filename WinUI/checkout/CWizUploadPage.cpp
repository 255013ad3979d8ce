#include "checkout/CWizUploadPage.h"

#include "checkout/CUploadCallbacks.h"
#include "checkout/CheckoutStrings.h"
#include "checkout/OrderEndTexts.h"
#include "checkout/ServiceCall.h"
#include "common/RegisteredMessages.h"
#include "dialogs/MessageBoxPresenter.h"
#include "orbisend/ordering/CarryOutOrderEnd.h"
#include "orbisend/ordering/PrintFileFolder.h"
#include "orbisend/ordering/TransferFigures.h"
#include "resources/ResourceIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

// About three redraws a second, however often the engine reports progress.
constexpr int kRefreshMs = 333;
// Leaves the final status on view for a second before the wizard moves on by itself.
constexpr int kNextDelayMs = 1000;

} // namespace

CWizUploadPage::CWizUploadPage(CCheckoutWizard* wizard)
    : CWizPage(wizard, ids::kStrUploadTitle), status_(new QLabel(this)), figures_(new QLabel(this)),
      keepOpen_(new QLabel(Text(ids::kStrUploadKeepOpen), this)), progress_(new QProgressBar(this)),
      beep_(new QCheckBox(Text(ids::kStrUploadBeep), this)), icon_(new QLabel(this)),
      result_(new QLabel(this)), mainWindow_(wizard->Context().mainWindow),
      order_(wizard->Context().order) {
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    figures_->setObjectName(QStringLiteral("figures"));
    keepOpen_->setWordWrap(true);
    progress_->setObjectName(QStringLiteral("progress"));
    // Whole percent, as OnProgress computes it.
    progress_->setRange(0, 100);
    progress_->setAccessibleName(Text(ids::kStrUploadProgress));
    beep_->setObjectName(QStringLiteral("beep"));
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon_->hide();
    result_->setObjectName(QStringLiteral("result"));
    result_->setWordWrap(true);
    Body()->addWidget(status_);
    Body()->addWidget(progress_);
    Body()->addWidget(figures_);
    Body()->addWidget(keepOpen_);
    auto* row = new QHBoxLayout;
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(result_, 1);
    Body()->addLayout(row);
    Body()->addStretch();
    Body()->addWidget(beep_);
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &CWizUploadPage::RefreshStatus);
    // Only the user's click is stored: showing the stored value writes nothing.
    connect(beep_, &QCheckBox::clicked, this, [this](bool on) {
        Wizard()->Settings().uploadBeep = on ? 1 : 0;
        Wizard()->SaveSetting(&Wizard()->Settings().uploadBeep);
    });
}

CWizUploadPage::~CWizUploadPage() {
    // Only a window torn down under a running upload gets here with one: the
    // run stops at once and the order object waits for it when it goes.
    if (running_ && !ended_ && order_) {
        // A paused run must not hold the order's release back.
        if (callbacks_)
            callbacks_->RequestAbort();
        order_->CancelUpload();
    }
    SetAnimation(false);
}

void CWizUploadPage::Initialize() {
    beep_->setChecked(Wizard()->Settings().uploadBeep != 0);
    SetAnimation(true);
    folder_ = std::make_unique<PrintFileFolder>();
    ILumetraOrder* order = Order();
    // Starts as a failure, so that a missing order or a folder without a path falls through to
    // OnEnd below.
    HRESULT hr = E_UNEXPECTED;
    if (order && !folder_->Path().empty()) {
        callbacks_ = MakeObject<CUploadCallbacks>(folder_->Path(), Wizard()->Journal());
        hr = callbacks_ ? S_OK : E_OUTOFMEMORY;
    }
    if (Succeeded(hr)) {
        CUploadRelay* relay = callbacks_->Relay();
        // Queued, so the three slots run from this page's event loop and not inside the engine's
        // call. The fields they share with the timer therefore need no lock.
        connect(relay, &CUploadRelay::Began, this, &CWizUploadPage::OnBegin, Qt::QueuedConnection);
        connect(relay, &CUploadRelay::Progressed, this, &CWizUploadPage::OnProgress,
                Qt::QueuedConnection);
        connect(relay, &CUploadRelay::Ended, this, &CWizUploadPage::OnEnd, Qt::QueuedConnection);
        const CheckoutContext& context = Wizard()->Context();
        clock_.start();
        running_ = true;
        // The count comes back at once: the status names it from the start,
        // not only from the engine's first report.
        LONG images = 0;
        hr = order->UploadImagesAsync(&images, callbacks_.Get(), callbacks_.Get(),
                                      context.uploadRetries, context.secondsBetweenRetries, 0,
                                      nullptr);
        running_ = Succeeded(hr);
        if (running_ && !ended_) {
            // A negative count becomes 0 before the cast; -1 would otherwise turn into a huge
            // unsigned number.
            images_ = static_cast<unsigned>(std::max<LONG>(images, 0));
            RefreshStatus();
        }
    }
    // A run that could not start ends like one that failed later, including the cancelling of the
    // order.
    if (Failed(hr))
        OnEnd(0, hr);
}

void CWizUploadPage::OnBegin(unsigned images, quint64 totalBytes) {
    images_ = images;
    total_ = totalBytes;
    // The running timer also tells RefreshStatus that the byte total is known; until then it
    // writes only the picture count.
    timer_.start();
    RefreshStatus();
}

void CWizUploadPage::OnProgress(unsigned uploaded, quint64 sent, quint64 total) {
    uploaded_ = uploaded;
    sent_ = sent;
    total_ = total;
    // Multiplying first keeps the integer division exact enough: 150 of 400 bytes gives 15000 /
    // 400 = 37, while 150 / 400 would give 0. A total of 0 shows a full bar and avoids the
    // division.
    progress_->setValue(total ? static_cast<int>(sent * 100 / total) : 100);
}

QString CWizUploadPage::StatusText() const {
    return status_->text();
}

// The texts written at the end belong to OnEnd and must not be overwritten, and after an abort
// request the aborting text replaces the count.
void CWizUploadPage::RefreshStatus() {
    if (ended_)
        return;
    if (abortRequested_) {
        status_->setText(Text(ids::kStrAborting));
        return;
    }
    // uploaded_ counts finished pictures, so the current one is the next: 3 done of 5 shows 4 of
    // 5. The minimum keeps 5 done of 5 from showing 6.
    status_->setText(
        Text(ids::kStrUploadingPicture).arg(std::min(uploaded_ + 1, images_)).arg(images_));
    // The byte figures follow from the engine's first report on.
    if (!timer_.isActive())
        return;
    const TransferFigures f = ComputeTransferFigures(sent_, total_, clock_.elapsed() / 1000.0);
    const QLocale locale;
    // Negative seconds mean that there is no estimate. Otherwise 125 gives 2:05, and 3700 gives
    // 61:40, as minutes do not roll over into hours.
    const QString left = f.secondsLeft < 0 ? QStringLiteral("--:--")
                                           : QStringLiteral("%1:%2")
                                                 .arg(f.secondsLeft / 60)
                                                 .arg(f.secondsLeft % 60, 2, 10, QLatin1Char('0'));
    figures_->setText(Text(ids::kStrUploadFigures)
                          .arg(locale.formattedDataSize(static_cast<qint64>(sent_)),
                               locale.formattedDataSize(static_cast<qint64>(total_)),
                               locale.formattedDataSize(static_cast<qint64>(f.bytesPerSecond)),
                               left));
}

// animating_ keeps the messages paired: repeated calls with the same value send nothing, so the
// main window gets one "off" for each "on".
void CWizUploadPage::SetAnimation(bool on) {
    if (animating_ == on)
        return;
    animating_ = on;
    if (mainWindow_) {
        MessageEvent event(Message::Busy, on ? 1 : 0, 0);
        QCoreApplication::sendEvent(mainWindow_, &event);
    }
}

// Disabling the box leaves its check mark as it is, so OnEnd can still read it afterwards.
void CWizUploadPage::LockCancel() {
    Wizard()->button(QWizard::CancelButton)->setEnabled(false);
    beep_->setEnabled(false);
}

bool CWizUploadPage::CanCancel() {
    if (ended_) {
        // A placed order is shown as placed rather than closed away.
        if (Wizard()->OrderState() == CheckoutOrderState::Confirmed) {
            Wizard()->next();
            return false;
        }
        return true;
    }
    if (ending_ || abortRequested_ || asking_) {
        QApplication::beep();
        return false;
    }
    AskToStop();
    return false;
}

void CWizUploadPage::AskToStop() {
    asking_ = true;
    // Nothing more goes out while the user makes up their mind: a stop must
    // not find the order placed underneath it.
    if (callbacks_)
        callbacks_->Pause();
    MessageBoxRequest question;
    question.text = Text(ids::kStrAbortQuestion);
    question.caption = Text(ids::kStrCheckoutCaption);
    question.icon = MessageBoxRequest::Icon::Warning;
    question.buttons = MessageBoxRequest::Buttons::YesNo;
    question.topmost = true;
    question.owner = window();
    question_ =
        MessageBoxPresenter::Ask(question, this, [this](int answer) { OnStopAnswered(answer); });
}

void CWizUploadPage::OnStopAnswered(int answer) {
    if (!asking_)
        return;
    asking_ = false;
    if (answer == kBoxYes)
        Abort();
    else if (callbacks_)
        callbacks_->Resume();
    EndPendingRun();
}

void CWizUploadPage::EndPendingRun() {
    if (asking_ || !pendingEnd_)
        return;
    const auto [uploaded, status] = *pendingEnd_;
    pendingEnd_.reset();
    OnEnd(uploaded, status);
}

void CWizUploadPage::Abort() {
    if (ended_ || abortRequested_)
        return;
    // The end of the program answers a question still open.
    if (std::exchange(asking_, false))
        delete question_.data();
    abortRequested_ = true;
    LockCancel();
    // Before the transfer is cancelled: the abort also ends a pause.
    if (callbacks_)
        callbacks_->RequestAbort();
    // The transfer under way, or the pause before a retry, ends now rather
    // than at the next progress report.
    if (running_ && Order())
        Order()->CancelUpload();
    EndPendingRun();
}

void CWizUploadPage::StopForProgramEnd() {
    if (ended_ || abortRequested_)
        return;
    programEnding_ = true;
    Abort();
}

void CWizUploadPage::OnEnd(unsigned uploaded, int status) {
    if (ended_)
        return;
    if (asking_) {
        pendingEnd_.emplace(uploaded, status);
        return;
    }
    ending_ = ended_ = true;
    running_ = false;
    LockCancel();
    timer_.stop();
    uploaded_ = uploaded;
    keepOpen_->hide();
    figures_->clear();
    // The engine is done with every print file.
    folder_.reset();
    const UploadEnd upload = EndOfRun(status);
    Confirmation confirmation = Confirmation::NotTried;
    HRESULT confirmed = S_FALSE;
    if (upload == UploadEnd::Complete) {
        status_->setText(Text(ids::kStrUploadDone));
        progress_->setValue(100);
        confirmation = ConfirmOnService(&confirmed);
    }
    const OrderRun run =
        Wizard()->Context().resumedHistoryId != 0 ? OrderRun::Resumed : OrderRun::New;
    const OrderEnd end = CarryOutOrderEnd(
        run, upload, confirmation, [this] { return CancelOnService(); }, *Wizard()->Journal());
    Wizard()->EndOrder(end, abortRequested_);
    SetAnimation(false);
    ShowEnd(end.message, status);
    emit completeChanged();
    if (Failed(confirmed))
        ShowError(confirmed, ids::kStrStepFailed);
    if (end.message == EndMessage::Confirmed)
        AfterConfirmation();
}

// A stop that comes when the last image has arrived stops nothing: the service holds the
// whole order, and cancelling it then would take back what the user saw go out.
UploadEnd CWizUploadPage::EndOfRun(int status) const {
    const unsigned acknowledged = callbacks_ ? callbacks_->Acknowledged() : 0;
    const bool allArrived = images_ > 0 && acknowledged >= images_;
    if (allArrived || (!abortRequested_ && Succeeded(status)))
        return UploadEnd::Complete;
    // Yes to "Stop the upload?" asks for the cancel; the program's end and a failure say
    // nothing about the order.
    if (abortRequested_)
        return programEnding_ ? UploadEnd::Stopped : UploadEnd::CancelAsked;
    return UploadEnd::Failed;
}

Confirmation CWizUploadPage::ConfirmOnService(HRESULT* hr) {
    LONG serviceStatus = 0;
    *hr = RunOrderStep(mainWindow_, this, Order(), &ILumetraOrder::Confirm, &serviceStatus);
    return ConfirmationFrom(Succeeded(*hr), serviceStatus);
}

CancelResult CWizUploadPage::CancelOnService() {
    LONG serviceStatus = 0;
    const HRESULT hr =
        RunOrderStep(mainWindow_, this, Order(), &ILumetraOrder::Cancel, &serviceStatus);
    return CancelResultFrom(Succeeded(hr), serviceStatus);
}

void CWizUploadPage::ShowEnd(EndMessage message, int status) {
    const OrderEndTexts texts = TextsForOrderEnd(message, abortRequested_, status);
    std::string number;
    if (Order())
        Order()->get_ID(&number);
    status_->setText(Text(texts.status));
    result_->setText(
        texts.result
            ? Text(texts.result).replace(QStringLiteral("%1"), QString::fromStdString(number))
            : QString());
    icon_->setVisible(message != EndMessage::Confirmed);
}

void CWizUploadPage::AfterConfirmation() {
    ComPtr<ILumetraCustomer> customer;
    if (Succeeded(Order()->get_Customer(customer.GetAddressOf())) && customer)
        customer->put_PromoCode(std::string());
    if (beep_->isChecked())
        QApplication::beep();
    // Who asked to stop reads why it did not, and goes on with Next.
    if (abortRequested_)
        return;
    QTimer::singleShot(kNextDelayMs, Wizard(), [wizard = Wizard()] {
        if (wizard->currentId() == CCheckoutWizard::kUploadPage)
            wizard->next();
    });
}

} // namespace orbisend

#include "checkout/CCheckoutWizard.h"

#include "checkout/CWizAddressPage.h"
#include "checkout/CWizConfirmPage.h"
#include "checkout/CWizFinishPage.h"
#include "checkout/CWizIntroPage.h"
#include "checkout/CWizPaymentPage.h"
#include "checkout/CWizShippingPage.h"
#include "checkout/CWizSummaryPage.h"
#include "checkout/CWizUploadPage.h"
#include "checkout/CheckoutStrings.h"
#include "checkout/ServiceCall.h"
#include "orbisend/ordering/OrderJournal.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

#include <QAbstractButton>
#include <QDebug>

namespace orbisend {

// The settings are read through context_, as the parameter has been moved from by then; context_
// must therefore stay declared before settings_.
CCheckoutWizard::CCheckoutWizard(CheckoutContext context, QWidget* owner)
    : QWizard(owner), context_(std::move(context)),
      settings_(CheckoutSettings::Load(context_.keyFolder)) {
    setObjectName(QStringLiteral("Lumetra_CheckoutWizard"));
    setWindowTitle(Text(ids::kStrCheckoutCaption));
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::IndependentPages | QWizard::NoBackButtonOnLastPage |
               QWizard::NoCancelButtonOnLastPage);
    setButtonText(QWizard::BackButton, Text(ids::kStrButtonBack));
    setButtonText(QWizard::NextButton, Text(ids::kStrButtonNext));
    // The commit button carries the same label as Next, so the user sees no difference on pages
    // that cannot be gone back to.
    setButtonText(QWizard::CommitButton, Text(ids::kStrButtonNext));
    setButtonText(QWizard::FinishButton, Text(ids::kStrButtonFinish));
    setButtonText(QWizard::CancelButton, Text(ids::kStrButtonCancel));
    for (auto which : {QWizard::BackButton, QWizard::NextButton, QWizard::CommitButton,
                       QWizard::FinishButton, QWizard::CancelButton}) {
        QAbstractButton* b = button(which);
        // The ampersand only marks the shortcut letter: "&Next" is announced as "Next".
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    }

    setPage(kIntroPage, new CWizIntroPage(this));
    setPage(kAddressPage, new CWizAddressPage(this));
    setPage(kShippingPage, new CWizShippingPage(this));
    setPage(kSummaryPage, new CWizSummaryPage(this));
    setPage(kPaymentPage, new CWizPaymentPage(this));
    setPage(kConfirmPage, new CWizConfirmPage(this));
    setPage(kUploadPage, new CWizUploadPage(this));
    setPage(kFinishPage, new CWizFinishPage(this));
    journal_ = std::make_unique<OrderJournal>(
        [](const std::string& text) { qWarning("%s", text.c_str()); });
    // A resumed order already has its journal entry, so the wizard attaches to it and goes
    // straight to the upload. The state is set directly, because SetOrderState would begin an
    // entry for a new order.
    if (context_.resumedHistoryId != 0) {
        journal_->attach(context_.resumedHistoryId);
        orderState_ = CheckoutOrderState::Started;
        setStartId(kUploadPage);
    } else {
        setStartId(settings_.skipIntro ? kAddressPage : kIntroPage);
    }
    connect(this, &QWizard::currentIdChanged, this, &CCheckoutWizard::OnPageChanged);
    setMinimumSize(560, 460);
}

CCheckoutWizard::~CCheckoutWizard() = default;

void CCheckoutWizard::SetOrderState(CheckoutOrderState state) {
    if (state == orderState_)
        return;
    orderState_ = state;
    if (state == CheckoutOrderState::Started && context_.order)
        journal_->begin(context_.order.Get(), context_.rootServer, CustomerUser(),
                        context_.originals, customerSecret_);
    // Cancelled goes into the history only once the service has confirmed
    // the cancel (RecordCancelled): an order whose cancel failed may still
    // be open there, and stays unfinished.
}

void CCheckoutWizard::EndOrder(const OrderEnd& end, bool stopAsked) {
    endMessage_ = end.message;
    stopAsked_ = stopAsked;
    cancelFailed_ = end.message == EndMessage::CancelFailed;
    switch (end.message) {
    case EndMessage::Confirmed:
        orderState_ = CheckoutOrderState::Confirmed;
        break;
    case EndMessage::Cancelled:
    case EndMessage::CancelFailed:
        orderState_ = CheckoutOrderState::Cancelled;
        break;
    case EndMessage::Refused:
        orderState_ = CheckoutOrderState::Failed;
        break;
    case EndMessage::MayHaveBeenPlaced:
        orderState_ = CheckoutOrderState::Unknown;
        break;
    case EndMessage::Unfinished:
        orderState_ = CheckoutOrderState::Unfinished;
        break;
    }
}

// The customer page signs in to an account, or makes one whose credentials the main window
// keeps: either way the user can sign in to it again.
std::string CCheckoutWizard::CustomerUser() const {
    // Without an order or a customer the name stays empty.
    lumetra::ComPtr<lumetra::net::ILumetraCustomer> customer;
    std::string userName;
    if (context_.order &&
        lumetra::Succeeded(context_.order->get_Customer(customer.GetAddressOf())) && customer)
        customer->get_UserName(&userName);
    return userName;
}

void CCheckoutWizard::RecordCancelled() {
    journal_->finish(orbisend::OrderState::Cancelled);
}

QString CCheckoutWizard::Text(int id) const {
    return context_.module ? context_.module->Text(id) : QString();
}

QFont CCheckoutWizard::TitleFont() const {
    QFont font(Text(ids::kStrTitleFontFace));
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    return font;
}

void CCheckoutWizard::reject() {
    // A page can forbid cancelling; the wizard then stays open and the order untouched.
    if (auto* page = qobject_cast<CWizPage*>(currentPage()); page && !page->CanCancel())
        return;
    // Going back from the payment page after the order was started, then
    // cancelling, must not leave an open order on the service.
    CancelStartedOrder();
    QWizard::reject();
}

bool CCheckoutWizard::Abandon() {
    // The order object takes one call at a time.
    if (RunningServiceCalls() > 0)
        return false;
    // Nobody asked to cancel: an order started on the service is in the order history as
    // unfinished, and the next start can resume it, as the headless client's can.
    if (auto* upload = qobject_cast<CWizUploadPage*>(currentPage()); upload && !upload->Ended()) {
        upload->StopForProgramEnd();
        return false;
    }
    done(QDialog::Rejected);
    return true;
}

void CCheckoutWizard::CancelStartedOrder() {
    if (orderState_ == CheckoutOrderState::Started && context_.order) {
        lumetra::net::ILumetraOrder* order = context_.order.Get();
        if (lumetra::Succeeded(
                RunServiceCall(context_.mainWindow, this, [order] { return order->Cancel(); })))
            RecordCancelled();
        // Set even when the service refused, so that a second way out does not send the cancel
        // again. The journal entry then stays unfinished.
        SetOrderState(CheckoutOrderState::Cancelled);
    }
}

void CCheckoutWizard::OnPageChanged(int id) {
    // An id without a page gives null here and is passed over.
    if (auto* page = qobject_cast<CWizPage*>(this->page(id)))
        page->Activate();
}

} // namespace orbisend

// The checkout wizard: eight pages from the welcome page to the result, run
// modally over the main window. It holds the order, the order state and the
// free-order flag that the pages share, and asks the current page before it
// lets Cancel close it.
#pragma once

#include "checkout/CheckoutContext.h"
#include "checkout/CheckoutOrderState.h"
#include "orbisend/ordering/OrderEnd.h"
#include "settings/CheckoutSettings.h"

#include <QWizard>
#include <memory>
#include <optional>
#include <string>

namespace orbisend {

class CWizUploadPage;
class OrderJournal;

class CCheckoutWizard : public QWizard {
    Q_OBJECT
public:
    // Page ids are the numbers of the pages' templates.
    enum PageId {
        kIntroPage = 107,
        kAddressPage = 109,
        kShippingPage = 113,
        kSummaryPage = 112,
        kPaymentPage = 108,
        kConfirmPage = 116,
        kUploadPage = 110,
        kFinishPage = 105,
    };

    CCheckoutWizard(CheckoutContext context, QWidget* owner);
    ~CCheckoutWizard() override;

    const CheckoutContext& Context() const { return context_; }
    CheckoutSettings& Settings() { return settings_; }
    void SaveSetting(const std::int32_t* field) { settings_.Save(context_.keyFolder, field); }
    QString Text(int id) const;

    CheckoutOrderState OrderState() const { return orderState_; }
    // A started order is also recorded in the order history.
    void SetOrderState(CheckoutOrderState state);
    // How the upload page ended the order, by the end rule (which told the history).
    void EndOrder(const OrderEnd& end, bool stopAsked);
    // The end rule's message for the result page; none before the upload ended.
    std::optional<EndMessage> EndOfOrder() const { return endMessage_; }
    bool StopAsked() const { return stopAsked_; }
    // The account the address page made for this order, its password sealed: the history
    // keeps both, so that the order can be resumed with nothing to type.
    void KeepNewAccount(std::string sealedPassword) { customerSecret_ = std::move(sealedPassword); }
    // The service confirmed the cancel of the started order: the order
    // history says so.
    void RecordCancelled();
    // Where the upload writes each image the image server took; none when the history
    // cannot be opened.
    OrderJournal* Journal() const { return journal_.get(); }
    bool FreeOrder() const { return freeOrder_; }
    void SetFreeOrder(bool free) { freeOrder_ = free; }
    // Set by the result page's Finish: the main window removes its items.
    bool ClearWorkspaceRequested() const { return clearWorkspace_; }
    void RequestClearWorkspace(bool clear) { clearWorkspace_ = clear; }
    // The upload page stopped the order but the service did not confirm
    // that it was cancelled: nobody may be told that nothing is charged.
    bool CancelFailed() const { return cancelFailed_; }
    void SetCancelFailed(bool failed) { cancelFailed_ = failed; }
    // The ready page's way back: the main window shows the pictures that
    // are too small for their prints.
    bool ReviewPicturesRequested() const { return reviewPictures_; }
    void RequestReviewPictures() { reviewPictures_ = true; }

    // The pages' title font: the face of string 3000, 12 points, bold.
    QFont TitleFont() const;

    void reject() override;
    // Ends the checkout without asking anything, as the end of the program
    // wants: an upload under way stops, an order started on the service stays
    // unfinished in the order history, then the wizard closes. False while a step of that still
    // runs (a service call, the upload's end): call it again later.
    bool Abandon();

private:
    void OnPageChanged(int id);
    std::string CustomerUser() const;
    void CancelStartedOrder();

    CheckoutContext context_;
    CheckoutSettings settings_;
    std::unique_ptr<OrderJournal> journal_;
    CheckoutOrderState orderState_ = CheckoutOrderState::NotStarted;
    bool freeOrder_ = false;
    bool clearWorkspace_ = false;
    bool cancelFailed_ = false;
    bool reviewPictures_ = false;
    std::optional<EndMessage> endMessage_;
    bool stopAsked_ = false;
    std::string customerSecret_;
};

} // namespace orbisend

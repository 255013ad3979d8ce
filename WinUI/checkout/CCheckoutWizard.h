// The checkout wizard: eight pages from the welcome page to the result, run
// modally over the main window. It holds the order, the order state and the
// free-order flag that the pages share, and asks the current page before it
// lets Cancel close it.
#pragma once

#include "checkout/CheckoutContext.h"
#include "checkout/CheckoutOrderState.h"
#include "settings/CheckoutSettings.h"

#include <QWizard>
#include <memory>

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
    // Also what the order history learns: a started order is recorded, a confirmed or
    // cancelled one closed; a failed one stays unfinished.
    void SetOrderState(CheckoutOrderState state);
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
    // wants: an upload under way stops, an order started on the service is
    // cancelled, then the wizard closes. False while a step of that still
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
};

} // namespace orbisend

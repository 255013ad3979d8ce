// The checkout wizard: eight pages from the welcome page to the result, run
// modally over the main window. It holds the order, the order state and the
// free-order flag that the pages share, and asks the current page before it
// lets Cancel close it.
#pragma once

#include "checkout/CheckoutContext.h"
#include "checkout/CheckoutOrderState.h"
#include "checkout/CheckoutSettings.h"

#include <QWizard>

namespace orbisend {

class CWizUploadPage;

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
    void SetOrderState(CheckoutOrderState state) { orderState_ = state; }
    bool FreeOrder() const { return freeOrder_; }
    void SetFreeOrder(bool free) { freeOrder_ = free; }
    // Set by the result page's Finish: the main window removes its items.
    bool ClearWorkspaceRequested() const { return clearWorkspace_; }
    void RequestClearWorkspace(bool clear) { clearWorkspace_ = clear; }
    // The ready page's way back: the main window shows the pictures that
    // are too small for their prints.
    bool ReviewPicturesRequested() const { return reviewPictures_; }
    void RequestReviewPictures() { reviewPictures_ = true; }

    // The pages' title font: the face of string 3000, 12 points, bold.
    QFont TitleFont() const;

    void reject() override;

private:
    void OnPageChanged(int id);

    CheckoutContext context_;
    CheckoutSettings settings_;
    CheckoutOrderState orderState_ = CheckoutOrderState::NotStarted;
    bool freeOrder_ = false;
    bool clearWorkspace_ = false;
    bool reviewPictures_ = false;
};

} // namespace orbisend
